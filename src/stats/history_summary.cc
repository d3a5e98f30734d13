/*
 * Condenses recorded days into windows that end at a given date. LastDays lays out calendar days
 * and fills in those that were recorded, and WeekLine adds up seven such slots for its text.
 * LastMonths works directly on the days and groups them by calendar month.
 */
#include "stats/history_summary.h"

#include <cstdio>

namespace stats {

std::vector<DaySlot> LastDays(const std::vector<HistoryDay>& days, const CalendarDate& last,
                              int count) {
  std::vector<DaySlot> slots;
  for (int back = count - 1; back >= 0; --back) slots.push_back({AddDays(last, -back), {}});
  for (const HistoryDay& day : days) {
    // A day outside the window matches no slot and is dropped; a slot without a match keeps its
    // values unset, which tells an unrecorded day from one with zero calls.
    for (DaySlot& slot : slots) {
      if (slot.date == day.date) slot.values = day.values;
    }
  }
  return slots;
}

std::string IsoMonth(const MonthTotal& month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month.year, month.month);
  return text;
}

std::vector<MonthTotal> LastMonths(const std::vector<HistoryDay>& days, const CalendarDate& last,
                                   int count) {
  // Months are numbered in one sequence so that the window can cross a year end. For February 2026
  // and a count of 12, lastIndex is 24313 and the first index 24302, which turns back into March
  // 2025.
  const int lastIndex = last.year * 12 + last.month - 1;
  std::vector<MonthTotal> months;
  for (int index = lastIndex - count + 1; index <= lastIndex; ++index) {
    MonthTotal month;
    month.year = index / 12;
    month.month = index % 12 + 1;
    for (const HistoryDay& day : days) {
      // The comparison with last matters only in the final month, where days after it are left
      // out.
      if (day.date.year != month.year || day.date.month != month.month || day.date > last) continue;
      ++month.daysRecorded;
      for (std::size_t i = 0; i < kCounterCount; ++i) month.values[i] += day.values[i];
    }
    if (month.daysRecorded > 0) months.push_back(month);
  }
  return months;
}

std::string WeekLine(const std::vector<HistoryDay>& days, const CalendarDate& last) {
  std::int64_t callsIn = 0;
  std::int64_t callsOut = 0;
  int recorded = 0;
  for (const DaySlot& slot : LastDays(days, last, 7)) {
    if (!slot.values) continue;
    ++recorded;
    callsIn += (*slot.values)[kCallsIn];
    callsOut += (*slot.values)[kCallsOut];
  }
  if (recorded == 0) return {};
  // Fewer days than seven are not a week's calls: the line says how many.
  const std::string days7 = recorded == 7 ? "" : " (" + std::to_string(recorded) + " recorded)";
  return " Last 7 days" + days7 + ": " + std::to_string(callsIn) + " calls in, " +
         std::to_string(callsOut) + " calls out";
}

}  // namespace stats
