// Once a day, on the first run of a new day, the report of the day remembered
// in brevlin.dat is posted; the file then remembers today.
#pragma once

#include <string>

#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace stats {

inline constexpr std::string_view kReportStateFile = "brevlin.dat";

void RunDailyReport(const RunState& state, StatusScreen& screen);

// The first line of brevlin.dat, up to 255 characters.
std::string ReadStoredDate();
// Rewrites brevlin.dat with the one line `date`.
void WriteStoredDate(const std::string& date);

}  // namespace stats
