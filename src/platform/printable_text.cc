#include "platform/printable_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace platform {

bool ActsOnTerminal(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

void AppendPrintable(char32_t ch, std::string& out) {
  if (!ActsOnTerminal(ch)) {
    AppendUtf8(ch, out);
  } else if (ch < 0x20) {
    AppendUtf8(U'\u2400' + ch, out);
  } else if (ch == 0x7F) {
    AppendUtf8(U'\u2421', out);
  } else {
    AppendUtf8(U'\uFFFD', out);
  }
}

std::string PrintableText(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t ch : text) AppendPrintable(ch, out);
  return out;
}

std::string PrintableCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    // The control bytes stay controls here: their PC glyphs would hide
    // that the text held a control at all.
    AppendPrintable(byte < 0x20 || byte == 0x7F ? char32_t{byte} : Cp437ToUnicode(byte), out);
  }
  return out;
}

}  // namespace platform
