// Texts, numbers and dates as the system formats them. A text is a byte
// string in code page 437; positions count from 1 where a function says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct DateTimeFields {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Min = 0;
  std::uint16_t Sec = 0;
  bool operator==(const DateTimeFields&) const = default;
};

// Date and time.
std::uint32_t PackedNow();
std::uint32_t PackDateTime(const DateTimeFields& fields);
DateTimeFields UnpackDateTime(std::uint32_t packed);
std::string LongDateText();
// The same text for a date of the calendar (weekday 0 = Sunday).
std::string LongDateText(int year, int month, int day, int weekday);
std::string PackedDateText(std::uint32_t packed);
std::string PackedTimeText(std::uint32_t packed);
std::string MonthAbbrev(int month);
// The TZUTC value of a zone offset: hours and minutes, "-" west of
// Greenwich and no sign east of it ("-0500", "0100").
std::string TzutcText(std::int16_t utcOffsetMinutes);
std::string FormatDateTime(std::string_view pattern, const DateTimeFields& fields);

// Numbers.
std::string LongToStr(std::int32_t value);
// Text to number: optional blanks, sign, decimal digits or $hex; false and 0 on failure.
bool TextToLong(std::string_view text, std::int32_t& value);
std::int32_t StrToLong(std::string_view text);
std::string HexByte(std::uint8_t value);
std::string HexWord(std::uint16_t value);
std::string HexLong(std::uint32_t value);

// Texts.
std::string PadLeft(std::string_view text, char fill, int width);
std::string PadRight(std::string_view text, char fill, int width);
std::string TrimLeftChar(std::string_view text, char ch);
std::string TrimRightChar(std::string_view text, char ch);
std::string TrimChar(std::string_view text, char ch);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
char LowerChar(char ch);
std::string ProperCase(std::string_view text);
std::string ExtractWord(std::string_view text, int n);
void AddBackslash(std::string& text);
int LastCharPos(char ch, std::string_view text);  // 0 if none
std::string AsciizToStr(const std::uint8_t* field, std::size_t size);
void StrToAsciiz(std::string_view text, std::size_t size, std::uint8_t* field);

}  // namespace core
