// Once a day, on the first run of a new day, the report of the day remembered
// in brevlin.dat is posted; the file then remembers today.
#pragma once

#include <optional>
#include <string>

#include "core/file_head.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace stats {

inline constexpr std::string_view kReportStateFile = "brevlin.dat";
// Beside brevlin.dat while a report is being saved: the day to record, the
// report's MSGID and its area, one per line.
inline constexpr std::string_view kReportIntentFile = "brevlin.pnd";

// False when a report was due and could not be posted: the day then stays
// unrecorded, so that the next run tries again, and stderr says why. A
// report is posted at most once for a day: brevlin.dat is made sure to take
// the day before the report is saved, and a run stopped after the save is
// finished by the next one, which finds the report by its MSGID.
bool RunDailyReport(const RunState& state, StatusScreen& screen);

// The first line of brevlin.dat, up to 255 characters.
std::string ReadStoredDate();
// The same, with the failure handed back when the file cannot be read.
std::optional<core::FileFailure> ReadStoredDate(std::string& storedDate);
// Rewrites brevlin.dat with the one line `date`.
void WriteStoredDate(const std::string& date);

}  // namespace stats
