// `brevlin --history`: the recorded days and the monthly totals of the last
// twelve months for other tools, as CSV or as JSON lines.
#pragma once

#include <string>
#include <vector>

#include "stats/day_history.h"

namespace stats {

enum class ListingFormat { kCsv, kJson };
// One table a listing: a CSV tool takes a stream of one header.
enum class ListingTable { kDays, kMonths };

// The days: CSV under the file's header, or one JSON object a line
// ({"date":"2026-12-20","calls_in":41,...}). The months, the twelve ending
// with the month of `last`: CSV under "month,days,calls_in,...", or JSON
// ({"month":"2026-12","days":20,"calls_in":812,...}).
std::string HistoryListing(const std::vector<HistoryDay>& days, const CalendarDate& last,
                           ListingFormat format, ListingTable table);

}  // namespace stats
