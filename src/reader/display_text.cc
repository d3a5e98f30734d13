#include "reader/display_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace reader {

namespace {

bool IsControlByte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// U+2400 + byte for the C0 bytes, U+2421 for DEL: three UTF-8 bytes each.
std::string ControlPicture(std::uint8_t byte) {
  std::string picture = "\xE2\x90";
  picture += static_cast<char>(byte == 0x7F ? 0xA1 : 0x80 + byte);
  return picture;
}

}  // namespace

std::string TerminalText(std::string_view cp437) {
  std::string out;
  std::size_t runStart = 0;
  for (std::size_t i = 0; i <= cp437.size(); ++i) {
    bool atEnd = i == cp437.size();
    if (!atEnd && !IsControlByte(static_cast<std::uint8_t>(cp437[i]))) continue;
    out += platform::Cp437ToUtf8(cp437.substr(runStart, i - runStart));
    if (!atEnd) out += ControlPicture(static_cast<std::uint8_t>(cp437[i]));
    runStart = i + 1;
  }
  return out;
}

std::string JsonString(std::string_view cp437) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (IsControlByte(byte)) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += platform::Cp437ToUtf8(std::string_view(&c, 1));
    }
  }
  out += '"';
  return out;
}

}  // namespace reader
