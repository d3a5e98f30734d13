// The history of every day: brevlin-history.csv beside BREVLIN.CFG holds one
// line per day with the mailer's counters of that day, so that the sysop
// (and any tool that reads CSV) can look back over weeks and months. Lines
// are only ever added, under a lock and at the file's end; a line that was
// damaged or edited into something else is skipped with a warning and the
// rest is kept.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/last_call_record.h"

namespace stats {

inline constexpr std::string_view kHistoryFile = "brevlin-history.csv";

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const CalendarDate&) const = default;
};

// "2026-12-20", and back; nothing for a text that is not a real date.
std::string IsoDate(const CalendarDate& date);
std::optional<CalendarDate> ParseIsoDate(std::string_view text);
CalendarDate AddDays(const CalendarDate& date, int days);
// The local date of the clock.
CalendarDate Today();
// "Sunday December 20, 2026", as brevlin.dat and the report spell a day.
std::string LongDateOf(const CalendarDate& date);

// The eight counters of a day, in the order of the file's columns.
enum DayCounter : std::size_t {
  kCallsIn,
  kCallsOut,
  kBbsCalls,
  kFilesReceived,
  kFilesSent,
  kFilesRequested,
  kKbytesReceived,
  kKbytesSent,
  kCounterCount
};
using Counts = std::array<std::int64_t, kCounterCount>;

struct CounterColumn {
  const char* key;    // column name of the file and key of the JSON output
  const char* label;  // as a person reads it
};
extern const std::array<CounterColumn, kCounterCount> kCounterColumns;

// The counters as the report shows them: the byte counts in kilobytes.
Counts CountsOf(const DayStats& day);

struct HistoryDay {
  CalendarDate date;
  Counts values{};
  bool operator==(const HistoryDay&) const = default;
};

// "date,calls_in,...,kbytes_sent", and a day's line; neither with its line end.
std::string HistoryHeader();
std::string HistoryLine(const HistoryDay& day);

struct ParsedHistory {
  std::vector<HistoryDay> days;       // in date order, each date once
  std::vector<std::string> warnings;  // "line 4: ...", one per line skipped
  // Where a last line without its line end begins: an append cut short.
  std::optional<std::size_t> unfinishedAt;
};

// Reads the file's text. Blank lines and header lines are passed over; a line
// that is not a date and eight counters, and a second line of a date already
// read, are skipped with a warning; a last line without its line end is
// dropped with a warning (recording the day cuts it off).
ParsedHistory ParseHistory(std::string_view text);

// The history in the current directory; none when there is no file yet.
// Skipped lines are named on stderr.
std::vector<HistoryDay> ReadHistory();

// Adds `day` at the end of the file (made with its header line when missing)
// unless its date is there already; the check and the addition are one step
// under the file's lock. Returns the history with the day in it.
std::vector<HistoryDay> RecordHistoryDay(const HistoryDay& day);

// The run's one call, once the mailer's files were read: the previous-day
// counters belong to yesterday, and are recorded the first time a run sees
// them. A system directory that cannot be reached gave no counters, and
// records nothing. Returns the history.
std::vector<HistoryDay> KeepHistory(const std::string& systemPath, const DayStats& previousDay);

}  // namespace stats
