// binkd's text log as a source of the day's counters and the last calls.
//
// A line is `M DD Mon HH:MM:SS [PID] text`, M a level mark. Each session is a
// process of its own, so lines are grouped by PID; a PID that starts a new
// call or session ends the one it had (binkd reuses PIDs). The counting
// rules:
// - a call received is an `incoming session with` line, a call made an
//   `outgoing session with` line (after the `call to` of the same PID); each
//   counts on the day of that line, whether the session then ends OK, fails
//   or is killed. A `connection to ... failed` is no call: it is counted
//   apart, as a failed connection;
// - a `rcvd:` line is a file received, a `sent:` line a file sent, each with
//   its whole size in bytes, on that line's own day; a received name ending
//   in .req is a file request (not a file received; its bytes count);
// - the last call received and made are the last sessions of each
//   direction whose `done` says OK, in the order of their `done` lines, with
//   the remote's first SYS, ZYZ, LOC and addr: lines of the session (binkd
//   repeats them at loglevel 5 and above), as the remote's bytes;
// - the log has no year: a month that falls by more than one from the line
//   before starts a new year (Dec to Jan); the year itself is that of the
//   file's modification time for its last line (the year before when that
//   line's month is later than the time's), unless a remote's TIME line
//   gives the year of a line whose day it agrees with;
// - the console form `M HH:MM [PID] text` has no date and is refused.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "stats/day_history.h"
#include "stats/last_call_record.h"

namespace stats {

// The counters of one day, wider than the task files' so that a day is
// never cut while it is read.
struct BinkdCounts {
  std::int64_t callsIn = 0;
  std::int64_t callsOut = 0;
  std::int64_t filesReceived = 0;
  std::int64_t filesSent = 0;
  std::int64_t filesRequested = 0;
  std::int64_t bytesReceived = 0;
  std::int64_t bytesSent = 0;
  std::int64_t failedConnections = 0;  // calls that never connected
  bool operator==(const BinkdCounts&) const = default;
};

// What a remote told of itself in a session, as its bytes.
struct BinkdRemote {
  std::string system;    // SYS
  std::string sysop;     // ZYZ
  std::string location;  // LOC
  std::string address;   // the first addr:, else the address of its done line
  bool operator==(const BinkdRemote&) const = default;
};

// A session whose done line is still to come.
struct BinkdSession {
  CalendarDate started;  // the day of its first line
  bool outgoing = false;
  bool connected = false;  // false: a `call to` that has not connected yet
  BinkdRemote remote;
  bool hasSystem = false, hasSysop = false, hasLocation = false, hasAddress = false;
  bool operator==(const BinkdSession&) const = default;
};

// Everything the lines read so far leave, carried from one read to the next.
struct BinkdLogState {
  // The year and month of the last dated line; Year 0 before any. Until the
  // year is known it counts from kUnresolvedYear.
  int year = 0;
  int month = 0;
  bool yearKnown = false;
  std::map<CalendarDate, BinkdCounts> days;
  std::optional<BinkdRemote> lastIn;
  std::optional<BinkdRemote> lastOut;
  std::map<std::uint32_t, BinkdSession> open;  // by PID
  bool operator==(const BinkdLogState&) const = default;
};

inline constexpr int kUnresolvedYear = 4000;

// What one line was, for the caller that wants to know: a line that counted,
// a dated line that did not, a line that is not binkd's, a console line.
enum class BinkdLine { kUsed, kDated, kOther, kConsoleForm };

// The month and day of a line of binkd's file form; false for any other
// line.
bool DatedLineDay(std::string_view line, int& month, int& day);

class BinkdLogParser {
 public:
  explicit BinkdLogParser(BinkdLogState& state) : state_(state) {}

  // One line without its line end (a CR before it is dropped).
  BinkdLine Feed(std::string_view line);

  // Gives the year to lines read without a known year: from a TIME line seen,
  // else from `mtime`, the modification date of the file whose last dated line
  // was read last. Nothing to do when the year was known.
  void ResolveYear(const CalendarDate& mtime);

 private:
  BinkdCounts& CountsOn();
  void EndSession(std::uint32_t pid);
  // The steps of Feed: the line's day, a line of the session's own course
  // (started, connected, done, a file), and a line the remote sent.
  void EnterDay(int month, int dayOfMonth);
  bool FeedSessionLine(std::uint32_t pid, std::string_view text);
  bool FeedDone(std::uint32_t pid, std::string_view rest);
  bool FeedFile(std::string_view text);
  BinkdLine FeedRemoteLine(std::uint32_t pid, std::string_view text);
  void NoteTimeLine(std::string_view text);

  BinkdLogState& state_;
  // The day of the line being read, and the counters of the day last used.
  CalendarDate lineDay_;
  CalendarDate cachedDay_;
  BinkdCounts* cached_ = nullptr;
  // A TIME line's year, for the unresolved year it was met in.
  std::optional<int> anchorOffset_;
};

// The remote's texts as a task file's record holds them: the sysop as the
// name (the address when it gave none), the system and location as the
// system, each cut to its field.
void PutLastCallTexts(const BinkdRemote& remote, std::string& name, std::string& system);

// A day's counters as the task files hold them: the 16-bit counters wrap at
// 65536 as theirs do, a byte count beyond the 32-bit field stays at its
// largest value rather than turn negative. BBS calls are 0.
DayStats ToDayStats(const BinkdCounts& counts);

}  // namespace stats
