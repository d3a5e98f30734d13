#include "stats/daily_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_fixture.h"

namespace stats {
namespace {

// Runs in a temporary current directory on drive C:, on December 21, 2026,
// with a *.MSG area configured that does not exist.
class DailyReportTest : public BbsFixture {
 protected:
  DailyReportTest() {
    state_.Config = GeneratorDefaults();
    state_.Config.MsgFormat = MessageFormat::kMsgDir;
    state_.Config.MsgBasePath = "C:\\NOAREA";
  }

  std::string Run() {
    StatusScreen plain(StatusScreen::Output::kPlainLines, true);
    ::testing::internal::CaptureStdout();
    RunDailyReport(state_, plain);
    return ::testing::internal::GetCapturedStdout();
  }

  RunState state_;
};

TEST_F(DailyReportTest, FirstRunRemembersTodayAndPostsNothing) {
  EXPECT_EQ(Run(), "Daily report is not needed.\n");
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n");
  EXPECT_EQ(clock_.Sleeps(), std::vector<std::uint32_t>{1000});
}

TEST_F(DailyReportTest, TheSameDayAgainDoesNothingAtAll) {
  for (const std::string& content : {kTestDayText + "\r\n", kTestDayText, kTestDayText + "\x1A",
                                     kTestDayText + "\nanything after the first line"}) {
    tree_.WriteFile("BREVLIN.DAT", content);
    EXPECT_EQ(Run(), "") << content;
    EXPECT_EQ(tree_.ReadFile("BREVLIN.DAT"), content);
  }
  EXPECT_TRUE(clock_.Sleeps().empty());
}

TEST_F(DailyReportTest, AnyOtherDateTextMakesAReportAndRemembersToday) {
  for (const std::string& content :
       {std::string("Sunday December 20, 2026\r\n"), std::string("Friday December 4, 2026\r\n"),
        std::string("monday december 21, 2026\r\n"), kTestDayText + " \r\n", std::string()}) {
    tree_.WriteFile("brevlin.dat", content);
    EXPECT_EQ(Run(),
              "Creating Daily Reports\n"
              "Using A *.MSG Message Base\n"
              "Unable to open FC:\\NOAREA\n")
        << content;
    // Recorded although the report could not be posted: it is not tried again today.
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n") << content;
  }
  EXPECT_EQ(std::vector<std::uint32_t>(clock_.Sleeps().begin(), clock_.Sleeps().begin() + 4),
            (std::vector<std::uint32_t>{1000, 1000, 700, 1000}));
}

// The clock at 23:59:58 of the test day; the waits pass its time, and after
// 3 seconds of them it is Tuesday.
class MidnightClockEnv : public testsupport::ForwardingEnv {
 public:
  using ForwardingEnv::ForwardingEnv;
  platform::LocalDateTime Now() override {
    if (slept_ < 3000) return TestDay(23, 59, 58);
    platform::LocalDateTime tuesday = TestDay(0, 0, 1);
    tuesday.day = 22;
    tuesday.weekday = 2;
    return tuesday;
  }
  void SleepMs(std::uint32_t milliseconds) override { slept_ += milliseconds; }

 private:
  std::uint32_t slept_ = 0;
};

// Its waits (1000, 1000, 700 and 1000 ms) carry the report past midnight.
TEST_F(DailyReportTest, AReportAcrossMidnightRemembersTheDayItEndsOn) {
  tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  MidnightClockEnv midnight(clock_);
  platform::ScopedEnv scoped(midnight);
  EXPECT_EQ(Run(),
            "Creating Daily Reports\nUsing A *.MSG Message Base\nUnable to open FC:\\NOAREA\n");
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Tuesday December 22, 2026\r\n");
}

TEST_F(DailyReportTest, OnlyTheFirst255CharactersOfTheLineAreTheDate) {
  tree_.WriteFile("brevlin.dat", std::string(300, 'x') + "\r\n");
  EXPECT_EQ(ReadStoredDate(), std::string(255, 'x'));
}

using DailyReportDeathTest = DailyReportTest;

TEST_F(DailyReportDeathTest, AStateFileThatCannotBeReadEndsTheRun) {
  tree_.MakeDir("brevlin.dat/inside");  // a directory in its place
  EXPECT_EXIT(Run(), ::testing::ExitedWithCode(5), "opening brevlin.dat");
}

// The first run writes the file, a new day's run rewrites it after the report.
TEST_F(DailyReportDeathTest, AStateFileThatCannotBeWrittenEndsTheRun) {
  for (const char* remembered :
       {static_cast<const char*>(nullptr), "Sunday December 20, 2026\r\n"}) {
    if (remembered) tree_.WriteFile("brevlin.dat", remembered);
    testsupport::FaultInjectingEnv faulty(clock_);
    faulty.FailNth(testsupport::Op::Write, 1, platform::dos::kDiskWrite);
    platform::ScopedEnv scoped(faulty);
    EXPECT_EXIT(Run(), ::testing::ExitedWithCode(101),
                "runtime error 101 \\(disk write error\\) writing brevlin.dat");
  }
}

}  // namespace
}  // namespace stats
