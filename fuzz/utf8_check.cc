/*
 * Decodes UTF-8 by hand to check it strictly, and only then lets the platform's decoder walk the
 * text for characters that act on a terminal; either failure ends in Finding with a byte offset.
 */
#include "fuzz/utf8_check.h"

#include <cstdint>

#include "fuzz/sandbox.h"
#include "platform/cp437.h"
#include "platform/printable_text.h"

namespace fuzzing {

bool IsScalarValue(char32_t ch) { return ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF); }

bool IsWellFormedUtf8(std::string_view text, std::size_t& where) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  for (std::size_t pos = 0; pos < text.size();) {
    where = pos;
    const std::uint8_t lead = byte(pos);
    std::size_t length = 0;
    char32_t ch = 0;
    char32_t least = 0;  // the smallest character of this length: no overlong forms
    if (lead < 0x80) {
      ++pos;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // C0 and C1 are left out because they could only encode characters below 0x80.
      length = 2, ch = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, ch = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, ch = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (pos + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(pos + i) & 0xC0) != 0x80) return false;
      ch = ch << 6 | (byte(pos + i) & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800; ED A0 80 gives the surrogate 0xD800, and F4 90 80 80
    // gives 0x110000, past the last character.
    if (ch < least || !IsScalarValue(ch)) return false;
    pos += length;
  }
  return true;
}

void CheckPrintable(std::string_view text, const std::string& what) {
  std::size_t where = 0;
  if (!IsWellFormedUtf8(text, where)) {
    Finding(what + " is not UTF-8 at byte " + std::to_string(where));
  }
  for (std::size_t pos = 0; pos < text.size();) {
    // NextUtf8 moves pos on, so the character's start is kept for the message.
    const std::size_t at = pos;
    if (platform::ActsOnTerminal(platform::NextUtf8(text, pos))) {
      Finding(what + " holds a control character at byte " + std::to_string(at));
    }
  }
}

}  // namespace fuzzing
