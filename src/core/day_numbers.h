// Julian day numbers and seconds since 1970 (local time, no zone correction).
#pragma once

#include <cstdint>

#include "core/text.h"

namespace core {

std::int32_t DateToDayNumber(const DateTimeFields& date);
void DayNumberToDate(std::int32_t dayNumber, std::uint16_t& year, std::uint16_t& month,
                     std::uint16_t& day);
// A negative count is a time before 1970 (-1 is 1969-12-31 23:59:59).
DateTimeFields SecondsToDateTime(std::int32_t seconds);
std::int32_t DateTimeToSeconds(const DateTimeFields& fields);
std::int32_t PackedTimeToSeconds(std::uint32_t packed);

// JAM keeps dates as unsigned 32-bit seconds: these use 64-bit arithmetic, so
// dates after January 2038 do not wrap. Before 2038 they agree with the above.
DateTimeFields UnsignedSecondsToDateTime(std::uint32_t seconds);
std::uint32_t DateTimeToUnsignedSeconds(const DateTimeFields& fields);

}  // namespace core
