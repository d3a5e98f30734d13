// brevlin's history of days, brevlin-history.csv, holding anything: a file
// damaged, cut short or edited by hand. Every day kept is a real date with
// counters its columns can hold, each date once and in order; every other
// line that is not blank or the header is named by its number in a warning;
// the listing of --history gives back the same days; the statistics page
// draws each day of its window with the day's figures; and recording a new
// day keeps every byte that was there and adds the day's line after them.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_parts.h"
#include "fuzz/sandbox.h"
#include "stats/day_history.h"
#include "stats/history_listing.h"
#include "stats/history_summary.h"
#include "stats/run_state.h"
#include "stats/stats_page.h"

namespace {

using fuzzing::Finding;

// The process's own standard error, kept for the sanitizers' reports while
// the code under test has its warnings go nowhere.
int savedStderr = -1;

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    dup2(savedStderr, 2);
  }
};

// A line with something on it besides blanks, tabs and its CR.
bool HasContent(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line.find_first_not_of(" \t") != std::string_view::npos;
}

void CheckDay(const stats::HistoryDay& day) {
  const std::string date = stats::IsoDate(day.date);
  const auto parsed = stats::ParseIsoDate(date);
  if (!parsed || *parsed != day.date) Finding("a kept day with no real date: " + date);
  constexpr std::int64_t kMostKbytes = std::numeric_limits<std::int32_t>::max() / 1024;
  for (std::size_t i = 0; i < stats::kCounterCount; ++i) {
    const std::int64_t value = day.values[i];
    const bool fits = i < stats::kKbytesReceived
                          ? value >= 0 && value <= 65535
                          : value >= -kMostKbytes - 1 && value <= kMostKbytes;
    if (!fits) Finding("day " + date + " keeps " + std::to_string(value) + " as a counter");
  }
}

void CheckParsed(std::string_view text, const stats::ParsedHistory& parsed) {
  for (std::size_t i = 0; i < parsed.days.size(); ++i) {
    CheckDay(parsed.days[i]);
    if (i > 0 && !(parsed.days[i - 1].date < parsed.days[i].date)) {
      Finding("days out of order or twice: " + stats::IsoDate(parsed.days[i].date));
    }
  }
  // Each warning names a line with content on it, each line once, in order.
  const std::vector<std::string_view> lines = fuzzing::TextLines(text);
  std::size_t previous = 0;
  for (const std::string& warning : parsed.warnings) {
    std::size_t number = 0;
    if (std::sscanf(warning.c_str(), "line %zu: ", &number) != 1 || number <= previous ||
        number > lines.size() || !HasContent(lines[number - 1])) {
      Finding("a warning that names no damaged line: " + warning);
    }
    previous = number;
  }
  std::size_t contentLines = 0;
  const std::string header = stats::HistoryHeader();
  for (std::string_view line : lines) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line = line.substr(start, line.find_last_not_of(" \t") - start + 1);
    if (line != header) ++contentLines;
  }
  if (parsed.days.size() + parsed.warnings.size() != contentLines) {
    Finding(std::to_string(contentLines) + " lines give " + std::to_string(parsed.days.size()) +
            " days and " + std::to_string(parsed.warnings.size()) + " warnings");
  }
}

void CheckListings(const std::vector<stats::HistoryDay>& days, const stats::CalendarDate& last) {
  const std::string csv =
      stats::HistoryListing(days, last, stats::ListingFormat::kCsv, stats::ListingTable::kDays);
  const stats::ParsedHistory again = stats::ParseHistory(csv);
  if (again.days != days || !again.warnings.empty()) {
    Finding("the CSV listing does not give back the days");
  }
  const std::string json =
      stats::HistoryListing(days, last, stats::ListingFormat::kJson, stats::ListingTable::kDays) +
      stats::HistoryListing(days, last, stats::ListingFormat::kJson, stats::ListingTable::kMonths);
  const std::size_t months = stats::LastMonths(days, last, 12).size();
  std::size_t objects = 0;
  for (const std::string_view line : fuzzing::TextLines(json)) {
    if (line.size() < 2 || line.front() != '{' || line.back() != '}') {
      Finding("a JSON listing line that is no object: " + std::string(line));
    }
    const bool isDay = objects < days.size();
    if (line.find(isDay ? "{\"date\":\"" : "{\"month\":\"") != 0) {
      Finding("a JSON listing line out of place: " + std::string(line));
    }
    ++objects;
  }
  if (objects != days.size() + months) Finding("the JSON listing has lines missing or extra");
}

double BarHeight(std::string_view page, std::size_t rectAt) {
  const std::size_t at = page.find(" height=\"", rectAt);
  if (at == std::string_view::npos) Finding("a bar without its height");
  return std::stod(std::string(page.substr(at + 9, 16)));
}

void CheckPage(const std::vector<stats::HistoryDay>& days, const stats::CalendarDate& last) {
  stats::RunState state;
  state.History = days;
  const std::string page = stats::StatsPage(state);
  // The plot is 200 units high: no bar reaches below the axis or above the scale.
  for (std::size_t at = page.find("<rect "); at != std::string::npos;
       at = page.find("<rect ", at + 1)) {
    const double height = BarHeight(page, at);
    if (!(height >= 0 && height <= 200)) Finding("a bar " + std::to_string(height) + " high");
  }
  for (const stats::DaySlot& slot : stats::LastDays(days, last, 30)) {
    if (!slot.values) continue;
    for (const stats::DayCounter counter : {stats::kCallsIn, stats::kKbytesSent}) {
      const std::string bar = "data-series=\"" + std::string(stats::kCounterColumns[counter].key) +
                              "\" data-group=\"" + stats::IsoDate(slot.date) + "\" data-value=\"" +
                              std::to_string((*slot.values)[counter]) + "\"";
      if (page.find(bar) == std::string::npos) Finding("the page lacks the bar " + bar);
    }
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records yesterday into the fuzzed file, as a run of brevlin does.
void CheckRecording(std::string_view text, const stats::ParsedHistory& parsed,
                    const stats::CalendarDate& yesterday) {
  fuzzing::Sandbox& sandbox = fuzzing::Sandbox::Get();
  sandbox.Clear();
  sandbox.Write("bbs/" + std::string(stats::kHistoryFile), text);
  const std::filesystem::path bbs = sandbox.Root() / "bbs";
  const std::filesystem::path caller = std::filesystem::current_path();
  std::filesystem::current_path(bbs);
  const stats::HistoryDay day{yesterday, {41, 17, 9, 12, 30, 2, 2048, -5}};
  std::vector<stats::HistoryDay> recorded;
  {
    platform::ScopedEnv env(sandbox.Env());
    QuietStderr quiet;
    recorded = stats::RecordHistoryDay(day);
  }
  std::filesystem::current_path(caller);

  const std::string after = ReadFile(bbs / stats::kHistoryFile);
  // Every whole line stays; an unfinished last line (an append cut short)
  // is cut off when the day goes in.
  bool there = false;
  for (const stats::HistoryDay& old : parsed.days) there = there || old.date == yesterday;
  const std::string_view kept =
      !there && parsed.unfinishedAt ? text.substr(0, *parsed.unfinishedAt) : text;
  if (after.compare(0, kept.size(), kept) != 0) Finding("recording a day changed what was there");
  std::string expected(kept);
  if (!there) {
    if (kept.empty()) expected = stats::HistoryHeader() + "\n";
    expected += stats::HistoryLine(day) + "\n";
  }
  if (after != expected) Finding("recording a day wrote something else than its line");
  const stats::ParsedHistory reread = stats::ParseHistory(after);
  if (recorded != reread.days) Finding("the history returned is not the one in the file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  savedStderr = dup(2);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(savedStderr)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const stats::ParsedHistory parsed = stats::ParseHistory(text);
  CheckParsed(text, parsed);
  // The sandbox's clock: Monday December 21, 2026; the listing ends yesterday.
  const stats::CalendarDate yesterday{2026, 12, 20};
  CheckListings(parsed.days, yesterday);
  if (!parsed.days.empty()) CheckListings(parsed.days, parsed.days.back().date);
  {
    platform::ScopedEnv env(fuzzing::Sandbox::Get().Env());
    CheckPage(parsed.days, yesterday);
  }
  CheckRecording(text, parsed, yesterday);
  return 0;
}
