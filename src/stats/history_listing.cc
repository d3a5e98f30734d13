/*
 * Joins the recorded days and the month totals that LastMonths makes of them into one string, as
 * CSV or as one JSON object per line; printing is left to the caller. The two helpers start their
 * text with a comma, so a first field has to stand before what they return.
 */
#include "stats/history_listing.h"

#include "stats/history_summary.h"

namespace stats {

namespace {

std::string CsvValues(const Counts& values) {
  std::string text;
  for (const std::int64_t value : values) text += "," + std::to_string(value);
  return text;
}

std::string JsonValues(const Counts& values) {
  std::string text;
  for (std::size_t i = 0; i < kCounterCount; ++i) {
    text += ",\"" + std::string(kCounterColumns[i].key) + "\":" + std::to_string(values[i]);
  }
  return text;
}

}  // namespace

std::string HistoryListing(const std::vector<HistoryDay>& days, const CalendarDate& last,
                           ListingFormat format) {
  // A day after `last` still gets its own line below, but LastMonths leaves it out of the totals;
  // a month without a recorded day is missing rather than zero.
  const std::vector<MonthTotal> months = LastMonths(days, last, 12);
  std::string text;
  if (format == ListingFormat::kCsv) {
    text = HistoryHeader() + "\n";
    for (const HistoryDay& day : days) text += HistoryLine(day) + "\n";
    text += "\nmonth,days";
    for (const CounterColumn& column : kCounterColumns) text += std::string(",") + column.key;
    text += "\n";
    for (const MonthTotal& month : months) {
      text += IsoMonth(month) + "," + std::to_string(month.DaysRecorded) + CsvValues(month.Values) +
              "\n";
    }
    return text;
  }
  for (const HistoryDay& day : days) {
    text += "{\"date\":\"" + IsoDate(day.Date) + "\"" + JsonValues(day.Values) + "}\n";
  }
  for (const MonthTotal& month : months) {
    text += "{\"month\":\"" + IsoMonth(month) +
            "\",\"days\":" + std::to_string(month.DaysRecorded) + JsonValues(month.Values) + "}\n";
  }
  return text;
}

}  // namespace stats
