// The day the generator's tests run on, whatever the host's date: Monday
// December 21, 2026. At 14:05:07 its DOS packed value is 5D9570A3.
#pragma once

#include "platform/env.h"

namespace stats {

inline platform::LocalDateTime TestDay(std::uint16_t hour = 14, std::uint16_t minute = 5,
                                       std::uint16_t second = 7) {
  platform::LocalDateTime now;
  now.year = 2026;
  now.month = 12;
  now.day = 21;
  now.weekday = 1;
  now.hour = hour;
  now.minute = minute;
  now.second = second;
  return now;
}

}  // namespace stats
