// The history of every day: what runs on several days leave in
// brevlin-history.csv, how damaged lines are met, and what the history adds
// up to (the listing of --history and the report's week line).
#include "stats/day_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "mailer_files.h"
#include "stats/history_listing.h"
#include "stats/history_summary.h"
#include "stats/run_driver.h"
#include "support/child_processes.h"
#include "support/runtime_failure.h"

namespace stats {
namespace {

using testsupport::ScopedVariable;
using namespace testing_files;

const std::string kHeader =
    "date,calls_in,calls_out,bbs_calls,files_received,files_sent,files_requested,"
    "kbytes_received,kbytes_sent\n";

platform::LocalDateTime On(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                           std::uint16_t hour = 9) {
  platform::LocalDateTime now = TestDay(hour);
  now.year = year;
  now.month = month;
  now.day = day;
  return now;
}

HistoryDay Day(int year, int month, int day, Counts values) { return {{year, month, day}, values}; }

class HistoryTest : public BbsFixture {
 protected:
  HistoryTest() : BbsFixture("bbs"), im_("IM", "C:\\IM") {
    tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\IM\\"));
    config_ = GeneratorDefaults();
    config_.CreateFiles = 0;
    config_.SendMessage = 0;
  }

  // One run of the generator on the clock's day, with the mailer's previous
  // day holding `previous`.
  void RunOn(const platform::LocalDateTime& now, const Counters& previous,
             const RunOptions& options = {}) {
    clock_.SetNow(now);
    tree_.WriteFile("im/LASTCALL.IM", TaskFileBytes({"", "", "", "", {}, previous}));
    SaveConfig(kConfigName, config_);
    StatusScreen plain(StatusScreen::Output::kPlainLines, false);
    // Given back also when the run ends with a runtime failure.
    struct CapturedStdout {
      CapturedStdout() { ::testing::internal::CaptureStdout(); }
      ~CapturedStdout() { ::testing::internal::GetCapturedStdout(); }
    } captured;
    EXPECT_EQ(RunGenerator(plain, options), 0);
  }

  ScopedVariable im_;
  ConfigRecord config_;
};

// Each day's first run records the mailer's previous day under yesterday's
// date, whether a report is due, not due or switched off; later runs of the
// same day, and a day already there, add nothing.
TEST_F(HistoryTest, RunsOnSeveralDaysRecordEachPreviousDayOnce) {
  struct Step {
    platform::LocalDateTime now;
    std::uint8_t sendMessage;
    Counters previous;
  };
  const std::vector<Step> steps = {
      {On(2026, 12, 21), 1, {41, 15, 24, 11, 13, 2, 2202009, 1187840}},  // first run of all
      {On(2026, 12, 21, 23), 1, {99, 99, 99, 99, 99, 99, 0, 0}},         // same day again
      {On(2026, 12, 22), 0, {7, 3, 5, 1, 0, 0, 1023, 2048}},             // no report made
      {On(2027, 1, 1), 1, {65535, 0, 1, 2, 3, 4, -2048, 2147483647}},    // a new year, a gap
      {On(2027, 1, 1, 20), 0, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Step& step : steps) {
    config_.SendMessage = step.sendMessage;
    config_.MsgFormat = MessageFormat::kMsgDir;
    config_.MsgBasePath = "C:\\MAIL\\STATS";
    tree_.MakeDir("mail/stats");
    RunOn(step.now, step.previous);
  }
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin-history.csv"),
            kHeader +
                "2026-12-20,41,15,24,11,13,2,2150,1160\n"
                "2026-12-21,7,3,5,1,0,0,0,2\n"
                "2026-12-31,65535,0,1,2,3,4,-2,2097151\n");
}

// The mailer's counters on a drive that is not mapped, or in a directory
// that is not there, were never read: no day is recorded from them.
TEST_F(HistoryTest, AnUnreachableSystemDirectoryRecordsNothing) {
  // An unmapped drive ends the run with its error before anything is recorded.
  tree_.WriteFile("im/FD.SYS", FdSysBytes("D:\\MAILER\\"));
  EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
      [&] {
        RunOn(On(2026, 12, 21), {5, 5, 5, 5, 5, 5, 5, 5});
      },
      15, "reading the task files"));
  EXPECT_FALSE(tree_.Exists("bbs/brevlin-history.csv"));
  // A missing directory on a mapped drive reads as no task files: the run
  // goes on, but a day of figures it never saw is not recorded.
  tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\NOWHERE\\"));
  RunOn(On(2026, 12, 21), {5, 5, 5, 5, 5, 5, 5, 5});
  EXPECT_FALSE(tree_.Exists("bbs/brevlin-history.csv"));
}

// A sysop's editor, a cut-off write or a spreadsheet leave lines that are
// not a day: each is skipped with its line number, the rest is kept.
TEST_F(HistoryTest, DamagedLinesAreSkippedWithAWarningAndTheRestKept) {
  const std::string text = kHeader +
                           "2026-12-18,1,2,3,4,5,6,7,8\r\n"  // saved with CR LF
                           "\n"
                           "2026-12-19,1,2,3\n"                 // cut short
                           "2026-02-30,1,2,3,4,5,6,7,8\n"       // no such date
                           "19.12.2026,1,2,3,4,5,6,7,8\n"       // not ISO 8601
                           "2026-12-19, 70000,2,3,4,5,6,7,8\n"  // more than 16 bits
                           "2026-12-19,1,2,3,4,5,6,7,x8\n"
                           " 2026-12-17 , 9,9,9,9,9,9,9,9 \n"  // blanks around fields
                           "2026-12-18,0,0,0,0,0,0,0,0\n"      // the day twice
                           + kHeader + "2026-12-20,1,1,1";     // no line end yet
  const ParsedHistory parsed = ParseHistory(text);
  EXPECT_EQ(parsed.days, (std::vector<HistoryDay>{Day(2026, 12, 17, {9, 9, 9, 9, 9, 9, 9, 9}),
                                                  Day(2026, 12, 18, {1, 2, 3, 4, 5, 6, 7, 8})}));
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{
                                 "line 4: not a date and 8 counters",
                                 "line 5: '2026-02-30' is not a date (YYYY-MM-DD)",
                                 "line 6: '19.12.2026' is not a date (YYYY-MM-DD)",
                                 "line 7: calls_in '70000' is not a number it can hold",
                                 "line 8: kbytes_sent 'x8' is not a number it can hold",
                                 "line 10: 2026-12-18 is there already",
                                 "line 12: an unfinished line (no line end) is dropped, and its "
                                 "day is recorded again",
                             }));

  // Recording keeps every whole line and cuts the unfinished one off; the
  // skipped lines are named on stderr.
  tree_.WriteFile("bbs/brevlin-history.csv", text);
  ::testing::internal::CaptureStderr();
  const std::vector<HistoryDay> days = RecordHistoryDay(Day(2026, 12, 21, {}));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(days.size(), 3u);
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin-history.csv"),
            text.substr(0, text.size() - 16) + "2026-12-21,0,0,0,0,0,0,0,0\n");
  EXPECT_NE(err.find("brevlin: brevlin-history.csv line 5: '2026-02-30' is not a date "
                     "(YYYY-MM-DD); the line is skipped (mend or delete it)\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 7);
}

// A disk that filled while a line was appended leaves part of it; when the
// cut falls inside the last field it reads as a day ("...,24,2" for
// "...,24,26"). It is no day: the next run that records the day cuts it off
// and writes the line whole.
TEST_F(HistoryTest, ALineCutShortIsNeverADayAndIsWrittenAgainWhole) {
  const std::string whole = "2026-12-20,1,2,3,4,5,6,24,26\n";
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    tree_.WriteFile("bbs/brevlin-history.csv", kHeader + whole.substr(0, cut));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(ParseHistory(kHeader + whole.substr(0, cut)).days.empty()) << cut;
    RecordHistoryDay(Day(2026, 12, 20, {1, 2, 3, 4, 5, 6, 24, 26}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tree_.ReadFile("bbs/brevlin-history.csv"), kHeader + whole) << cut;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// Several runs at once (two configurations started by the same cron line)
// record a day once: the check and the addition are one step under the lock.
TEST_F(HistoryTest, RunsAtOnceRecordTheDayOnce) {
  testsupport::ChildProcesses children;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(children.Start([i] {
      // The host's own sleep between lock attempts: the fixture's fake clock
      // would spend every attempt at once while a brother holds the lock.
      platform::ScopedEnv host(platform::HostEnv());
      RecordHistoryDay(Day(2026, 12, 20, {i, 0, 0, 0, 0, 0, 0, 0}));
      return 0;
    }));
  }
  EXPECT_TRUE(children.AllEndWell());
  const std::string text = tree_.ReadFile("bbs/brevlin-history.csv");
  ASSERT_EQ(text.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// The week line of the report counts the seven days up to yesterday, and is
// there only when asked for.
TEST_F(HistoryTest, TheReportAddsTheWeekLineOnlyWithTheSwitch) {
  tree_.MakeDir("mail/stats");
  config_.SendMessage = 1;
  config_.MsgFormat = MessageFormat::kMsgDir;
  config_.MsgBasePath = "C:\\MAIL\\STATS";
  std::string history = kHeader;
  history += "2026-12-13,100,100,0,0,0,0,0,0\n";  // eight days back: not counted
  for (int day = 14; day <= 19; ++day)
    history += "2026-12-" + std::to_string(day) + ",10,3,0,0,0,0,0,0\n";
  for (const bool weekLine : {false, true}) {
    tree_.WriteFile("bbs/brevlin-history.csv", history);
    tree_.WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
    std::filesystem::remove(tree_ / "mail/stats/2.msg");
    RunOptions options;
    options.weekLine = weekLine;
    RunOn(On(2026, 12, 21), {5, 2, 0, 0, 0, 0, 0, 0}, options);
    const std::string message = tree_.ReadFile("mail/stats/2.msg");
    // All seven days are recorded (the 20th by this run).
    const std::string line = "\r Last 7 days: 65 calls in, 20 calls out\r";
    EXPECT_EQ(message.find(line) != std::string::npos, weekLine) << message;
    EXPECT_EQ(message.find("Last 7 days") != std::string::npos, weekLine);
  }
}

// A week with days missing says how many it counts; one with none, nothing.
TEST(WeekLineTest, SaysHowManyOfTheSevenDaysAreRecorded) {
  const std::vector<HistoryDay> days = {
      Day(2026, 12, 10, {100, 100, 0, 0, 0, 0, 0, 0}),  // before the week
      Day(2026, 12, 15, {10, 3, 0, 0, 0, 0, 0, 0}),
      Day(2026, 12, 17, {10, 3, 0, 0, 0, 0, 0, 0}),
      Day(2026, 12, 20, {1, 1, 0, 0, 0, 0, 0, 0}),
  };
  EXPECT_EQ(WeekLine(days, {2026, 12, 20}), " Last 7 days (3 recorded): 21 calls in, 7 calls out");
  EXPECT_EQ(WeekLine(days, {2026, 12, 9}), "");
  EXPECT_EQ(WeekLine({}, {2026, 12, 20}), "");
}

// Days and months are two listings, each one table, as CSV tools take them.
TEST(HistoryListing, CsvAndJsonHoldTheDaysOrTheLastTwelveMonths) {
  const std::vector<HistoryDay> days = {
      Day(2025, 11, 30, {1, 1, 1, 1, 1, 1, 1, 1}),  // thirteen months back: no month line
      Day(2026, 10, 1, {5, 4, 3, 2, 1, 0, 100, 50}),
      Day(2026, 12, 19, {1, 2, 3, 4, 5, 6, 7, 8}),
      Day(2026, 12, 20, {10, 20, 30, 40, 50, 60, 70, 80}),
  };
  const CalendarDate last{2026, 12, 20};
  EXPECT_EQ(HistoryListing(days, last, ListingFormat::kCsv, ListingTable::kDays),
            kHeader +
                "2025-11-30,1,1,1,1,1,1,1,1\n"
                "2026-10-01,5,4,3,2,1,0,100,50\n"
                "2026-12-19,1,2,3,4,5,6,7,8\n"
                "2026-12-20,10,20,30,40,50,60,70,80\n");
  EXPECT_EQ(HistoryListing(days, last, ListingFormat::kCsv, ListingTable::kMonths),
            "month,days,calls_in,calls_out,bbs_calls,files_received,files_sent,"
            "files_requested,kbytes_received,kbytes_sent\n"
            "2026-10,1,5,4,3,2,1,0,100,50\n"
            "2026-12,2,11,22,33,44,55,66,77,88\n");
  EXPECT_EQ(HistoryListing({days[1]}, last, ListingFormat::kJson, ListingTable::kDays),
            "{\"date\":\"2026-10-01\",\"calls_in\":5,\"calls_out\":4,\"bbs_calls\":3,"
            "\"files_received\":2,\"files_sent\":1,\"files_requested\":0,"
            "\"kbytes_received\":100,\"kbytes_sent\":50}\n");
  EXPECT_EQ(HistoryListing({days[1]}, last, ListingFormat::kJson, ListingTable::kMonths),
            "{\"month\":\"2026-10\",\"days\":1,\"calls_in\":5,\"calls_out\":4,\"bbs_calls\":3,"
            "\"files_received\":2,\"files_sent\":1,\"files_requested\":0,"
            "\"kbytes_received\":100,\"kbytes_sent\":50}\n");
}

TEST(HistoryDates, IsoDatesAndDayArithmetic) {
  struct Case {
    CalendarDate date;
    int add;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{2026, 12, 31}, 1, "2027-01-01"},
      {{2028, 3, 1}, -1, "2028-02-29"},
      {{2100, 3, 1}, -1, "2100-02-28"},
      {{2026, 1, 1}, -30, "2025-12-02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsoDate(AddDays(c.date, c.add)), c.expected);
    EXPECT_EQ(ParseIsoDate(c.expected), AddDays(c.date, c.add)) << c.expected;
  }
  for (const char* bad :
       {"2026-13-01", "2026-00-10", "2027-02-29", "2026-1-01", "+026-01-01", "2026-01-01x", ""}) {
    EXPECT_EQ(ParseIsoDate(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace stats
