/*
 * Converts between field texts and numbers and cuts texts to length. LeadingNumber and ToInteger
 * share ReadDecimal and differ in how they treat a bad text: the first keeps the number read so
 * far, the second gives 0.
 */
#include "screen/text_helpers.h"

#include <limits>

namespace screen {

namespace {

struct DecimalPrefix {
  std::int64_t value = 0;
  bool complete = false;  // the whole text was a valid number
};

// Reads blanks, an optional sign and decimal digits for as long as they form
// a number that fits 32 bits.
DecimalPrefix ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t firstDigit = i;
  std::int64_t magnitude = 0;
  // The limit is 2147483648, one more than the largest positive 32-bit value, and is accepted only
  // after a minus. Without one, its last digit is refused and 214748364 remains, marked
  // incomplete.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const std::int64_t next = magnitude * 10 + (text[i] - '0');
    if (next > kLimit || (next == kLimit && !negative)) break;
    magnitude = next;
    ++i;
  }
  DecimalPrefix result;
  result.value = negative ? -magnitude : magnitude;
  // At least one digit is required, so a lone minus is not complete. Neither is "12 " with its
  // trailing blank.
  result.complete = i > firstDigit && i == text.size();
  return result;
}

}  // namespace

std::int32_t LeadingNumber(std::string_view text) {
  return static_cast<std::int32_t>(ReadDecimal(text).value);
}

std::uint16_t ToInteger(std::string_view text) {
  const DecimalPrefix number = ReadDecimal(text);
  if (!number.complete) return 0;
  // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(number.value) & 0xFFFF);
}

std::string NumberText(std::int32_t value) { return std::to_string(value); }

std::string YesNoText(std::uint8_t flag) { return flag != 0 ? "Yes" : "No "; }

std::string LeftPart(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

}  // namespace screen
