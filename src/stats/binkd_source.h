// binkd's log as the source of a run's counters: what is new in it since the
// last run is read, onto the counters that run left beside brevlin.dat, so
// that a run every ten minutes reads only the lines binkd wrote meanwhile.
//
// brevlin-binkd.dat holds the log's name, the identity (device and inode)
// and size of the file read, the offset after its last whole line with the
// bytes before it, the year and month reached, the counters of the days still
// needed, the last calls and the sessions still open. A log that is another
// file now was rotated: the rest of the old one is read from the file beside
// it that is the old file, or holds the remembered bytes at the remembered
// offset (binkd.log.1, or binkd.log.1.gz unpacked by gzip), then the new one
// from its start. A file that is the same but shorter was truncated: the rest
// of its copy beside it (the file holding the remembered bytes), if there is
// one, then the file from its start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats/binkd_log.h"
#include "stats/day_history.h"
#include "stats/last_call_record.h"

namespace stats {

inline constexpr std::string_view kBinkdStateFile = "brevlin-binkd.dat";

// Where a read of the log stopped.
struct BinkdReadPoint {
  std::string logFile;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t offset = 0;  // after the last whole line read
  std::string tail;         // the bytes before Offset, up to 200 of them
  bool operator==(const BinkdReadPoint&) const = default;
};

struct BinkdReading {
  BinkdLogState state;
  BinkdReadPoint point;
  std::vector<std::string> filesRead;  // as named, in the order read
  std::vector<std::string> warnings;   // for stderr
  // Set when the log holds binkd's console lines (no dates) and nothing a
  // run can count: the run refuses it, saying why.
  std::optional<std::string> refusal;
  std::int64_t linesRead = 0;
};

// Reads the log `logFile` (a path as the Env takes it) from where the state
// file says the last run stopped, or whole (with the rotated file before it
// when the previous day may start there) when there is no state of that log.
// A log that cannot be read ends the program with its runtime error.
BinkdReading ReadBinkdLog(const std::string& logFile, const CalendarDate& runDay);

// Writes brevlin-binkd.dat for the next run, keeping the counters and the
// open sessions of `runDay`'s previous day and later.
void SaveBinkdState(const BinkdReading& reading, const CalendarDate& runDay);

// The counters of the run day and the day before, and the last calls, as the
// task files give them.
LastCallRecord BinkdDailyTotals(const BinkdLogState& state, const CalendarDate& runDay);
LastCallRecord BinkdLastCalls(const BinkdLogState& state);

// The state file's text and back; nothing for a text that is not one.
std::string BinkdStateText(const BinkdLogState& state, const BinkdReadPoint& point);
bool ParseBinkdState(std::string_view text, BinkdLogState& state, BinkdReadPoint& point);

}  // namespace stats
