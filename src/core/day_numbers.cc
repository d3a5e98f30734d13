/*
 * Converts between calendar dates, day numbers and second counts with integer arithmetic alone.
 * The signed and unsigned second counts share two 64-bit helpers, which work at 86400 seconds a
 * day and leave the calendar to the day number functions. The date fields are used as given,
 * without a range check.
 */
#include "core/day_numbers.h"

namespace core {

namespace {

constexpr std::int32_t kDayNumber1970 = 2440588;  // 1 January 1970
constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t SecondsOfDay(const DateTimeFields& fields) {
  return std::int64_t{fields.Hour} * 3600 + std::int64_t{fields.Min} * 60 + fields.Sec;
}

// The date and time `seconds` after 1 January 1970 00:00:00.
DateTimeFields DateTimeAfter1970(std::int64_t seconds) {
  // Floor division: a second before 1970 is 31 December 1969 23:59:59.
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  // C++ division rounds toward zero: -1 gives day 0 and rest -1, corrected here to day -1 and
  // second 86399.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  DateTimeFields fields;
  DayNumberToDate(static_cast<std::int32_t>(days + kDayNumber1970), fields.Year, fields.Month,
                  fields.Day);
  fields.Hour = static_cast<std::uint16_t>(rest / 3600);
  fields.Min = static_cast<std::uint16_t>(rest % 3600 / 60);
  fields.Sec = static_cast<std::uint16_t>(rest % 60);
  return fields;
}

std::int64_t SecondsAfter1970(const DateTimeFields& fields) {
  return (std::int64_t{DateToDayNumber(fields)} - kDayNumber1970) * kSecondsPerDay +
         SecondsOfDay(fields);
}

}  // namespace

std::int32_t DateToDayNumber(const DateTimeFields& date) {
  // Counted from March, so that the leap day is the last day of the year.
  std::int32_t m = date.Month;
  std::int32_t y = date.Year;
  if (m == 1 || m == 2) {
    y -= 1;
    m += 12;
  }
  m -= 3;
  const std::int32_t cy = y / 100;
  const std::int32_t ya = y % 100;
  // 146097 days make 400 years and 1461 make four. For 1 January 1970, y is 1969 and m is 10:
  // 693960 + 25202 + 306 + 1 + 1721119 = 2440588.
  return (146097 * cy) / 4 + (1461 * ya) / 4 + (153 * m + 2) / 5 + date.Day + 1721119;
}

void DayNumberToDate(std::int32_t dayNumber, std::uint16_t& year, std::uint16_t& month,
                     std::uint16_t& day) {
  const std::int32_t j = 4 * (dayNumber - 1721119) - 1;
  const std::int32_t cy = j / 146097;
  // j counts quarter days; setting the two low bits moves to the last quarter of the day, so that
  // the division by 1461 finds the right year.
  const std::int32_t d = (j % 146097) | 3;
  std::int32_t y = d / 1461;
  const std::int32_t e = ((d % 1461) + 4) / 4;
  const std::int32_t t = 5 * e - 3;
  std::int32_t m = t / 153;
  day = static_cast<std::uint16_t>(((t % 153) + 5) / 5);
  // Months 10 and 11 counted from March are January and February, which belong to the next
  // calendar year.
  if (m >= 10) {
    y += 1;
    m -= 12;
  }
  month = static_cast<std::uint16_t>(m + 3);
  year = static_cast<std::uint16_t>(100 * cy + y);
}

DateTimeFields SecondsToDateTime(std::int32_t seconds) { return DateTimeAfter1970(seconds); }

std::int32_t DateTimeToSeconds(const DateTimeFields& fields) {
  // 32-bit seconds: a date past January 2038 wraps, as it always did.
  return static_cast<std::int32_t>(SecondsAfter1970(fields));
}

std::int32_t PackedTimeToSeconds(std::uint32_t packed) {
  return DateTimeToSeconds(UnpackDateTime(packed));
}

DateTimeFields UnsignedSecondsToDateTime(std::uint32_t seconds) {
  return DateTimeAfter1970(seconds);
}

std::uint32_t DateTimeToUnsignedSeconds(const DateTimeFields& fields) {
  // Keeps the low 32 bits, so one second before 1970 becomes 4294967295.
  return static_cast<std::uint32_t>(SecondsAfter1970(fields));
}

}  // namespace core
