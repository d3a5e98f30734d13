/*
 * Renders the history as text for other tools, either the recorded days or the monthly totals, in
 * CSV or JSON lines. HistoryListing picks the table and builds each row from its leading fields,
 * then lets HistoryLine, CsvValues or JsonValues append the counters in the column order of
 * kCounterColumns. Monthly figures come from LastMonths.
 */
#include "stats/history_listing.h"

#include "stats/history_summary.h"

namespace stats {

namespace {

// Each value brings its own leading comma, so the result can only follow a row's first fields;
// JsonValues works the same way.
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
                           ListingFormat format, ListingTable table) {
  const bool csv = format == ListingFormat::kCsv;
  std::string text;
  if (table == ListingTable::kDays) {
    if (csv) text = HistoryHeader() + "\n";
    // The days table lists the days in the order given and does not look at last. Without days,
    // CSV is the header alone and JSON is empty.
    for (const HistoryDay& day : days) {
      text += csv ? HistoryLine(day) + "\n"
                  : "{\"date\":\"" + IsoDate(day.date) + "\"" + JsonValues(day.values) + "}\n";
    }
    return text;
  }
  if (csv) {
    text = "month,days";
    for (const CounterColumn& column : kCounterColumns) text += std::string(",") + column.key;
    text += "\n";
  }
  for (const MonthTotal& month : LastMonths(days, last, 12)) {
    const std::string count = std::to_string(month.daysRecorded);
    text += csv ? IsoMonth(month) + "," + count + CsvValues(month.values) + "\n"
                : "{\"month\":\"" + IsoMonth(month) + "\",\"days\":" + count +
                      JsonValues(month.values) + "}\n";
  }
  return text;
}

}  // namespace stats
