/*
 * Recognises colour codes by their shape alone and copies a text without them in one pass from
 * left to right.
 */
#include "core/colour_code.h"

namespace core {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

bool IsColourCodeAt(std::string_view text, std::size_t index) {
  if (index + kColourCodeLength > text.size()) return false;
  const std::string_view code = text.substr(index, kColourCodeLength);
  return code[0] == '%' && IsDigit(code[1]) && IsDigit(code[2]) && IsDigit(code[3]) &&
         code[4] == '%';
}

std::string StripColourCodes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (IsColourCodeAt(text, i)) {
      // Skips both percent signs, so "%123%456%" leaves "456%".
      i += kColourCodeLength;
    } else {
      plain += text[i++];
    }
  }
  return plain;
}

}  // namespace core
