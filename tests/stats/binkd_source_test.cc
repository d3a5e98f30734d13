/*
 * Checks the log reader against made-up binkd logs, with 21 December 2026 as today. A run reads
 * the log and saves its state to a file in the current directory, and the next run starts from
 * that file, so tests that loop over several cases delete it before each one. For partial reads
 * and rotations the expected result is the same text read in one go, in a separate directory where
 * no saved state lies. The last tests turn to the state text itself, to sessions that never
 * finish, and to the configuration reader.
 */
#include "stats/binkd_source.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "stats/binkd_config.h"

namespace stats {
namespace {

// A log over the test day and the day before: calls both ways on PIDs that
// interleave and are reused, files, requests, failed sessions and
// connections, and a session still open at the end.
std::string DayLog(int sessions) {
  std::string log;
  // With 40 sessions, 0 to 19 fall on 20 December and 20 to 39 on the 21st. The hour is 10 plus i
  // % 10, so it starts again at 10 after ten sessions and times within a day do not always rise.
  for (int i = 0; i < sessions; ++i) {
    const std::string day = i < sessions / 2 ? "20 Dec" : "21 Dec";
    const std::string time = " 1" + std::to_string(i % 10) + ":00:0";
    // Incoming sessions use PIDs 100 to 106 and outgoing calls 200 to 204, so sessions 0 and 7
    // share PID 100. The done line of session 0 comes first, which is what tells the two apart.
    const std::string a = "[" + std::to_string(100 + i % 7) + "] ";
    const std::string b = "[" + std::to_string(200 + i % 5) + "] ";
    const std::string addr = "2:5020/" + std::to_string(i) + "@fidonet";
    log += "+ " + day + time + "0 " + a + "incoming session with h" + std::to_string(i) +
           " [192.0.2.1]\n";
    log += "+ " + day + time + "0 " + b + "call to 2:5020/9@fidonet\n";
    log += "- " + day + time + "1 " + a + "SYS System " + std::to_string(i) + "\n";
    // Sessions 3, 7, 11 and so on never connect on the outgoing side: the call line is followed by
    // a failure, with no session, file or done line.
    if (i % 4 == 3) {
      log += "? " + day + time + "1 " + b + "connection to 2:5020/9@fidonet failed\n";
    } else {
      log += "+ " + day + time + "1 " + b + "outgoing session with 127.0.0.1:24554\n";
      log += "- " + day + time + "1 " + b + "ZYZ Sysop " + std::to_string(i) + "\n";
      log += "+ " + day + time + "2 " + b + "sent: /out/" + std::to_string(i) + ".pkt (" +
             std::to_string(100 + i) + ", 10.00 CPS, 2:5020/9@fidonet)\n";
      log += "+ " + day + time + "3 " + b + "done (to 2:5020/9@fidonet, " +
             (i % 3 == 0 ? "failed" : "OK") + ", S/R: 1/0 (1/0 bytes))\n";
    }
    // This line is stamped second 2 but follows the outgoing done line of second 3, so lines of
    // different PIDs are also slightly out of time order.
    log += "+ " + day + time + "2 " + a + "rcvd: " + (i % 5 == 0 ? "FILES.REQ" : "a.pkt") + " (" +
           std::to_string(1000 * i) + ", 10.00 CPS, " + addr + ")\n";
    // The last incoming session gets no done line and must stay in the open sessions. With 40
    // sessions that is i = 39, on PID 104.
    if (i + 1 < sessions) {
      log += "+ " + day + time + "3 " + a + "done (from " + addr + ", OK, S/R: 0/1 (0/1 bytes))\n";
    }
  }
  return log;
}

// Dates a file at noon on the test day, as binkd leaves its log.
void DateAtNoon(const std::filesystem::path& file) {
  std::tm noon = {};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 11;
  noon.tm_mday = 21;
  noon.tm_hour = 12;
  // Lets mktime work out whether summer time applies, so that the result is noon local time in the
  // zone the test runs in.
  noon.tm_isdst = -1;
  const std::time_t when = std::mktime(&noon);
  // Sets both access and modification time. The log lines carry no year, and without this the file
  // would bear the real date of the test run.
  const utimbuf times{when, when};
  ASSERT_EQ(::utime(file.c_str(), &times), 0) << file;
}

class BinkdSource : public BbsFixture {
 protected:
  BinkdSource() { tree_.MakeDir("log"); }

  std::string Log() const { return (tree_ / "log/binkd.log").string(); }
  void Date(const std::string& relative) const { DateAtNoon(tree_ / relative); }
  void Write(const std::string& relative, const std::string& bytes) const {
    tree_.WriteFile(relative, bytes);
    Date(relative);
  }
  void Append(const std::string& relative, const std::string& bytes) const {
    tree_.AppendFile(relative, bytes);
    // Appending moves the modification time to the real clock, so the file is dated again after
    // each change.
    Date(relative);
  }
  void Gzip(const std::string& relative) const {
    const std::string path = (tree_ / relative).string();
    // gzip replaces the file with one ending in .gz; -f overwrites an older one and -n leaves name
    // and time out of the header. The path stands in single quotes for the shell, so it must not
    // contain one itself.
    ASSERT_EQ(std::system(("gzip -n -f '" + path + "'").c_str()), 0);
    Date(relative + ".gz");
  }
  // A run: what is new in the log, saved for the next.
  BinkdReading Run() const {
    BinkdReading reading = ReadBinkdLog(Log(), {2026, 12, 21});
    // Without this save the next run would start afresh, and the tests that expect a later run to
    // read just the new lines would fail.
    SaveBinkdState(reading, {2026, 12, 21});
    return reading;
  }
  // The whole text read at once, in a directory of its own.
  static BinkdLogState AtOnce(const std::string& text) {
    testsupport::TempTree other;
    // Declared after the tree, so it is destroyed first and the directory is left before the tree
    // goes. The change of directory keeps the state file of the fixture's runs out of this
    // reading, and nothing is saved here.
    testsupport::ScopedCurrentDir here(other.Root());
    other.WriteFile("binkd.log", text);
    DateAtNoon(other / "binkd.log");
    return ReadBinkdLog((other / "binkd.log").string(), {2026, 12, 21}).state;
  }
  // Compares the results that must not depend on how the reading was split into runs. The checks
  // do not stop at the first difference, so one failure shows every field that differs.
  static void ExpectSameCounts(const BinkdLogState& got, const BinkdLogState& want,
                               const std::string& what) {
    EXPECT_EQ(got.days, want.days) << what;
    EXPECT_EQ(got.lastIn, want.lastIn) << what;
    EXPECT_EQ(got.lastOut, want.lastOut) << what;
    EXPECT_EQ(got.open, want.open) << what;
    EXPECT_EQ(got.year, want.year) << what;
  }
};

TEST_F(BinkdSource, ALaterRunReadsOnlyTheNewLinesAndCountsEachOnce) {
  const std::string log = DayLog(40);
  const BinkdLogState whole = AtOnce(log);
  ASSERT_EQ(whole.days.size(), 2u);
  // The cuts in order: an empty log, two arbitrary places, a line complete but for its newline,
  // and a place inside the last line.
  ASSERT_EQ(whole.year, 2026);
  // Runs that stop anywhere: between lines, inside a line, inside a session.
  for (const std::size_t cut : {std::size_t{0}, log.size() / 3, log.size() / 2 + 7,
                                log.find('\n', log.size() / 2), log.size() - 5}) {
    std::filesystem::remove(tree_ / "brevlin-binkd.dat");
    Write("log/binkd.log", log.substr(0, cut));
    const BinkdReading first = Run();
    Append("log/binkd.log", log.substr(cut));
    const BinkdReading second = Run();
    EXPECT_TRUE(second.warnings.empty()) << cut;
    ExpectSameCounts(second.state, whole, "cut at " + std::to_string(cut));
    const auto lines = std::count(log.begin(), log.end(), '\n');
    // The sum must equal the number of newlines, so a line cut in two is counted by one of the two
    // runs and not by both.
    EXPECT_EQ(first.linesRead + second.linesRead, lines) << cut;
    // Nothing new: nothing read, nothing changed.
    const BinkdReading third = Run();
    EXPECT_EQ(third.linesRead, 0) << cut;
    ExpectSameCounts(third.state, whole, "again after " + std::to_string(cut));
  }
}

TEST_F(BinkdSource, ARotationBetweenTwoRunsLosesNoLineAndCountsNoneTwice) {
  const std::string log = DayLog(30);
  // The text falls into three parts at line ends: up to here the first run reads it, from here to
  // the next mark it is appended but still unread when the log is rotated, and the rest goes to
  // the new log.
  const std::size_t read = log.find('\n', log.size() / 3) + 1;     // the first run's part
  const std::size_t rotated = log.find('\n', log.size() / 2) + 1;  // where the log was rotated
  const BinkdLogState whole = AtOnce(log);
  struct Rotation {
    const char* what;
    std::function<void()> rotate;
  };
  const std::vector<Rotation> rotations = {
      {"renamed to binkd.log.1 (the same file)",
       [this] { std::filesystem::rename(tree_ / "log/binkd.log", tree_ / "log/binkd.log.1"); }},
      {"renamed and compressed to binkd.log.1.gz",
       [this] {
         std::filesystem::rename(tree_ / "log/binkd.log", tree_ / "log/binkd.log.1");
         Gzip("log/binkd.log.1");
       }},
      {"copied to binkd.log.1 and truncated (copytruncate)",
       [this] {
         // The copy is a new file, while the emptied log remains the same file on disk. The unread
         // part therefore lies in a file the first run never opened.
         std::filesystem::copy_file(tree_ / "log/binkd.log", tree_ / "log/binkd.log.1");
         std::filesystem::resize_file(tree_ / "log/binkd.log", 0);
       }},
  };
  for (const Rotation& r : rotations) {
    std::filesystem::remove_all(tree_ / "log");
    std::filesystem::remove(tree_ / "brevlin-binkd.dat");
    Write("log/binkd.log", log.substr(0, read));
    Run();
    Append("log/binkd.log", log.substr(read, rotated - read));
    r.rotate();
    Append("log/binkd.log", log.substr(rotated));
    const BinkdReading second = Run();
    EXPECT_TRUE(second.warnings.empty()) << r.what;
    ExpectSameCounts(second.state, whole, r.what);
    // Two files: the old log for its unread part, and the new one.
    EXPECT_EQ(second.filesRead.size(), 2u) << r.what;
    // And the run after it reads on in the new log alone.
    const std::string more = "+ 21 Dec 23:00:00 [999] incoming session with z [192.0.2.9]\n";
    Append("log/binkd.log", more);
    const BinkdReading third = Run();
    EXPECT_EQ(third.linesRead, 1) << r.what;
    // The added session has no done line, so the open sessions must now hold PID 999 besides the
    // one DayLog left open.
    ExpectSameCounts(third.state, AtOnce(log + more), r.what);
  }
}

TEST_F(BinkdSource, ARotatedPartThatIsGoneIsSaid) {
  const std::string log = DayLog(10);
  Write("log/binkd.log", log);
  Run();
  // Unlike a rotation, this leaves no copy of the old log to be found under another name.
  std::filesystem::remove(tree_ / "log/binkd.log");
  Write("log/binkd.log", "+ 21 Dec 23:00:00 [999] incoming session with z [192.0.2.9]\n");
  const BinkdReading next = Run();
  ASSERT_EQ(next.warnings.size(), 1u);
  EXPECT_NE(next.warnings[0].find("was rotated or cut"), std::string::npos);
  EXPECT_EQ(next.linesRead, 1);
  // The earlier counts are kept although the old log is gone: five incoming sessions on 21
  // December from DayLog(10), and the new line makes six.
  EXPECT_EQ(next.state.days.at({2026, 12, 21}).callsIn,
            AtOnce(log).days.at({2026, 12, 21}).callsIn + 1);
}

TEST_F(BinkdSource, AFirstRunReadsTheRotatedFileWhenTheDayBeforeMayStartThere) {
  const std::string older =
      "+ 19 Dec 10:00:00 [1] incoming session with a [192.0.2.1]\n"
      "+ 20 Dec 10:00:00 [2] incoming session with b [192.0.2.1]\n";
  const std::string newer = "+ 21 Dec 10:00:00 [3] incoming session with c [192.0.2.1]\n";
  struct Case {
    const char* what;
    std::string log;
    bool packed;
    std::int64_t callsTheDayBefore;
  };
  // The expected count is 1 throughout. In the first three cases it comes from the rotated file,
  // whose call of 19 December must not be added; in the last it comes from the log itself.
  for (const Case& c : {Case{"the log starts today", newer, false, 1},
                        Case{"the log starts today, the rotated one is packed", newer, true, 1},
                        Case{"the log is empty (just rotated)", "", false, 1},
                        Case{"the log starts before the day before", older + newer, false, 1}}) {
    std::filesystem::remove_all(tree_ / "log");
    std::filesystem::remove(tree_ / "brevlin-binkd.dat");
    Write("log/binkd.log", c.log);
    // The rotated file, which a log that starts earlier keeps out of the run.
    Write("log/binkd.log.1", c.log.starts_with("+ 19") ? "+ 20 Dec 09:00:00 [9] incoming session "
                                                         "with old [192.0.2.1]\n"
                                                       : older);
    if (c.packed) Gzip("log/binkd.log.1");
    const BinkdReading reading = Run();
    const LastCallRecord totals = BinkdDailyTotals(reading.state, {2026, 12, 21});
    EXPECT_EQ(totals.PreviousDay.CallsIn, c.callsTheDayBefore) << c.what;
    EXPECT_EQ(totals.Today.CallsIn, c.log.empty() ? 0 : 1) << c.what;
  }
}

TEST_F(BinkdSource, TheStateFileKeepsEveryByteOfTheRemotesTexts) {
  BinkdLogState state;
  state.year = 2026;
  state.month = 12;
  state.yearKnown = true;
  // The sixth number does not fit in 32 bits, so the round trip also shows that large byte counts
  // are not cut short.
  state.days[{2026, 12, 20}] = {1, 2, 3, 4, 5, 6'000'000'000, 7, 8};
  state.lastIn = BinkdRemote{"Caf\x82 100% \xB3", "", "line\nbreak and\ttab", "1:2/3@fidonet"};
  BinkdSession open;
  open.started = {2026, 12, 21};
  open.outgoing = true;
  open.hasSysop = true;
  // A literal %20 must come back as these three characters and not as a blank.
  open.remote.sysop = "J\xC3\xBCrgen %20";
  state.open[4242] = open;
  const BinkdReadPoint point{"/var/log/binkd/binkd.log", 2049, 131, 5000, 4990, "a tail\n"};
  const std::string text = BinkdStateText(state, point);
  BinkdLogState back;
  BinkdReadPoint pointBack;
  ASSERT_TRUE(ParseBinkdState(text, back, pointBack)) << text;
  EXPECT_EQ(back, state);
  EXPECT_EQ(pointBack, point);
  // A file not written whole, or of another kind, is no state: the log is
  // read from its start instead.
  for (const std::string& broken :
       {text.substr(0, text.size() - 4), std::string("brevlin-binkd 2\nend\n"),
        text.substr(0, text.find("day")) + "day 1 2\nend\n"}) {
    EXPECT_FALSE(ParseBinkdState(broken, back, pointBack)) << broken;
  }
}

TEST_F(BinkdSource, ASessionKilledWithoutItsDoneLineIsForgottenInTime) {
  Write("log/binkd.log",
        "+ 19 Dec 10:00:00 [1] incoming session with a [192.0.2.1]\n"
        "+ 20 Dec 23:59:00 [2] incoming session with b [192.0.2.1]\n");
  Run();
  BinkdLogState saved;
  BinkdReadPoint point;
  // Looks at the saved file, as that is what the next run starts from. The session of 19 December,
  // two days back, is gone; the one from yesterday stays, since it may still end after midnight.
  ASSERT_TRUE(ParseBinkdState(tree_.ReadFile("brevlin-binkd.dat"), saved, point));
  ASSERT_EQ(saved.open.size(), 1u);
  EXPECT_EQ(saved.open.begin()->first, 2u);
  EXPECT_EQ(saved.open.begin()->second.started, (CalendarDate{2026, 12, 20}));
  // A late done of the session still open gives the last call.
  Append("log/binkd.log",
         "+ 21 Dec 00:00:30 [2] done (from 1:2/3@fidonet, OK, S/R: 0/0 (0/0 "
         "bytes))\n");
  // The done line supplies the address. The three texts stay empty because the remote sent none.
  EXPECT_EQ(Run().state.lastIn, (BinkdRemote{"", "", "", "1:2/3@fidonet"}));
}

TEST_F(BinkdSource, ConfigurationFollowsIncludesAndTakesTheFirstAddress) {
  tree_.WriteFile("etc/binkd.conf",
                  "# comment\n"
                  "address 2:5020/1.5@fidonet 2:5020/1@fidonet\n"
                  "sysname \"Node With Blanks\"\n"
                  "  sysop   Ann Alpha  \n"
                  "include sub/more.conf\n");
  tree_.WriteFile("etc/sub/more.conf", "location Ostrevel # after blanks\nlog binkd.log\n");
  BinkdConfig config;
  // A result that tests false means success; a failure carries the operation, file and code
  // checked further down.
  ASSERT_FALSE(ReadBinkdConfig((tree_ / "etc/binkd.conf").string(), config));
  EXPECT_EQ(config.systemName, "Node With Blanks");
  EXPECT_EQ(config.sysop, "Ann Alpha");
  EXPECT_EQ(config.location, "Ostrevel");
  // A relative log path is taken from the directory of the file that names it, here etc/sub, and
  // not from that of the main file.
  EXPECT_EQ(config.logFile, (tree_ / "etc/sub/").string() + "binkd.log");
  ASSERT_TRUE(config.mainAddress);
  EXPECT_EQ(*config.mainAddress, (core::FidoAddress{2, 5020, 1, 5}));

  // A file that includes itself, and an include that is not there.
  tree_.WriteFile("etc/sub/more.conf", "include more.conf\n");
  auto failure = ReadBinkdConfig((tree_ / "etc/binkd.conf").string(), config);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->operation, "including");
  tree_.WriteFile("etc/sub/more.conf", "include missing.conf\n");
  failure = ReadBinkdConfig((tree_ / "etc/binkd.conf").string(), config);
  ASSERT_TRUE(failure);
  // 2 is ENOENT on Linux, no such file.
  EXPECT_EQ(failure->code, 2);
  EXPECT_EQ(failure->file, (tree_ / "etc/sub/").string() + "missing.conf");
}

}  // namespace
}  // namespace stats
