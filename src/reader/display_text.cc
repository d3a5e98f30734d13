/*
 * Turns message text and user arguments into UTF-8 for a terminal or for JSON. The CP437 JSON
 * overload decodes to UTF-32 first, so the escaping rules live in one loop.
 */
#include "reader/display_text.h"

#include "platform/cp437.h"
#include "platform/printable_text.h"
#include "reader/charset.h"

namespace reader {

std::string TerminalText(std::u32string_view text) { return platform::PrintableText(text); }

std::string TerminalText(std::string_view cp437) { return platform::PrintableCp437(cp437); }

std::string ShownArgument(std::string_view utf8) {
  return TerminalText(MessageCharset::Utf8().Decode(utf8));
}

std::string JsonString(std::u32string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char32_t ch : text) {
    if (ch == U'"' || ch == U'\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (platform::ActsOnTerminal(ch)) {
      out += "\\u00";
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      platform::AppendUtf8(ch, out);
    }
  }
  out += '"';
  return out;
}

std::string JsonString(std::string_view cp437) {
  return JsonString(MessageCharset().Decode(cp437));
}

}  // namespace reader
