// The statistics page as a browser and Debian's HTML checker see it: Debian's
// chromium, headless and cut off from the network, renders the page inside a
// small test page of ours whose script reads the page's DOM (no script runs
// in the statistics page itself); tidy checks the markup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbs_fixture.h"
#include "stats/history_summary.h"
#include "stats/stats_page.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

namespace fs = std::filesystem;

const fs::path kChromium = "/usr/bin/chromium";
const fs::path kTidy = "/usr/bin/tidy";

// A remote system's name with everything that must show as text: markup, both
// quotes, an ampersand, CP437 frame characters and control bytes.
const std::string kHostileSystem = "<script>alert('x')</script> \"Q\" & \xC9\xCD\xBB \x01\x07";
const std::string kHostileShown =
    "<script>alert('x')</script> \"Q\" & \u2554\u2550\u2557 \u263A\u2022";

struct Finished {
  int exitCode = -1;
  std::string out;
};

// Runs a program with stdout to a file, in its own process group, bounded by
// `bound`; the group is killed by its id when the bound is reached and after
// the program ended (a browser leaves helper processes).
Finished RunBounded(const std::vector<std::string>& args, const fs::path& dir,
                    std::chrono::seconds bound) {
  const fs::path outPath = dir / "stdout.txt";
  std::vector<std::string> envStrings = {"PATH=/usr/bin:/bin", "HOME=" + dir.string()};
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = args;
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out, 1);
    dup2(null, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Finished finished;
  if (pid < 0) return finished;
  setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-pid, SIGKILL);
  if (done == 0) waitpid(pid, &status, 0);
  finished.exitCode = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  finished.out = testsupport::ReadHostFile(outPath);
  return finished;
}

std::vector<std::string> ChromiumArgs(const fs::path& dir) {
  return {kChromium.string(), "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
          "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
          "--disable-component-update", "--disable-sync", "--disable-crash-reporter",
          "--allow-file-access-from-files",
          // No network: every name resolves to nothing, every fetch goes to
          // a closed port on the loopback.
          "--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=127.0.0.1:9",
          "--user-data-dir=" + (dir / "profile").string()};
}

// Our test page: loads the statistics page in a frame and writes what its
// DOM holds as lines into <pre id="out">, texts percent-encoded.
constexpr const char* kReaderPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>reader</title></head><body>
<pre id="out"></pre>
<iframe id="page" src="page.html" width="412" height="800"
 onload="
  const doc = this.contentDocument, win = this.contentWindow, lines = [];
  for (const svg of doc.querySelectorAll('svg.chart'))
    for (const bar of svg.querySelectorAll('rect[data-series]'))
      lines.push(['bar', svg.id, bar.dataset.series, bar.dataset.group, bar.dataset.value].join(' '));
  for (const row of doc.querySelectorAll('#month-table tbody tr'))
    lines.push(['month'].concat([...row.cells].map(c => c.textContent)).join(' '));
  lines.push('text last-in ' + encodeURIComponent(doc.getElementById('last-in').textContent));
  lines.push('text title ' + encodeURIComponent(doc.title));
  lines.push('scripts ' + doc.querySelectorAll('script').length);
  lines.push('resources ' + win.performance.getEntriesByType('resource').length);
  lines.push('done');
  document.getElementById('out').textContent = lines.join('\n');
 "></iframe>
</body></html>
)";

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// What the dumped DOM of the reader page says, line by line.
std::vector<std::string> ReaderLines(const std::string& dom) {
  const std::size_t start = dom.find("<pre id=\"out\">");
  const std::size_t end = dom.find("</pre>");
  if (start == std::string::npos || end == std::string::npos) return {};
  std::istringstream in(dom.substr(start + 14, end - start - 14));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class StatsPageInBrowser : public BbsFixture {
 protected:
  StatsPageInBrowser() {
    // The clock stands on Monday December 21, 2026: the charts end on the
    // 20th. Two days fall before the 30-day window, one day is missing in it.
    state_.Config.BbsName = "Ostrevel <b>BBS</b>";
    state_.NodeLastCall.InName = "Marta";
    state_.NodeLastCall.InSystem = kHostileSystem;
    state_.DailyTotals.Today = {37, 12, 21, 14, 9, 3, 1843200, 965632};
    state_.History = {
        {{2026, 10, 2}, {9, 9, 9, 9, 9, 9, 900, 90}},
        {{2026, 11, 20}, {11, 2, 6, 1, 0, 0, 300, 20}},
        {{2026, 11, 21}, {40, 12, 25, 9, 7, 1, 1500, 700}},
        {{2026, 12, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{2026, 12, 19}, {58, 17, 43, 10, 9, 0, 2820, 1240}},
        {{2026, 12, 20}, {50, 19, 35, 9, 9, 1, 2900, 1600}},
    };
    dir_ = tree_ / "web";
    fs::create_directories(dir_);
    WriteStatsPage((dir_ / "page.html").string(), state_);
  }

  RunState state_;
  fs::path dir_;
};

TEST_F(StatsPageInBrowser, TidyFindsNoError) {
  if (!fs::exists(kTidy)) GTEST_SKIP() << "tidy is not installed (tools/install-deps.sh as root)";
  const Finished tidy = RunBounded({kTidy.string(), "-e", "-q", (dir_ / "page.html").string()},
                                   dir_, std::chrono::seconds(60));
  // 0: clean; 1 would be warnings, 2 errors.
  EXPECT_EQ(tidy.exitCode, 0);
}

TEST_F(StatsPageInBrowser, EveryBarHoldsItsDayAndTheNamesShowAsText) {
  if (!fs::exists(kChromium)) {
    GTEST_SKIP() << "chromium is not installed (tools/install-deps.sh as root installs it)";
  }
  testsupport::TempTree scratch;
  tree_.WriteFile("web/reader.html", kReaderPage);
  std::vector<std::string> args = ChromiumArgs(scratch.Root());
  args.push_back("--dump-dom");
  args.push_back("file://" + (dir_ / "reader.html").string());
  const Finished run = RunBounded(args, scratch.Root(), std::chrono::seconds(120));
  const std::vector<std::string> lines = ReaderLines(run.out);
  ASSERT_FALSE(lines.empty()) << "exit " << run.exitCode << "\n" << run.out;
  ASSERT_EQ(lines.back(), "done");

  // One bar per series for each recorded day of the window, each with the
  // day's value; the months chart one per month of the last twelve.
  std::multiset<std::string> expected;
  const CalendarDate last{2026, 12, 20};
  for (const DaySlot& slot : LastDays(state_.History, last, 30)) {
    if (!slot.values) continue;
    const std::string date = IsoDate(slot.date);
    const Counts& v = *slot.values;
    for (const auto& [key, counter] : std::vector<std::pair<std::string, DayCounter>>{
             {"calls_in", kCallsIn}, {"calls_out", kCallsOut}, {"bbs_calls", kBbsCalls}}) {
      expected.insert("bar chart-calls " + key + " " + date + " " + std::to_string(v[counter]));
    }
    expected.insert("bar chart-kbytes kbytes_received " + date + " " +
                    std::to_string(v[kKbytesReceived]));
    expected.insert("bar chart-kbytes kbytes_sent " + date + " " + std::to_string(v[kKbytesSent]));
  }
  for (const char* bar :
       {"bar chart-months calls_in 2026-10 9", "bar chart-months calls_out 2026-10 9",
        "bar chart-months bbs_calls 2026-10 9", "bar chart-months calls_in 2026-11 51",
        "bar chart-months calls_out 2026-11 14", "bar chart-months bbs_calls 2026-11 31",
        "bar chart-months calls_in 2026-12 108", "bar chart-months calls_out 2026-12 36",
        "bar chart-months bbs_calls 2026-12 78"}) {
    expected.insert(bar);
  }
  std::multiset<std::string> bars;
  std::vector<std::string> months;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> counts;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "bar") bars.insert(line);
    if (kind == "month") months.push_back(line);
    if (kind == "text") {
      std::string id, value;
      words >> id >> value;
      texts[id] = PercentDecoded(value);
    }
    if (kind == "scripts" || kind == "resources") words >> counts[kind];
  }
  EXPECT_EQ(bars, expected);
  EXPECT_EQ(months, (std::vector<std::string>{
                        "month 2026-10 1 9 9 9 9 9 9 900 90",
                        "month 2026-11 2 51 14 31 10 7 1 1800 720",
                        "month 2026-12 3 108 36 78 19 18 1 5720 2840",
                    }));
  EXPECT_EQ(texts["last-in"], "Marta \u2013 " + kHostileShown);
  EXPECT_EQ(texts["title"], "Ostrevel <b>BBS</b> statistics");
  EXPECT_EQ(counts["scripts"], "0");
  EXPECT_EQ(counts["resources"], "0");  // nothing fetched, so nothing failed

  // A phone-sized screenshot, kept in the build tree for a person to look at.
  const fs::path shot = fs::path(BREVLIN_BIN_DIR) / "tests/stats/stats_page_phone.png";
  fs::remove(shot);
  args = ChromiumArgs(scratch.Root());
  args.insert(args.end(),
              {"--hide-scrollbars", "--window-size=412,2000", "--screenshot=" + shot.string(),
               "file://" + (dir_ / "page.html").string()});
  RunBounded(args, scratch.Root(), std::chrono::seconds(120));
  EXPECT_EQ(testsupport::ReadHostFile(shot).substr(0, 8), "\x89PNG\r\n\x1A\n");
}

// On a desktop (1280 px) and a phone (390 px): no table is wider than its
// card, and no chart label is drawn smaller than 10 px; the page says when
// it was made.
TEST_F(StatsPageInBrowser, ThePageFitsADesktopAndAPhone) {
  if (!fs::exists(kChromium)) {
    GTEST_SKIP() << "chromium is not installed (tools/install-deps.sh as root installs it)";
  }
  for (const int width : {1280, 390}) {
    SCOPED_TRACE(width);
    testsupport::TempTree scratch;
    const std::string reader = std::string(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>fit</title></head><body>
<pre id="out"></pre>
<iframe id="page" src="page.html" width=")") +
                               std::to_string(width) + R"(" height="900"
 onload="
  const doc = this.contentDocument, lines = [];
  for (const table of doc.querySelectorAll('table')) {
    const card = table.closest('section');
    lines.push('table ' + Math.ceil(table.getBoundingClientRect().width) + ' ' + card.clientWidth);
  }
  let smallest = 1000;
  for (const text of doc.querySelectorAll('svg.chart text'))
    smallest = Math.min(smallest, parseFloat(getComputedStyle(text).fontSize) *
                        text.ownerSVGElement.getBoundingClientRect().width /
                        text.ownerSVGElement.viewBox.baseVal.width);
  lines.push('label ' + smallest.toFixed(1));
  lines.push('made ' + encodeURIComponent(doc.getElementById('made').textContent));
  lines.push('done');
  document.getElementById('out').textContent = lines.join('\n');
 "></iframe>
</body></html>
)";
    tree_.WriteFile("web/fit.html", reader);
    std::vector<std::string> args = ChromiumArgs(scratch.Root());
    args.push_back("--dump-dom");
    args.push_back("file://" + (dir_ / "fit.html").string());
    const Finished run = RunBounded(args, scratch.Root(), std::chrono::seconds(120));
    const std::vector<std::string> lines = ReaderLines(run.out);
    ASSERT_FALSE(lines.empty()) << "exit " << run.exitCode << "\n" << run.out;
    ASSERT_EQ(lines.back(), "done");
    for (const std::string& line : lines) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "table") {
        int table = 0, card = 0;
        words >> table >> card;
        EXPECT_LE(table, card) << line;
      }
      if (kind == "label") {
        double size = 0;
        words >> size;
        EXPECT_GE(size, 10.0) << line;
      }
      if (kind == "made") {
        std::string made;
        words >> made;
        EXPECT_NE(PercentDecoded(made).find(", made at "), std::string::npos) << line;
      }
    }
  }
}

}  // namespace
}  // namespace stats
