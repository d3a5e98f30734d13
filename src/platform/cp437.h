// Code page 437, the character set of the IBM PC text screen and of every
// text the system keeps, against Unicode: for showing cells on a terminal,
// for keyboard input, and for host file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC shows for a byte, including the graphic glyphs of the
// control bytes 0x01-0x1F and 0x7F. Byte 0 shows as a blank (U+0020).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is `ch`; false when code page 437 has none. U+0000 to
// U+007F give the same byte; the graphic glyphs give their control byte.
bool UnicodeToCp437(char32_t ch, std::uint8_t& byte);

// Whole texts for the terminal: every byte as its glyph, and back. Characters
// without a code page 437 byte and malformed UTF-8 become '?'.
std::string Cp437ToUtf8(std::string_view text);
std::string Utf8ToCp437(std::string_view text);

// One character as UTF-8 at the end of `out`.
void AppendUtf8(char32_t ch, std::string& out);

// Decodes the UTF-8 character at `pos` and moves past it; a malformed
// sequence yields U+FFFD and moves one byte on.
char32_t NextUtf8(std::string_view text, std::size_t& pos);

// File names: bytes below 128 stay as they are (a name keeps its ASCII
// spelling on the host); bytes above 127 become UTF-8. Back from the host,
// characters that have no byte above 127 in code page 437 become '?'.
std::string Cp437NameToHost(std::string_view name);
std::string HostNameToCp437(std::string_view name);
// Whether every byte is plain ASCII (below 128): such a host name is its own
// code page 437 name.
bool IsPlainAscii(std::string_view text);

}  // namespace platform
