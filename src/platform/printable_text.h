// Texts that come from files and from other programs (message headers and
// text, configured paths, file names), made safe to print on a terminal or
// into a log: UTF-8, with every character that would act on a terminal shown
// as a visible stand-in, so no escape sequence, bell or backspace of a
// stranger's text ever reaches the terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// C0 controls, DEL and the C1 controls (U+0080-U+009F, which some
// terminals take as escape sequences in UTF-8 too).
bool ActsOnTerminal(char32_t ch);

// The character as UTF-8, or its stand-in when it acts on a terminal: the
// control picture of the U+2400 block for C0 and DEL, U+FFFD for C1.
void AppendPrintable(char32_t ch, std::string& out);

// Unicode text as printable UTF-8.
std::string PrintableText(std::u32string_view text);

// A code page 437 text (a name, a path, a status text) as printable UTF-8:
// letters and box characters as their glyphs, control bytes as stand-ins.
std::string PrintableCp437(std::string_view cp437);

}  // namespace platform
