/*
 * Turns a day's mailer counters into one CSV line and keeps such lines in the history file, one
 * per date. KeepHistory picks yesterday's date, converts the counters with CountsOf and hands both
 * to RecordHistoryDay, or falls back to ReadHistory when the system directory does not exist.
 * Either way the whole file is read and its text goes to ParseHistory, which checks lines through
 * ParseDayLine and returns the good days sorted, with warnings for stderr. HistoryHeader and
 * HistoryLine write what the parser reads, so the two sides must change together.
 */
#include "stats/day_history.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <set>

#include "core/checked_file.h"
#include "core/day_numbers.h"
#include "core/file_layer.h"
#include "platform/env.h"
#include "stats/display_file.h"

namespace stats {

// Entries are matched by position to DayCounter and to the list CountsOf returns, so the three
// orders must agree. The keys also form the header line that ParseHistory compares as a whole:
// after a key is renamed, the header of an existing file would be reported as a bad line.
const std::array<CounterColumn, kCounterCount> kCounterColumns = {{
    {"calls_in", "Calls in"},
    {"calls_out", "Calls out"},
    {"bbs_calls", "BBS calls"},
    {"files_received", "Files received"},
    {"files_sent", "Files sent"},
    {"files_requested", "Files requested"},
    {"kbytes_received", "K-bytes received"},
    {"kbytes_sent", "K-bytes sent"},
}};

namespace {

core::DateTimeFields FieldsOf(const CalendarDate& date) {
  core::DateTimeFields fields;
  fields.Year = static_cast<std::uint16_t>(date.year);
  fields.Month = static_cast<std::uint16_t>(date.month);
  fields.Day = static_cast<std::uint16_t>(date.day);
  return fields;
}

CalendarDate DateOfDayNumber(std::int32_t dayNumber) {
  std::uint16_t year = 0, month = 0, day = 0;
  core::DayNumberToDate(dayNumber, year, month, day);
  return {year, month, day};
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// from_chars takes a minus sign but no plus sign or leading blanks, and the test on stop refuses
// trailing text, so "12x" fails. A number out of range is already stored in value when this
// returns false, so callers must drop it then.
bool ParseNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value >= low && value <= high;
}

// The range each counter can hold: the calls and files are 16-bit counters,
// the kilobytes come from signed 32-bit byte counts.
bool CounterInRange(std::size_t counter, std::string_view text, std::int64_t& value) {
  if (counter < kKbytesReceived) return ParseNumber(text, 0, 65535, value);
  // 2147483647 / 1024 is 2097151, while the lowest byte count, -2147483648, gives -2097152; hence
  // the extra -1 on the low side.
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max() / 1024;
  return ParseNumber(text, -kMost - 1, kMost, value);
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    // For the last field comma is npos, and substr clamps the huge length to the end of the line.
    // Empty fields are kept, so "a,,b" yields three and later values do not shift into the wrong
    // column.
    fields.push_back(Trimmed(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// One line of figures, or the reason it is not one.
std::optional<HistoryDay> ParseDayLine(std::string_view line, std::string& reason) {
  const std::vector<std::string_view> fields = SplitFields(line);
  // Exactly nine fields: with one too few or too many, the values could not be matched to their
  // counters, so the line is refused whole.
  if (fields.size() != 1 + kCounterCount) {
    reason = "not a date and " + std::to_string(kCounterCount) + " counters";
    return std::nullopt;
  }
  HistoryDay day;
  const std::optional<CalendarDate> date = ParseIsoDate(fields[0]);
  if (!date) {
    reason = "'" + std::string(fields[0]) + "' is not a date (YYYY-MM-DD)";
    return std::nullopt;
  }
  day.date = *date;
  for (std::size_t i = 0; i < kCounterCount; ++i) {
    if (!CounterInRange(i, fields[i + 1], day.values[i])) {
      reason = std::string(kCounterColumns[i].key) + " '" + std::string(fields[i + 1]) +
               "' is not a number it can hold";
      return std::nullopt;
    }
  }
  return day;
}

void WarnAboutSkippedLines(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    // kHistoryFile is a string_view, so it is copied into a string to get the zero-terminated text
    // that %s needs; the temporary lives until fprintf returns.
    std::fprintf(stderr, "brevlin: %s %s; the line is skipped (mend or delete it)\n",
                 std::string(kHistoryFile).c_str(), warning.c_str());
  }
}

}  // namespace

std::string IsoDate(const CalendarDate& date) {
  char text[16];
  // The zero padding gives ten characters for years 1 to 9999, the fixed length and dash positions
  // ParseIsoDate insists on.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::int64_t year = 0, month = 0, day = 0;
  if (!ParseNumber(text.substr(0, 4), 1, 9999, year) ||
      !ParseNumber(text.substr(5, 2), 1, 12, month) ||
      !ParseNumber(text.substr(8, 2), 1, 31, day)) {
    return std::nullopt;
  }
  const CalendarDate date{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
  // 2026-02-30 comes back as another day.
  if (AddDays(date, 0) != date) return std::nullopt;
  return date;
}

// Going through the day number carries month and year ends: 2026-03-01 with -1 gives 2026-02-28.
CalendarDate AddDays(const CalendarDate& date, int days) {
  return DateOfDayNumber(core::DateToDayNumber(FieldsOf(date)) + days);
}

CalendarDate Today() {
  const platform::LocalDateTime now = platform::CurrentEnv().Now();
  return {now.year, now.month, now.day};
}

std::string LongDateOf(const CalendarDate& date) {
  const std::int32_t dayNumber = core::DateToDayNumber(FieldsOf(date));
  // The weekday is worked out from the day number, so it depends on the day from which
  // DateToDayNumber counts.
  return core::LongDateText(date.year, date.month, date.day, (dayNumber + 1) % 7);
}

// The list is positional and must follow DayCounter. Kilobytes drops the remainder, so 2047 bytes
// are stored as 1.
Counts CountsOf(const DayStats& day) {
  return {day.CallsIn,
          day.CallsOut,
          day.BbsCalls,
          day.FilesReceived,
          day.FilesSent,
          day.FilesRequested,
          Kilobytes(day.BytesReceived),
          Kilobytes(day.BytesSent)};
}

std::string HistoryHeader() {
  std::string header = "date";
  for (const CounterColumn& column : kCounterColumns) header += std::string(",") + column.key;
  return header;
}

std::string HistoryLine(const HistoryDay& day) {
  std::string line = IsoDate(day.date);
  for (const std::int64_t value : day.values) line += "," + std::to_string(value);
  return line;
}

ParsedHistory ParseHistory(std::string_view text) {
  ParsedHistory parsed;
  const std::string header = HistoryHeader();
  std::set<CalendarDate> seen;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // Lines are added whole with their end: one without it is an append
      // that was cut short (a full disk, a kill), never a day, even where
      // what stands there reads as one.
      // Blanks alone are cut off as well, without a word.
      parsed.unfinishedAt = start;
      std::string_view rest = text.substr(start);
      if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
      if (!Trimmed(rest).empty()) {
        parsed.warnings.push_back("line " + std::to_string(lineNumber + 1) +
                                  ": an unfinished line (no line end) is dropped, and its day "
                                  "is recorded again");
      }
      break;
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Blank and header lines are counted too, so the number in a warning is the line's real place
    // in the file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty() || line == header) continue;

    std::string reason;
    std::optional<HistoryDay> day = ParseDayLine(line, reason);
    // Only a line that parsed claims its date, so a damaged line does not block a good one for the
    // same day. Of two good lines, the one earlier in the file wins.
    if (day && !seen.insert(day->date).second) {
      reason = IsoDate(day->date) + " is there already";
      day.reset();
    }
    if (!day) {
      parsed.warnings.push_back("line " + std::to_string(lineNumber) + ": " + reason);
      continue;
    }
    parsed.days.push_back(*day);
  }
  // The file is in the order lines were added, or left by an edit, which need not be date order;
  // the upper_bound in RecordHistoryDay relies on this sort.
  std::stable_sort(parsed.days.begin(), parsed.days.end(),
                   [](const HistoryDay& a, const HistoryDay& b) { return a.date < b.date; });
  return parsed;
}

std::vector<HistoryDay> ReadHistory() {
  if (!core::FileExists(kHistoryFile)) return {};
  core::CheckedFile file = core::CheckedFile::OpenForReading(kHistoryFile);
  const std::string text = file.ReadAll();
  file.Close();
  ParsedHistory parsed = ParseHistory(text);
  WarnAboutSkippedLines(parsed.warnings);
  // days is a member of a local object, so without the move it would be copied.
  return std::move(parsed.days);
}

std::vector<HistoryDay> RecordHistoryDay(const HistoryDay& day) {
  core::CheckedFile file = core::CheckedFile::OpenForAppend(kHistoryFile);
  // Another run of the generator (a second configuration, cron and a sysop
  // at once) checks and adds under the same lock, so no day goes in twice.
  file.Lock(0, 1);
  file.Seek(0);
  // The text must be read after the lock is taken and from the start of the file, or the date
  // check below could miss a day that another run has just added.
  const std::string text = file.ReadAll();
  ParsedHistory parsed = ParseHistory(text);
  WarnAboutSkippedLines(parsed.warnings);
  const auto found = std::find_if(parsed.days.begin(), parsed.days.end(),
                                  [&](const HistoryDay& d) { return d.date == day.date; });
  // When the date is present nothing is written: the figures recorded first stand, and an
  // unfinished last line stays in the file until a new day is added.
  if (found == parsed.days.end()) {
    std::string lines;
    if (text.empty()) lines = HistoryHeader() + "\n";
    // An unfinished last line is cut off before the new one goes in.
    if (parsed.unfinishedAt) {
      // unfinishedAt is an offset into the text read from position 0, so it serves as a file
      // position too. With the 103-character header, its line end and then a bare "2026-12-1", it
      // is 104, and the cut leaves just the header line.
      file.Seek(static_cast<std::int64_t>(*parsed.unfinishedAt));
      file.Truncate();
      // The cut has emptied the file, so the header has to be written again.
      if (*parsed.unfinishedAt == 0) lines = HistoryHeader() + "\n";
    }
    lines += HistoryLine(day) + "\n";
    file.Write(lines);
    // The new line goes to the end of the file, but the returned days stay in date order, so an
    // older date is inserted in its place.
    parsed.days.insert(
        std::upper_bound(parsed.days.begin(), parsed.days.end(), day,
                         [](const HistoryDay& a, const HistoryDay& b) { return a.date < b.date; }),
        day);
  }
  file.Close();
  return std::move(parsed.days);
}

std::vector<HistoryDay> KeepHistory(const std::string& systemPath, const DayStats& previousDay) {
  const std::string dir = core::TrimLeftChar(core::TrimRightChar(systemPath, ' '), ' ');
  if (!core::DirExists(dir)) return ReadHistory();
  // Later runs on the same day arrive with the same date and add nothing. On January 1 the date is
  // December 31 of the year before.
  return RecordHistoryDay({AddDays(Today(), -1), CountsOf(previousDay)});
}

}  // namespace stats
