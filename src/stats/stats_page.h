// `brevlin --html FILE`: the statistics page for the BBS's web site, one
// self-contained HTML file (inline CSS and SVG, no script, nothing fetched)
// that reads well on a phone: the day's figures as the bulletins show them,
// the last calls, the calls and K-bytes of the last 30 days, and the totals
// of the last 12 months.
#pragma once

#include <string>

#include "stats/run_state.h"

namespace stats {

// The page for the run's figures and the history; dated by the clock, with
// the windows ending yesterday (the last day that can be recorded).
std::string StatsPage(const RunState& state);

// Writes the page to `file` in one step: a web server serving it sees the
// old page or the new one.
void WriteStatsPage(const std::string& file, const RunState& state);

}  // namespace stats
