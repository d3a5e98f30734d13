/*
 * Formats and parses dates, numbers and byte strings, with case rules that touch the ASCII letters
 * alone. A date and time travel as one 32-bit value: PackDateTime and UnpackDateTime hold its
 * layout, and PackedDateText and PackedTimeText read it through the latter. Numbers become text in
 * LongToStr, and PadLeft brings them to a fixed width. No state is kept between calls; only
 * PackedNow and the LongDateText without arguments ask the Env, for its clock.
 */
#include "core/text.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "platform/env.h"

namespace core {

namespace {

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The name at a 0-based index, or an empty text for a value the clock should
// never report.
template <std::size_t N>
std::string NameAt(const std::array<const char*, N>& names, int index) {
  if (index < 0 || index >= static_cast<int>(N)) return {};
  return names[static_cast<std::size_t>(index)];
}

// A number as two digits with a leading zero, as the header dates show it.
std::string TwoDigits(std::int32_t value) { return PadLeft(LongToStr(value), '0', 2); }

bool IsAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

bool IsWordSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == ';'; }

// The -1 for any other character is what makes TextToLong refuse the whole text.
int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

// Date and time.

std::uint32_t PackDateTime(const DateTimeFields& fields) {
  // Years since 1980 start at bit 9, the month at bit 5, the day at bit 0: 2024-03-15 gives 22528
  // + 96 + 15 = 0x586F. The parts are added unmasked, so a value too big for its bits carries into
  // the part above.
  const std::uint32_t date =
      (static_cast<std::uint32_t>(fields.Year - 1980) << 9) + (fields.Month << 5) + fields.Day;
  // Seconds are stored in steps of two to fit five bits: 13:45:31 gives 26624 + 1440 + 15 = 0x6DAF
  // and reads back as 13:45:30.
  const std::uint32_t time = (fields.Hour << 11) + (fields.Min << 5) + fields.Sec / 2;
  // With the date in the upper half, packed values of valid dates compare as plain numbers in
  // order of time.
  return ((date & 0xFFFF) << 16) | (time & 0xFFFF);
}

// Nothing is checked here: a packed 0 comes back as year 1980 with month 0 and day 0, so callers
// must expect such fields.
DateTimeFields UnpackDateTime(std::uint32_t packed) {
  const std::uint32_t date = packed >> 16;
  const std::uint32_t time = packed & 0xFFFF;
  DateTimeFields fields;
  fields.Year = static_cast<std::uint16_t>(1980 + (date >> 9));
  fields.Month = static_cast<std::uint16_t>((date >> 5) & 15);
  fields.Day = static_cast<std::uint16_t>(date & 31);
  fields.Hour = static_cast<std::uint16_t>(time >> 11);
  fields.Min = static_cast<std::uint16_t>((time >> 5) & 63);
  fields.Sec = static_cast<std::uint16_t>((time & 31) * 2);
  return fields;
}

std::uint32_t PackedNow() {
  // One reading of the clock gives date and time together, so a run at
  // midnight cannot pair one day's date with the next day's time.
  const platform::LocalDateTime now = platform::CurrentEnv().Now();
  return PackDateTime({now.year, now.month, now.day, now.hour, now.minute, now.second});
}

std::string LongDateText() {
  const platform::LocalDateTime now = platform::CurrentEnv().Now();
  return LongDateText(now.year, now.month, now.day, now.weekday);
}

std::string LongDateText(int year, int month, int day, int weekday) {
  // Months count from 1 but the table from 0. The values 2024, 3, 15, 5 give "Friday March 15,
  // 2024"; a name out of range is left empty while the blanks around it stay.
  return NameAt(kDayNames, weekday) + " " + NameAt(kMonthNames, month - 1) + " " + LongToStr(day) +
         ", " + LongToStr(year);
}

std::string PackedDateText(std::uint32_t packed) {
  const DateTimeFields fields = UnpackDateTime(packed);
  return TwoDigits(fields.Month) + "-" + TwoDigits(fields.Day) + "-" + TwoDigits(fields.Year % 100);
}

std::string PackedTimeText(std::uint32_t packed) {
  const DateTimeFields fields = UnpackDateTime(packed);
  return TwoDigits(fields.Hour) + ":" + TwoDigits(fields.Min) + ":" + TwoDigits(fields.Sec);
}

std::string TzutcText(std::int16_t utcOffsetMinutes) {
  const int minutes = std::abs(utcOffsetMinutes);
  // The sign comes from the whole offset, not from the hours, so -30 gives "-0030" although its
  // hour part is 0.
  return (utcOffsetMinutes < 0 ? "-" : "") + PadLeft(LongToStr(minutes / 60), '0', 2) +
         PadLeft(LongToStr(minutes % 60), '0', 2);
}

std::string MonthAbbrev(int month) {
  if (month < 1 || month > 12) return "???";
  return kMonthAbbrevs[static_cast<std::size_t>(month - 1)];
}

std::string FormatDateTime(std::string_view pattern, const DateTimeFields& fields) {
  std::string result(pattern);
  // Tokens are looked for in an upper-case copy, so "yyyy" works as well as
  // "YYYY" while the other characters of the pattern keep their case.
  const std::string tokens = UpperCase(pattern);

  std::string year = PadLeft(LongToStr(fields.Year), '0', 4);
  // Without "YYYY" in the pattern the year shrinks to its last two digits, 2024 to "24". With it,
  // all four are written from where "YY" is found.
  if (tokens.find("YYYY") == std::string::npos) year = year.substr(2, 2);

  // Minutes are "II" because "MM" is the month. The pattern "DD-NNN-YYYY HH:II" becomes
  // "15-Mar-2024 13:45".
  const std::pair<const char*, std::string> replacements[] = {
      {"DD", TwoDigits(fields.Day)},     {"YY", year},
      {"MM", TwoDigits(fields.Month)},   {"HH", TwoDigits(fields.Hour)},
      {"SS", TwoDigits(fields.Sec)},     {"II", TwoDigits(fields.Min)},
      {"NNN", MonthAbbrev(fields.Month)}};
  for (const auto& [token, text] : replacements) {
    // The search runs over the untouched copy, so text already written is never taken for a token.
    // Only the first place of each token is filled.
    const std::size_t at = tokens.find(token);
    if (at == std::string::npos) continue;
    // Written over the result in place; the result never grows.
    for (std::size_t i = 0; i < text.size() && at + i < result.size(); ++i)
      result[at + i] = text[i];
  }
  return result;
}

// Numbers.

std::string LongToStr(std::int32_t value) { return std::to_string(value); }

bool TextToLong(std::string_view text, std::int32_t& value) {
  value = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign is stepped over in the same expression that tests it.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A text that is empty, or holds just blanks, a sign or "$", has no digits and fails here.
  if (i == text.size()) return false;

  // The magnitude may reach 2147483648 for the most negative number.
  const std::int64_t limit =
      std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexDigitValue(text[i])
                                 : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Testing after each digit keeps the 64-bit magnitude from overflowing however long the text
    // is. "-2147483648" passes, "2147483648" fails, and "$FFFFFFFF" fails too instead of wrapping
    // to -1.
    if (magnitude > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::int32_t StrToLong(std::string_view text) {
  std::int32_t value = 0;
  // TextToLong refuses trailing blanks, so they are trimmed first. Its result is dropped: a bad
  // text gives 0, which the caller cannot tell from a real "0".
  TextToLong(TrimChar(text, ' '), value);
  return value;
}

std::string HexByte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string HexWord(std::uint16_t value) {
  return HexByte(static_cast<std::uint8_t>(value >> 8)) + HexByte(static_cast<std::uint8_t>(value));
}

std::string HexLong(std::uint32_t value) {
  return HexWord(static_cast<std::uint16_t>(value >> 16)) +
         HexWord(static_cast<std::uint16_t>(value));
}

// Texts.

std::string PadLeft(std::string_view text, char fill, int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (text.size() < w) return std::string(w - text.size(), fill) + std::string(text);
  // A longer text is cut to its first characters, so "12345" at width 2 gives "12". A negative
  // width counts as 0 and gives an empty text.
  return std::string(text.substr(0, w));
}

std::string PadRight(std::string_view text, char fill, int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  // Cutting first keeps the subtraction below from wrapping, since the result is then no longer
  // than the width.
  std::string result(text.substr(0, w));
  result.append(w - result.size(), fill);
  return result;
}

std::string TrimLeftChar(std::string_view text, char ch) {
  const std::size_t first = text.find_first_not_of(ch);
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRightChar(std::string_view text, char ch) {
  const std::size_t last = text.find_last_not_of(ch);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string TrimChar(std::string_view text, char ch) {
  return TrimRightChar(TrimLeftChar(text, ch), ch);
}

// Bytes outside a to z stay as they are and the length never changes; FormatDateTime needs that to
// use positions of the copy in its result.
std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

char LowerChar(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& ch : result) ch = LowerChar(ch);
  return result;
}

std::string ProperCase(std::string_view text) {
  std::string result(text);
  bool wordStart = true;
  for (char& ch : result) {
    // Any byte that is not an ASCII letter starts a new word, digits and apostrophes included:
    // "o'brien" becomes "O'Brien" and "3RD" becomes "3Rd".
    if (!IsAsciiLetter(ch)) {
      wordStart = true;
    } else if (wordStart) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      wordStart = false;
    } else {
      ch = LowerChar(ch);
    }
  }
  return result;
}

// Words count from 1; an n below 1 or past the last word gives an empty text.
std::string ExtractWord(std::string_view text, int n) {
  int count = 0;
  std::size_t i = 0;
  while (n > 0 && i < text.size()) {
    while (i < text.size() && IsWordSeparator(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && !IsWordSeparator(text[i])) ++i;
    if (++count == n) {
      // A semicolon directly before the word is kept as part of it: word 2 of "a;b" is ";b", but
      // of "a; b" it is "b".
      std::string word = start > 0 && text[start - 1] == ';' ? ";" : "";
      return word.append(text.substr(start, i - start));
    }
  }
  return {};
}

void AddBackslash(std::string& text) {
  // An empty text stays empty, because a lone backslash would name the root directory.
  if (!text.empty() && text.back() != '\\') text += '\\';
}

int LastCharPos(char ch, std::string_view text) {
  const std::size_t at = text.rfind(ch);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string AsciizToStr(const std::uint8_t* field, std::size_t size) {
  // The size bounds the search, so a field filled to its last byte without a zero is taken whole.
  std::size_t length = 0;
  while (length < size && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

void StrToAsciiz(std::string_view text, std::size_t size, std::uint8_t* field) {
  // A field of no bytes has no room even for the terminating zero.
  if (size == 0) return;
  // One byte is kept for the zero: "ABCDEFGH" in a field of 8 is cut to "ABCDEFG".
  const std::size_t length = text.size() < size ? text.size() : size - 1;
  for (std::size_t i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(text[i]);
  // Bytes after the zero keep what they held, so a caller that stores the whole field must clear
  // it beforehand.
  field[length] = 0;
}

}  // namespace core
