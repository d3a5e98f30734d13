// What the history adds up to: the last days one by one, the totals of the
// last months, and the week's line of the daily report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/day_history.h"

namespace stats {

// One calendar day of a window; no values when that day was not recorded.
struct DaySlot {
  CalendarDate date;
  std::optional<Counts> values;
};

// The `count` calendar days ending with `last`, oldest first.
std::vector<DaySlot> LastDays(const std::vector<HistoryDay>& days, const CalendarDate& last,
                              int count);

struct MonthTotal {
  int year = 0;
  int month = 0;
  int daysRecorded = 0;
  Counts values{};
  bool operator==(const MonthTotal&) const = default;
};

// "2026-12".
std::string IsoMonth(const MonthTotal& month);

// The totals of the `count` calendar months ending with the month of `last`,
// oldest first; a month without a recorded day is left out.
std::vector<MonthTotal> LastMonths(const std::vector<HistoryDay>& days, const CalendarDate& last,
                                   int count);

// The report's extra line: the calls of the seven days ending with `last`,
// saying how many of them are recorded when not all are; empty when none is.
std::string WeekLine(const std::vector<HistoryDay>& days, const CalendarDate& last);

}  // namespace stats
