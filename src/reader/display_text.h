// Texts of messages from other systems, made safe to print: UTF-8, with
// every character that would act on a terminal (ESC, the other control
// characters, DEL, the C1 controls) shown as a visible stand-in.
#pragma once

#include <string>
#include <string_view>

namespace reader {

// For the terminal and plain output.
std::string TerminalText(std::u32string_view text);
std::string TerminalText(std::string_view cp437);
// Text the user gave (an area, a number, a file name: UTF-8 from the
// command line), shown back to them.
std::string ShownArgument(std::string_view utf8);

// The text as a JSON string literal, quotes included: control characters as
// \u escapes.
std::string JsonString(std::u32string_view text);
std::string JsonString(std::string_view cp437);

}  // namespace reader
