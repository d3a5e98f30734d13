#include "stats/history_summary.h"

#include <cstdio>

namespace stats {

std::vector<DaySlot> LastDays(const std::vector<HistoryDay>& days, const CalendarDate& last,
                              int count) {
  std::vector<DaySlot> slots;
  for (int back = count - 1; back >= 0; --back) slots.push_back({AddDays(last, -back), {}});
  for (const HistoryDay& day : days) {
    for (DaySlot& slot : slots) {
      if (slot.Date == day.Date) slot.Values = day.Values;
    }
  }
  return slots;
}

std::string IsoMonth(const MonthTotal& month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month.Year, month.Month);
  return text;
}

std::vector<MonthTotal> LastMonths(const std::vector<HistoryDay>& days, const CalendarDate& last,
                                   int count) {
  const int lastIndex = last.Year * 12 + last.Month - 1;
  std::vector<MonthTotal> months;
  for (int index = lastIndex - count + 1; index <= lastIndex; ++index) {
    MonthTotal month;
    month.Year = index / 12;
    month.Month = index % 12 + 1;
    for (const HistoryDay& day : days) {
      if (day.Date.Year != month.Year || day.Date.Month != month.Month || day.Date > last) continue;
      ++month.DaysRecorded;
      for (std::size_t i = 0; i < kCounterCount; ++i) month.Values[i] += day.Values[i];
    }
    if (month.DaysRecorded > 0) months.push_back(month);
  }
  return months;
}

std::string WeekLine(const std::vector<HistoryDay>& days, const CalendarDate& last) {
  std::int64_t callsIn = 0;
  std::int64_t callsOut = 0;
  int recorded = 0;
  for (const DaySlot& slot : LastDays(days, last, 7)) {
    if (!slot.Values) continue;
    ++recorded;
    callsIn += (*slot.Values)[kCallsIn];
    callsOut += (*slot.Values)[kCallsOut];
  }
  if (recorded == 0) return {};
  // Fewer days than seven are not a week's calls: the line says how many.
  const std::string days7 = recorded == 7 ? "" : " (" + std::to_string(recorded) + " recorded)";
  return " Last 7 days" + days7 + ": " + std::to_string(callsIn) + " calls in, " +
         std::to_string(callsOut) + " calls out";
}

}  // namespace stats
