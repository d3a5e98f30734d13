// Small text and number functions of the setup screens: numbers typed into
// fields, the Yes/No column, and the start of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The text read as a signed decimal number (leading blanks skipped); when it
// is not a valid number, the value of the part before the first offending
// character, 0 when that part is empty.
std::int32_t LeadingNumber(std::string_view text);

// The 16-bit value of the text (taken modulo 65536), 0 when the text is
// empty or not a valid decimal number.
std::uint16_t ToInteger(std::string_view text);

std::string NumberText(std::int32_t value);

// "Yes" for any non-zero flag, "No " otherwise: both three characters wide.
std::string YesNoText(std::uint8_t flag);

// The first n characters, or the whole text when it is shorter.
std::string LeftPart(std::string_view text, std::size_t n);

}  // namespace screen
