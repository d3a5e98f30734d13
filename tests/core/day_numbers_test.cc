/*
 * Takes calendar dates to day numbers and to seconds since 1970 and back, row by row, so that both
 * directions must agree on the same pair. Signed seconds are then pushed one step over their limit
 * in 2038, unsigned ones up to theirs in 2106, and packed times are turned into seconds to show
 * their two-second steps.
 */
#include "core/day_numbers.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// The rows lie on both sides of the century rule: 1600 and 2000 have a 29 February, while 1900 and
// 2100 go from the 28th straight to 1 March with consecutive numbers, such as 2488128 and 2488129.
TEST(DayNumberTest, JulianDayNumbersBothWays) {
  struct Case {
    std::uint16_t year, month, day;
    std::int32_t dayNumber;
  } cases[] = {
      {1970, 1, 1, 2440588},  {2000, 2, 29, 2451604}, {2000, 3, 1, 2451605},
      {1900, 2, 28, 2415079}, {1900, 3, 1, 2415080},  // 1900 had no leap day
      {2100, 2, 28, 2488128}, {2100, 3, 1, 2488129},  {1600, 2, 29, 2305507},
      {2106, 2, 7, 2490298},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateToDayNumber({c.year, c.month, c.day, 0, 0, 0}), c.dayNumber)
        << c.year << "-" << c.month << "-" << c.day;
    std::uint16_t year = 0, month = 0, day = 0;
    DayNumberToDate(c.dayNumber, year, month, day);
    EXPECT_EQ((DateTimeFields{year, month, day, 0, 0, 0}),
              (DateTimeFields{c.year, c.month, c.day, 0, 0, 0}))
        << c.dayNumber;
  }
}

TEST(SecondsTest, LocalSecondsSince1970) {
  struct Case {
    DateTimeFields fields;
    std::int32_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1996, 1, 1, 0, 0, 0}, 820454400},
      {{1999, 12, 31, 0, 0, 0}, 946598400},
      {{2000, 2, 29, 1, 1, 1}, 951782400 + 3661},
      {{2038, 1, 19, 3, 14, 7}, 2147483647},
      {{1969, 12, 31, 23, 59, 59}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeToSeconds(c.fields), c.seconds) << c.seconds;
    EXPECT_EQ(SecondsToDateTime(c.seconds), c.fields) << c.seconds;
  }
}

// One second after 2147483647 the signed result wraps to INT32_MIN, the same 32 bits that the
// unsigned function gives as 2147483648.
TEST(SecondsTest, ThirtyTwoBitSecondsWrapAfter2038) {
  EXPECT_EQ(DateTimeToSeconds({2038, 1, 19, 3, 14, 8}), INT32_MIN);
}

TEST(SecondsTest, UnsignedSecondsReachBeyond2038) {
  struct Case {
    DateTimeFields fields;
    std::uint32_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1996, 1, 1, 0, 0, 0}, 820454400},
      {{2038, 1, 19, 3, 14, 8}, 2147483648u},
      {{2106, 2, 7, 6, 28, 15}, 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeToUnsignedSeconds(c.fields), c.seconds) << c.seconds;
    EXPECT_EQ(UnsignedSecondsToDateTime(c.seconds), c.fields) << c.seconds;
  }
}

TEST(SecondsTest, PackedTimesKeepEvenSeconds) {
  // 1996-01-01: date (16 << 9) + (1 << 5) + 1 = 0x2021; 00:00:58 is 29 two-second steps.
  EXPECT_EQ(PackedTimeToSeconds(0x20210000), 820454400);
  EXPECT_EQ(PackedTimeToSeconds(0x2021001D), 820454400 + 58);
  // Odd seconds cannot survive the packing, so only the parity of what comes back is checked, for
  // all sixty values.
  for (std::uint16_t sec = 0; sec < 60; ++sec) {
    const std::int32_t seconds = PackedTimeToSeconds(PackDateTime({2001, 6, 15, 12, 30, sec}));
    EXPECT_EQ(seconds % 2, 0) << sec;
  }
}

}  // namespace
}  // namespace core
