#include "stats/binkd_source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/checked_file.h"
#include "core/file_layer.h"
#include "core/replaced_file.h"
#include "platform/env.h"
#include "platform/gunzip.h"
#include "platform/runtime_error.h"

namespace stats {

namespace {

constexpr std::size_t kChunk = 1u << 20;
// Enough of what was read last to know it again in a rotated file.
constexpr std::size_t kTailBytes = 200;
constexpr std::string_view kStateHeader = "brevlin-binkd 1";

// The last kTailBytes of `text`.
void KeepTail(std::string& tail, std::string_view more) {
  if (more.size() >= kTailBytes) {
    tail.assign(more.substr(more.size() - kTailBytes));
    return;
  }
  tail.append(more);
  if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
}

// Whole lines to the parser, with what it makes of them.
class LineSplitter {
 public:
  LineSplitter(BinkdLogParser& parser, BinkdReading& reading)
      : parser_(parser), reading_(reading) {}

  // The lines of `chunk` after what the chunk before left; an unfinished
  // last line waits for the next chunk.
  void Add(std::string_view chunk) {
    std::size_t at = 0;
    if (!carry_.empty()) {
      const void* end = std::memchr(chunk.data(), '\n', chunk.size());
      if (end == nullptr) {
        carry_.append(chunk);
        return;
      }
      const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - chunk.data());
      carry_.append(chunk.substr(0, length + 1));
      Line(std::string_view(carry_).substr(0, carry_.size() - 1));
      Consume(carry_);
      carry_.clear();
      at = length + 1;
    }
    const std::size_t first = at;
    while (at < chunk.size()) {
      const void* end = std::memchr(chunk.data() + at, '\n', chunk.size() - at);
      if (end == nullptr) break;
      const auto length =
          static_cast<std::size_t>(static_cast<const char*>(end) - (chunk.data() + at));
      Line(chunk.substr(at, length));
      at += length + 1;
    }
    Consume(chunk.substr(first, at - first));
    carry_.assign(chunk.substr(at));
  }

  // A file that grows no more (a rotated one): its unfinished line too.
  void Finish() {
    if (carry_.empty()) return;
    Line(carry_);
    Consume(carry_);
    carry_.clear();
  }

  // Starts counting the bytes of the next file.
  void NextFile() {
    consumed_ = 0;
    sawDated_ = false;
    carry_.clear();
    tail_.clear();
  }

  std::int64_t Consumed() const { return consumed_; }
  const std::string& Tail() const { return tail_; }
  bool SawDated() const { return sawDated_; }
  bool SawConsole() const { return sawConsole_; }

 private:
  void Line(std::string_view line) {
    const BinkdLine kind = parser_.Feed(line);
    if (kind == BinkdLine::kConsoleForm) {
      sawConsole_ = true;
    } else if (kind != BinkdLine::kOther) {
      sawDated_ = true;
    }
    ++reading_.linesRead;
  }
  void Consume(std::string_view bytes) {
    consumed_ += static_cast<std::int64_t>(bytes.size());
    KeepTail(tail_, bytes);
  }

  BinkdLogParser& parser_;
  BinkdReading& reading_;
  std::string carry_;
  std::string tail_;
  std::int64_t consumed_ = 0;
  bool sawDated_ = false;
  bool sawConsole_ = false;
};

// The local date a file was last written.
CalendarDate ModificationDate(const std::string& name) {
  platform::DirSearch search;
  platform::DirEntry entry;
  if (platform::CurrentEnv().FindFirst(name, 0x27, search, entry) != platform::dos::kOk) {
    return Today();
  }
  const std::uint32_t date = entry.packedTime >> 16;
  return {static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 15),
          static_cast<int>(date & 31)};
}

struct Identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;
  bool Is(const BinkdReadPoint& point) const {
    return known && device == point.device && inode == point.inode;
  }
};

Identity IdentityOf(const std::string& name) {
  platform::Env& env = platform::CurrentEnv();
  std::string host;
  platform::HostEntryInfo info;
  if (env.ResolvePath(name, host) != platform::dos::kOk ||
      env.ExamineHostEntry(host, true, info) != platform::dos::kOk) {
    return {};
  }
  return {info.device, info.inode, true};
}

// Reads the plain file `name` from `from` to its end into the splitter; the
// size it had when opened.
std::int64_t ReadPlain(const std::string& name, std::int64_t from, LineSplitter& lines) {
  core::CheckedFile file = core::CheckedFile::OpenForReading(name);
  const std::int64_t size = file.Size();
  if (from > 0) file.Seek(from);
  std::string buffer(kChunk, '\0');
  while (const std::size_t got = file.ReadSome(buffer.data(), buffer.size())) {
    lines.Add(std::string_view(buffer.data(), got));
  }
  file.Close();
  return size;
}

// Whether the plain file `name` holds the remembered bytes just before the
// remembered offset.
bool PlainHoldsTail(const std::string& name, const BinkdReadPoint& point) {
  if (!core::FileExists(name)) return false;
  core::CheckedFile file = core::CheckedFile::OpenForReading(name);
  const auto length = static_cast<std::int64_t>(point.tail.size());
  if (file.Size() < point.offset || point.offset < length) return false;
  std::string bytes(point.tail.size(), '\0');
  file.Seek(point.offset - length);
  const bool same =
      file.ReadSome(bytes.data(), bytes.size()) == bytes.size() && bytes == point.tail;
  file.Close();
  return same;
}

// Unpacks `name` and hands its bytes from `from` on to the splitter. With
// `tail`, only when the unpacked bytes before `from` end with it; false (and
// nothing read) when they do not.
bool ReadPacked(const std::string& name, std::int64_t from, const std::string* tail,
                LineSplitter& lines) {
  core::CheckedFile file = core::CheckedFile::OpenForReading(name);
  const std::string packed = file.ReadAll();
  file.Close();
  std::string before;  // the last bytes before `from`
  std::int64_t position = 0;
  bool decided = from == 0;
  bool matched = decided && (tail == nullptr || tail->empty());
  const platform::DosError code = platform::Gunzip(packed, [&](std::string_view piece) {
    if (!decided) {
      const auto take = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(piece.size()), from - position));
      KeepTail(before, piece.substr(0, take));
      position += static_cast<std::int64_t>(take);
      piece.remove_prefix(take);
      if (position < from) return;
      decided = true;
      matched = tail == nullptr || before.ends_with(*tail);
    }
    if (matched) lines.Add(piece);
  });
  if (code != platform::dos::kOk) throw platform::RuntimeFailure(code, "unpacking", name);
  if (matched) lines.Finish();
  return matched;
}

// The first dated line's day, the year taken so that it is not after
// `runDay`; nothing when the file has no dated line near its start.
std::optional<CalendarDate> FirstLineDay(const std::string& name, const CalendarDate& runDay) {
  core::CheckedFile file = core::CheckedFile::OpenForReading(name);
  std::string bytes(std::size_t{64} * 1024, '\0');
  bytes.resize(file.ReadSome(bytes.data(), bytes.size()));
  file.Close();
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) break;
    std::string_view line = std::string_view(bytes).substr(at, end - at);
    int month = 0;
    int day = 0;
    if (DatedLineDay(line, month, day)) {
      CalendarDate date{runDay.year, month, day};
      if (date > runDay) --date.year;
      return date;
    }
    at = end + 1;
  }
  return std::nullopt;
}

// Text fields of the state file: bytes outside the printable ASCII, and the
// percent sign, as %XX; an empty field as "%".
std::string Escaped(std::string_view text) {
  if (text.empty()) return "%";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescaped(std::string_view text, std::string& out) {
  out.clear();
  if (text == "%") return true;
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return true;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// A number of the state file: up to 18 digits, so that it never overflows.
bool Number(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string RemoteText(const BinkdRemote& remote) {
  return Escaped(remote.system) + " " + Escaped(remote.sysop) + " " + Escaped(remote.location) +
         " " + Escaped(remote.address);
}

bool ParseRemote(const std::vector<std::string_view>& words, std::size_t from,
                 BinkdRemote& remote) {
  return words.size() == from + 4 && Unescaped(words[from], remote.system) &&
         Unescaped(words[from + 1], remote.sysop) && Unescaped(words[from + 2], remote.location) &&
         Unescaped(words[from + 3], remote.address);
}

std::optional<std::pair<BinkdLogState, BinkdReadPoint>> LoadState() {
  if (!core::FileExists(kBinkdStateFile)) return std::nullopt;
  core::CheckedFile file = core::CheckedFile::OpenForReading(kBinkdStateFile);
  const std::string text = file.ReadAll();
  file.Close();
  BinkdLogState state;
  BinkdReadPoint point;
  if (!ParseBinkdState(text, state, point)) return std::nullopt;
  return std::pair{std::move(state), std::move(point)};
}

}  // namespace

std::string BinkdStateText(const BinkdLogState& state, const BinkdReadPoint& point) {
  std::string text = std::string(kStateHeader) + "\n";
  text += "log " + Escaped(point.logFile) + "\n";
  text += "file " + std::to_string(point.device) + " " + std::to_string(point.inode) + " " +
          std::to_string(point.size) + " " + std::to_string(point.offset) + " " +
          Escaped(point.tail) + "\n";
  text += "year " + std::to_string(state.year) + " " + std::to_string(state.month) + " " +
          (state.yearKnown ? "1" : "0") + "\n";
  for (const auto& [date, c] : state.days) {
    text += "day " + std::to_string(date.year) + " " + std::to_string(date.month) + " " +
            std::to_string(date.day);
    for (const std::int64_t value :
         {c.callsIn, c.callsOut, c.filesReceived, c.filesSent, c.filesRequested, c.bytesReceived,
          c.bytesSent, c.failedConnections}) {
      text += " " + std::to_string(value);
    }
    text += "\n";
  }
  if (state.lastIn) text += "last-in " + RemoteText(*state.lastIn) + "\n";
  if (state.lastOut) text += "last-out " + RemoteText(*state.lastOut) + "\n";
  for (const auto& [pid, s] : state.open) {
    text += "open " + std::to_string(pid) + " " + std::to_string(s.started.year) + " " +
            std::to_string(s.started.month) + " " + std::to_string(s.started.day) + " " +
            (s.outgoing ? "1" : "0") + (s.connected ? "1" : "0") + (s.hasSystem ? "1" : "0") +
            (s.hasSysop ? "1" : "0") + (s.hasLocation ? "1" : "0") + (s.hasAddress ? "1" : "0") +
            " " + RemoteText(s.remote) + "\n";
  }
  return text + "end\n";
}

namespace {

// The words of a line of the state file, and their numbers where asked.
struct StateWords {
  explicit StateWords(std::string_view line) : w(Words(line)), n(w.size(), 0) {}
  // Words [from, from + count) are numbers of at most `most`.
  bool Numbers(std::size_t from, std::size_t count,
               std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
    if (w.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!Number(w[i], n[i]) || n[i] > most) return false;
    }
    return true;
  }
  std::vector<std::string_view> w;
  std::vector<std::int64_t> n;
};

// Years, months, days and PIDs are smaller numbers than the counters.
constexpr std::int64_t kSmall = std::numeric_limits<std::int32_t>::max();

bool TakeOpenSession(StateWords& line, BinkdLogState& state) {
  if (line.w.size() != 10 || !line.Numbers(1, 1, std::numeric_limits<std::uint32_t>::max()) ||
      !line.Numbers(2, 3, kSmall) || line.w[5].size() != 6) {
    return false;
  }
  const std::vector<std::int64_t>& n = line.n;
  BinkdSession s;
  s.started = {static_cast<int>(n[2]), static_cast<int>(n[3]), static_cast<int>(n[4])};
  const std::string_view f = line.w[5];
  s.outgoing = f[0] == '1';
  s.connected = f[1] == '1';
  s.hasSystem = f[2] == '1';
  s.hasSysop = f[3] == '1';
  s.hasLocation = f[4] == '1';
  s.hasAddress = f[5] == '1';
  if (!ParseRemote(line.w, 6, s.remote)) return false;
  state.open[static_cast<std::uint32_t>(n[1])] = s;
  return true;
}

enum class StateLine { kTaken, kEnd, kDamaged };

StateLine TakeStateLine(std::string_view text, BinkdLogState& state, BinkdReadPoint& point) {
  StateWords line(text);
  const std::vector<std::string_view>& w = line.w;
  const std::vector<std::int64_t>& n = line.n;
  if (w.empty()) return StateLine::kDamaged;
  bool taken = false;
  if (w[0] == "log" && w.size() == 2) {
    taken = Unescaped(w[1], point.logFile);
  } else if (w[0] == "file" && w.size() == 6 && line.Numbers(1, 4)) {
    point.device = static_cast<std::uint64_t>(n[1]);
    point.inode = static_cast<std::uint64_t>(n[2]);
    point.size = n[3];
    point.offset = n[4];
    taken = Unescaped(w[5], point.tail);
  } else if (w[0] == "year" && w.size() == 4 && line.Numbers(1, 3, kSmall)) {
    state.year = static_cast<int>(n[1]);
    state.month = static_cast<int>(n[2]);
    state.yearKnown = n[3] == 1;
    taken = true;
  } else if (w[0] == "day" && w.size() == 12 && line.Numbers(1, 3, kSmall) && line.Numbers(4, 8)) {
    const CalendarDate date{static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3])};
    state.days[date] = {n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11]};
    taken = true;
  } else if (w[0] == "last-in" || w[0] == "last-out") {
    BinkdRemote remote;
    taken = ParseRemote(w, 1, remote);
    (w[0] == "last-in" ? state.lastIn : state.lastOut) = remote;
  } else if (w[0] == "open") {
    taken = TakeOpenSession(line, state);
  } else if (w[0] == "end" && w.size() == 1) {
    return StateLine::kEnd;
  }
  return taken ? StateLine::kTaken : StateLine::kDamaged;
}

}  // namespace

bool ParseBinkdState(std::string_view text, BinkdLogState& state, BinkdReadPoint& point) {
  state = BinkdLogState{};
  point = BinkdReadPoint{};
  bool first = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;  // a file not written whole
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (line != kStateHeader) return false;
      first = false;
      continue;
    }
    switch (TakeStateLine(line, state, point)) {
      case StateLine::kTaken:
        break;
      case StateLine::kEnd:
        return true;
      case StateLine::kDamaged:
        return false;
    }
  }
  return false;
}

BinkdReading ReadBinkdLog(const std::string& logFile, const CalendarDate& runDay) {
  BinkdReading reading;
  std::optional<BinkdReadPoint> saved;
  if (auto loaded = LoadState(); loaded && loaded->second.logFile == logFile) {
    reading.state = std::move(loaded->first);
    saved = std::move(loaded->second);
  }
  BinkdLogParser parser(reading.state);
  LineSplitter lines(parser, reading);
  std::optional<std::string> lastDatedFile;
  const auto done = [&](const std::string& name) {
    reading.filesRead.push_back(name);
    if (lines.SawDated()) lastDatedFile = name;
  };

  // Opened first, so that a log that cannot be read ends the run naming it.
  core::CheckedFile::OpenForReading(logFile).Close();
  const Identity current = IdentityOf(logFile);
  const std::string rotated = logFile + ".1";
  const std::string packed = rotated + ".gz";

  std::int64_t from = 0;
  if (saved) {
    core::CheckedFile file = core::CheckedFile::OpenForReading(logFile);
    const std::int64_t size = file.Size();
    file.Close();
    // The same file, grown, still holds what was read last where it was read;
    // a file cut and written again (copytruncate), or a new file that got the
    // old one's inode, does not. Without an identity (a host that tells none)
    // the bytes alone decide.
    if ((current.Is(*saved) || !current.known) && size >= saved->offset &&
        PlainHoldsTail(logFile, *saved)) {
      from = saved->offset;
    } else {
      // Rotated (another file now) or truncated (the same, shorter): the rest
      // of the old one is in the file beside it that holds what was read last.
      bool found = false;
      if (core::FileExists(rotated) &&
          (IdentityOf(rotated).Is(*saved) || PlainHoldsTail(rotated, *saved))) {
        ReadPlain(rotated, saved->offset, lines);
        lines.Finish();
        found = true;
        done(rotated);
      } else if (core::FileExists(packed) &&
                 ReadPacked(packed, saved->offset, &saved->tail, lines)) {
        found = true;
        done(packed);
      }
      if (!found) {
        reading.warnings.push_back("the log " + logFile +
                                   " was rotated or cut, and its old part is in neither " +
                                   rotated + " nor " + packed +
                                   ": lines binkd added to it after the last run, if any, are "
                                   "not counted");
      }
      lines.NextFile();
    }
  } else {
    // A first run: the day before may start in the file rotated before.
    const std::optional<CalendarDate> first = FirstLineDay(logFile, runDay);
    if (!first || *first >= AddDays(runDay, -1)) {
      if (core::FileExists(rotated)) {
        ReadPlain(rotated, 0, lines);
        lines.Finish();
        done(rotated);
        lines.NextFile();
      } else if (core::FileExists(packed)) {
        ReadPacked(packed, 0, nullptr, lines);
        done(packed);
        lines.NextFile();
      }
    }
  }

  const std::int64_t size = ReadPlain(logFile, from, lines);
  done(logFile);
  if (lastDatedFile) parser.ResolveYear(ModificationDate(*lastDatedFile));
  if (lines.SawConsole() && reading.state.year == 0) {
    reading.refusal = logFile +
                      " holds binkd's console lines (HH:MM, no date), which cannot be counted: "
                      "give `log` in binkd's configuration the file binkd writes its log to";
  }

  BinkdReadPoint& point = reading.point;
  point.logFile = logFile;
  point.device = current.device;
  point.inode = current.inode;
  point.offset = from + lines.Consumed();
  point.size = std::max(size, point.offset);
  point.tail = lines.Tail();
  if (from > 0 && point.tail.size() < kTailBytes && saved) {
    // Little new: the rest of the remembered bytes come before it.
    std::string tail = saved->tail;
    KeepTail(tail, point.tail);
    point.tail = tail;
  }
  return reading;
}

void SaveBinkdState(const BinkdReading& reading, const CalendarDate& runDay) {
  BinkdLogState kept = reading.state;
  const CalendarDate oldest = AddDays(runDay, -1);
  std::erase_if(kept.days, [&](const auto& day) { return day.first < oldest; });
  // A session killed without its done line is never ended by one: it goes
  // once no session could still be running (binkd's last hours at most).
  std::erase_if(kept.open, [&](const auto& open) { return open.second.started < oldest; });
  core::ReplaceFileContent(kBinkdStateFile, BinkdStateText(kept, reading.point));
}

LastCallRecord BinkdDailyTotals(const BinkdLogState& state, const CalendarDate& runDay) {
  const auto counts = [&](const CalendarDate& day) {
    const auto found = state.days.find(day);
    return found == state.days.end() ? BinkdCounts{} : found->second;
  };
  LastCallRecord record;
  record.Today = ToDayStats(counts(runDay));
  record.PreviousDay = ToDayStats(counts(AddDays(runDay, -1)));
  return record;
}

LastCallRecord BinkdLastCalls(const BinkdLogState& state) {
  LastCallRecord record;
  if (state.lastIn) PutLastCallTexts(*state.lastIn, record.InName, record.InSystem);
  if (state.lastOut) PutLastCallTexts(*state.lastOut, record.OutName, record.OutSystem);
  return record;
}

}  // namespace stats
