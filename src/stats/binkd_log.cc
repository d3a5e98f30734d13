/*
 * Turns the log into day counters, open sessions and last calls, all kept in the BinkdLogState
 * that the parser refers to but does not own. Feed takes one line at a time, in log order: it
 * checks the fixed columns, sets the line's day, then offers the text first to the session steps
 * and then to the remote's lines. Days are filed under a provisional year until ResolveYear,
 * called after the last line, shifts them all by one offset. The functions at the end convert the
 * results to the narrower fields of the task files.
 */
#include "stats/binkd_log.h"

#include <algorithm>
#include <limits>

namespace stats {

namespace {

// Both limits are in bytes and are applied by PutLastCallTexts.
constexpr std::size_t kNameCapacity = 30;
constexpr std::size_t kSystemCapacity = 52;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The caller must have checked that both positions exist and hold digits; nothing is tested here.
int TwoDigitsAt(std::string_view s, std::size_t at) {
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// "Jan" to 1 ... "Dec" to 12; 0 for anything else.
int MonthNumber(std::string_view name) {
  static constexpr std::string_view kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (name == kNames[i]) return i + 1;
  }
  return 0;
}

bool IsMark(char c) { return c == ' ' || c == '!' || c == '?' || c == '+' || c == '-'; }

// `M HH:MM [`: binkd's console lines, which carry no date.
bool IsConsoleForm(std::string_view line) {
  // The size test comes first, so that no index up to 8 runs past a short line.
  return line.size() >= 9 && IsMark(line[0]) && line[1] == ' ' && IsDigit(line[2]) &&
         IsDigit(line[3]) && line[4] == ':' && IsDigit(line[5]) && IsDigit(line[6]) &&
         line[7] == ' ' && line[8] == '[';
}

// Only the letters of `text` are folded, so `tail` must be given in lower case: ".REQ" matches
// ".req".
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); });
}

// The SIZE of "NAME (SIZE, CPS, ADDR)": the name may hold blanks and
// parentheses, so the figures are the last parenthesised group. False when
// the line has no such group.
bool FileAndSize(std::string_view rest, std::string_view& name, std::int64_t& size) {
  if (rest.empty() || rest.back() != ')') return false;
  // Searching from the end keeps parentheses in the name: "my (old).zip (1200, 300.00, 2:5020/1)"
  // gives the name "my (old).zip" and the size 1200.
  const std::size_t open = rest.rfind(" (");
  if (open == std::string_view::npos) return false;
  name = rest.substr(0, open);
  std::size_t at = open + 2;
  if (at >= rest.size() || !IsDigit(rest[at])) return false;
  size = 0;
  // No file comes near a petabyte; a longer figure is no size of binkd's.
  for (std::size_t digits = 0; at < rest.size() && IsDigit(rest[at]); ++at, ++digits) {
    // Fifteen digits pass, a sixteenth refuses the line.
    if (digits == 15) return false;
    size = size * 10 + (rest[at] - '0');
  }
  return at < rest.size() && rest[at] == ',';
}

// A day's byte count stops at 10^17, where no day's traffic goes, so that
// adding never overflows and the state file always holds it.
void AddBytes(std::int64_t& total, std::int64_t size) {
  constexpr std::int64_t kMost = 100'000'000'000'000'000;
  // A total of at most 10^17 plus a size below 10^15 is far inside 64 bits, and 10^17 has 18
  // digits, the most the state file's numbers may have.
  total = std::min(total + size, kMost);
}

// The first word of a text.
std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

// The year of a TIME line ("Sat, 02 Jan 2027 14:00:05 +0000") when its day
// and month agree with the line's own (a zone may put the remote a day on
// either side).
std::optional<int> TimeLineYear(std::string_view value, const CalendarDate& lineDay) {
  // binkd pads a day of one digit with a blank: "Sat,  2 Jan 2027".
  std::size_t at = value.find(',');
  // The weekday is optional: without a comma the day is looked for from the start.
  at = at == std::string_view::npos ? 0 : at + 1;
  while (at < value.size() && value[at] == ' ') ++at;
  int day = 0;
  std::size_t digits = 0;
  for (; at < value.size() && IsDigit(value[at]) && digits < 2; ++at, ++digits) {
    day = day * 10 + (value[at] - '0');
  }
  // `at` is now on the blank after the day; " Jan 2027" takes nine characters from there, so this
  // one test covers the indexes below.
  if (digits == 0 || at + 9 > value.size() || value[at] != ' ') return std::nullopt;
  const int month = MonthNumber(value.substr(at + 1, 3));
  if (month == 0 || value[at + 4] != ' ') return std::nullopt;
  int year = 0;
  for (std::size_t i = at + 5; i < at + 9; ++i) {
    if (!IsDigit(value[i])) return std::nullopt;
    year = year * 10 + (value[i] - '0');
  }
  // A neighbouring day in another month is not accepted: a remote's 1 Jan against a line of 31 Dec
  // would otherwise give the line the next year.
  if (month != lineDay.month || day < lineDay.day - 1 || day > lineDay.day + 1) return std::nullopt;
  return year;
}

BinkdSession NewSession(const CalendarDate& day, bool outgoing, bool connected) {
  BinkdSession session;
  session.started = day;
  session.outgoing = outgoing;
  session.connected = connected;
  return session;
}

std::string Cut(std::string text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

// Keeps the low 16 bits: 65540 becomes 4.
std::uint16_t Wrapped(std::int64_t count) { return static_cast<std::uint16_t>(count & 0xFFFF); }

std::int32_t Capped(std::int64_t bytes) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(bytes, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

BinkdCounts& BinkdLogParser::CountsOn() {
  // Runs of lines from one day skip the map lookup. The pointer stays good while other days are
  // added, as map nodes do not move, but not once the map is replaced. A day without an entry gets
  // one of zeros.
  if (cached_ == nullptr || cachedDay_ != lineDay_) {
    cached_ = &state_.days[lineDay_];
    cachedDay_ = lineDay_;
  }
  return *cached_;
}

void BinkdLogParser::EndSession(std::uint32_t pid) { state_.open.erase(pid); }

bool DatedLineDay(std::string_view line, int& month, int& day) {
  // "M DD Mon HH:MM:SS [" is 19 bytes.
  if (line.size() < 21 || line[1] != ' ' || line[4] != ' ' || line[8] != ' ' || line[11] != ':' ||
      line[14] != ':' || line[17] != ' ' || line[18] != '[' || !IsMark(line[0]) ||
      !IsDigit(line[2]) || !IsDigit(line[3])) {
    return false;
  }
  // `month` and `day` are written even when the name is no month, so they mean something only on
  // true.
  month = MonthNumber(line.substr(5, 3));
  day = TwoDigitsAt(line, 2);
  return month != 0;
}

namespace {

// The process id and the text of a dated line (DatedLineDay holds);
// false when the line has no "[PID] " where binkd writes it.
bool PidAndText(std::string_view line, std::uint32_t& pid, std::string_view& text) {
  // Digits start right after the '[' of column 18, ten at most; an eleventh fails the ']' test
  // below. `pid` is added to, so it must come in as 0.
  std::size_t at = 19;
  for (; at < line.size() && IsDigit(line[at]) && at < 29; ++at) {
    pid = pid * 10 + static_cast<std::uint32_t>(line[at] - '0');
  }
  if (at == 19 || at + 1 >= line.size() || line[at] != ']' || line[at + 1] != ' ') return false;
  text = line.substr(at + 2);
  return true;
}

}  // namespace

BinkdLine BinkdLogParser::Feed(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  int month = 0;
  int dayOfMonth = 0;
  if (!DatedLineDay(line, month, dayOfMonth)) {
    return IsConsoleForm(line) ? BinkdLine::kConsoleForm : BinkdLine::kOther;
  }
  std::uint32_t pid = 0;
  std::string_view text;
  if (!PidAndText(line, pid, text)) return BinkdLine::kOther;
  // Must come before the text is handled: the counters, new sessions and the TIME check all use
  // the day set here.
  EnterDay(month, dayOfMonth);
  if (FeedSessionLine(pid, text)) return BinkdLine::kUsed;
  return FeedRemoteLine(pid, text);
}

void BinkdLogParser::EnterDay(int month, int dayOfMonth) {
  // The year: counted on from the line before.
  if (state_.year == 0) {
    state_.year = kUnresolvedYear;
  } else if (month < state_.month - 1) {
    // From 12 to 1 the year goes up, as 1 < 11; from 3 to 2 it does not, so a line slightly out of
    // order at a month's turn starts no new year.
    ++state_.year;
  }
  state_.month = month;
  lineDay_ = {state_.year, month, dayOfMonth};
}

bool BinkdLogParser::FeedSessionLine(std::uint32_t pid, std::string_view text) {
  if (text.starts_with("incoming session with ")) {
    // Assigning replaces any session this PID still had open, along with the texts gathered for
    // it.
    state_.open[pid] = NewSession(lineDay_, false, true);
    ++CountsOn().callsIn;
    return true;
  }
  if (text.starts_with("call to ")) {
    state_.open[pid] = NewSession(lineDay_, true, false);
    return true;
  }
  // "connection to ADDR failed", with binkd's reason after a colon.
  if (text.starts_with("connection to ") &&
      (text.ends_with(" failed") || text.find(" failed: ") != std::string_view::npos)) {
    ++CountsOn().failedConnections;
    const auto found = state_.open.find(pid);
    // Only a call still waiting to connect is dropped; a connected session under this PID stays
    // until its done line.
    if (found != state_.open.end() && !found->second.connected) state_.open.erase(found);
    return true;
  }
  if (text.starts_with("outgoing session with ")) {
    const auto found = state_.open.find(pid);
    // The session of the `call to` is kept, with its start day. Without one, as when the log
    // begins in mid-call, a new session is opened so that the call and its remote are still
    // recorded.
    if (found != state_.open.end() && found->second.outgoing && !found->second.connected) {
      found->second.connected = true;
    } else {
      state_.open[pid] = NewSession(lineDay_, true, true);
    }
    ++CountsOn().callsOut;
    return true;
  }
  if (text.starts_with("done (")) return FeedDone(pid, text.substr(6));
  if (text.starts_with("rcvd: ") || text.starts_with("sent: ")) return FeedFile(text);
  return false;
}

bool BinkdLogParser::FeedDone(std::uint32_t pid, std::string_view rest) {
  // "done (to|from ADDR, OK|failed, S/R: ...)"
  bool outgoing = false;
  if (rest.starts_with("to ")) {
    outgoing = true;
    rest.remove_prefix(3);
  } else if (rest.starts_with("from ")) {
    rest.remove_prefix(5);
  } else {
    return false;
  }
  const std::size_t comma = rest.find(", ");
  if (comma == std::string_view::npos) return false;
  const std::string_view address = rest.substr(0, comma);
  // The comma belongs to the test: the result must be the whole word OK.
  const bool ok = rest.substr(comma + 2).starts_with("OK,");
  const auto found = state_.open.find(pid);
  if (ok) {
    BinkdRemote remote;
    // Texts are taken from a connected session only; otherwise the record holds just the address
    // of the done line.
    if (found != state_.open.end() && found->second.connected) remote = found->second.remote;
    if (remote.address.empty()) remote.address = std::string(address);
    (outgoing ? state_.lastOut : state_.lastIn) = std::move(remote);
  }
  // The session goes whether it ended OK or failed, so a later one with the same PID does not
  // inherit its texts.
  if (found != state_.open.end()) state_.open.erase(found);
  return true;
}

bool BinkdLogParser::FeedFile(std::string_view text) {
  const bool received = text.starts_with("rcvd: ");
  std::string_view name;
  std::int64_t size = 0;
  // Checked before CountsOn, so a line without a readable size creates no day and changes no
  // counter.
  if (!FileAndSize(text.substr(6), name, size)) return false;
  BinkdCounts& day = CountsOn();
  if (received) {
    ++(EndsWithNoCase(name, ".req") ? day.filesRequested : day.filesReceived);
    AddBytes(day.bytesReceived, size);
  } else {
    ++day.filesSent;
    AddBytes(day.bytesSent, size);
  }
  return true;
}

void BinkdLogParser::NoteTimeLine(std::string_view text) {
  if (state_.yearKnown) return;
  if (const auto year = TimeLineYear(text.substr(5), lineDay_)) {
    // The difference fits every provisional year alike: a TIME of 2027 met in year 4001 gives
    // -1974. A later agreeing line replaces it.
    anchorOffset_ = *year - state_.year;
  }
}

BinkdLine BinkdLogParser::FeedRemoteLine(std::uint32_t pid, std::string_view text) {
  // The remote's own lines, the first of each kind in a session.
  const auto found = state_.open.find(pid);
  if (found == state_.open.end()) {
    // A TIME line can still date the log when its session is not open, for instance because its
    // start was never read.
    if (text.starts_with("TIME ")) NoteTimeLine(text);
    return BinkdLine::kDated;
  }
  BinkdSession& session = found->second;
  // The key must be a whole word, followed by a blank or the end of the line. A bare key counts as
  // given with an empty text, and a repeat is recognised but changes nothing.
  const auto take = [&](std::string_view key, bool& has, std::string& field) {
    if (!text.starts_with(key)) return false;
    if (text.size() > key.size() && text[key.size()] != ' ') return false;
    if (!has) {
      has = true;
      field = std::string(text.substr(std::min(text.size(), key.size() + 1)));
    }
    return true;
  };
  if (take("SYS", session.hasSystem, session.remote.system) ||
      take("ZYZ", session.hasSysop, session.remote.sysop) ||
      take("LOC", session.hasLocation, session.remote.location)) {
    return BinkdLine::kUsed;
  }
  if (text.starts_with("addr: ")) {
    if (!session.hasAddress) {
      session.hasAddress = true;
      session.remote.address = std::string(FirstWord(text.substr(6)));
    }
    return BinkdLine::kUsed;
  }
  if (text.starts_with("TIME ")) {
    NoteTimeLine(text);
    return state_.yearKnown ? BinkdLine::kDated : BinkdLine::kUsed;
  }
  return BinkdLine::kDated;
}

void BinkdLogParser::ResolveYear(const CalendarDate& mtime) {
  if (state_.yearKnown || state_.year == 0) return;
  int offset = 0;
  if (anchorOffset_) {
    offset = *anchorOffset_;
  } else {
    // With a last line in December and a file written in January 2027, the last line is of 2026;
    // if the provisional year had reached 4001, the offset is -1975.
    const int lastYear = mtime.year - (state_.month > mtime.month ? 1 : 0);
    offset = lastYear - state_.year;
  }
  // Map keys cannot be changed in place, so the days are filed anew; one offset for all keeps them
  // distinct and in order.
  std::map<CalendarDate, BinkdCounts> days;
  for (auto& [date, counts] : state_.days) {
    days[{date.year + offset, date.month, date.day}] = counts;
  }
  state_.days = std::move(days);
  for (auto& [pid, session] : state_.open) session.started.year += offset;
  state_.year += offset;
  state_.yearKnown = true;
  // The old map's entries are gone, and the cached pointer with them.
  cached_ = nullptr;
}

void PutLastCallTexts(const BinkdRemote& remote, std::string& name, std::string& system) {
  name = Cut(remote.sysop.empty() ? remote.address : remote.sysop, kNameCapacity);
  std::string text = remote.system;
  // The comma is put only between two texts: "Node" and "Oslo" give "Node, Oslo", a location alone
  // stands by itself. The cut comes after joining, so a long system name can crowd out the
  // location.
  if (!remote.location.empty()) text += (text.empty() ? "" : ", ") + remote.location;
  system = Cut(std::move(text), kSystemCapacity);
}

// Failed connections are not carried over.
DayStats ToDayStats(const BinkdCounts& counts) {
  DayStats day;
  day.CallsIn = Wrapped(counts.callsIn);
  day.CallsOut = Wrapped(counts.callsOut);
  day.FilesReceived = Wrapped(counts.filesReceived);
  day.FilesSent = Wrapped(counts.filesSent);
  day.FilesRequested = Wrapped(counts.filesRequested);
  day.BytesReceived = Capped(counts.bytesReceived);
  day.BytesSent = Capped(counts.bytesSent);
  return day;
}

}  // namespace stats
