// `brevlin --history`: the recorded days and the monthly totals of the last
// twelve months for other tools, as CSV or as JSON lines.
#pragma once

#include <string>
#include <vector>

#include "stats/day_history.h"

namespace stats {

enum class ListingFormat { kCsv, kJson };

// CSV: the days under the file's header, a blank line, then the months under
// "month,days,calls_in,...". JSON: one object per line, first the days
// ({"date":"2026-12-20","calls_in":41,...}), then the months
// ({"month":"2026-12","days":20,"calls_in":812,...}). The months are the
// twelve ending with the month of `last`.
std::string HistoryListing(const std::vector<HistoryDay>& days, const CalendarDate& last,
                           ListingFormat format);

}  // namespace stats
