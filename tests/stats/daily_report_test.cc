#include "stats/daily_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "support/power_cut_env.h"
#include "support/runtime_failure.h"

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

  // What the status line showed; `done` is what RunDailyReport returned and
  // `err_` what it said on stderr.
  std::string Run() {
    StatusScreen plain(StatusScreen::Output::kPlainLines, true);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    done_ = RunDailyReport(state_, plain);
    err_ = ::testing::internal::GetCapturedStderr();
    return ::testing::internal::GetCapturedStdout();
  }

  // For a run that ends the process: the death test captures its stderr.
  void RunToTheEnd() {
    StatusScreen plain(StatusScreen::Output::kPlainLines, true);
    RunDailyReport(state_, plain);
  }

  // A run in a forked child under an Env of type ChildEnv, made in the child
  // from `args` (an Env that ends the process ends only the child); the
  // child's wait status, or -1 where it could not be started or waited for.
  template <typename ChildEnv, typename... Args>
  int RunInChild(Args&&... args) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      ChildEnv env(args...);
      platform::ScopedEnv scoped(env);
      ::testing::internal::CaptureStdout();
      RunToTheEnd();
      ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
  }

  RunState state_;
  bool done_ = false;
  std::string err_;
};

TEST_F(DailyReportTest, FirstRunRemembersTodayAndPostsNothing) {
  EXPECT_EQ(Run(), "Daily report is not needed.\n");
  EXPECT_TRUE(done_);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n");
  EXPECT_EQ(clock_.Sleeps(), std::vector<std::uint32_t>{1000});
}

TEST_F(DailyReportTest, TheSameDayAgainDoesNothingAtAll) {
  for (const std::string& content : {kTestDayText + "\r\n", kTestDayText, kTestDayText + "\x1A",
                                     kTestDayText + "\nanything after the first line"}) {
    tree_.WriteFile("BREVLIN.DAT", content);
    EXPECT_EQ(Run(), "") << content;
    EXPECT_TRUE(done_);
    EXPECT_EQ(tree_.ReadFile("BREVLIN.DAT"), content);
  }
  EXPECT_TRUE(clock_.Sleeps().empty());
}

TEST_F(DailyReportTest, AnyOtherDateTextMakesAReportAndRemembersTodayOnceItIsSaved) {
  for (const std::string& content :
       {std::string("Sunday December 20, 2026\r\n"), std::string("Friday December 4, 2026\r\n"),
        std::string("monday december 21, 2026\r\n"), kTestDayText + " \r\n", std::string()}) {
    tree_.MakeDir("noarea");
    tree_.WriteFile("brevlin.dat", content);
    EXPECT_EQ(Run(),
              "Creating Daily Reports\n"
              "Using A *.MSG Message Base\n"
              "Message Saved\n")
        << content;
    EXPECT_TRUE(done_);
    EXPECT_EQ(err_, "");
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n") << content;
    std::filesystem::remove_all(tree_ / "noarea");
  }
  EXPECT_EQ(std::vector<std::uint32_t>(clock_.Sleeps().begin(), clock_.Sleeps().begin() + 4),
            (std::vector<std::uint32_t>{1000, 1000, 700, 1000}));
}

// The status line shows what it always showed; the remembered day stays, so
// that the next run (cron's) posts the report, and stderr says why it was not.
TEST_F(DailyReportTest, AReportThatIsNotPostedLeavesTheDayToTheNextRun) {
  struct Case {
    std::uint8_t format;
    std::string status, err;
  };
  const std::vector<Case> cases = {
      {1, "Using A *.MSG Message Base\nUnable to open FC:\\NOAREA\n",
       "brevlin: daily report not posted: FC:\\NOAREA: error 500 ("},
      {0, "Unable to open\n",
       "brevlin: daily report not posted: BREVLIN.CFG chooses no message base. Run brevset to "
       "choose the message base.\n"},
  };
  for (const Case& c : cases) {
    state_.Config.MsgFormat = MessageFormat{c.format};
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
    EXPECT_EQ(Run(), "Creating Daily Reports\n" + c.status);
    EXPECT_FALSE(done_);
    EXPECT_EQ(err_.substr(0, c.err.size()), c.err);
    EXPECT_TRUE(err_.ends_with("\n")) << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;  // one line
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Sunday December 20, 2026\r\n");
  }
}

// A path longer than the store takes would be cut, and the report land in
// the directory the cut names: it is refused, naming the area.
TEST_F(DailyReportTest, AnAreaPathTooLongForTheStoreIsRefused) {
  const std::string cut(108, 'A');  // what the *.MSG store would keep of the path
  tree_.MakeDir(cut);
  state_.Config.MsgBasePath = "C:\\" + cut + "\\MORE";
  tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  Run();
  EXPECT_FALSE(done_);
  EXPECT_NE(err_.find(": the path is 116 characters long, and the store takes at most 110; "
                      "correct the message base path in brevset\n"),
            std::string::npos)
      << err_;
  EXPECT_TRUE(std::filesystem::is_empty(tree_ / cut));
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Sunday December 20, 2026\r\n");
}

// Records the syncs and the replacing renames of a run, in order.
class SyncOrderEnv : public testsupport::ForwardingEnv {
 public:
  using ForwardingEnv::ForwardingEnv;
  platform::DosError SyncFile(platform::FileHandle handle) override {
    steps.push_back("sync a file");
    return ForwardingEnv::SyncFile(handle);
  }
  platform::DosError SyncDirectory(std::string_view path) override {
    steps.push_back("sync its directory");
    return ForwardingEnv::SyncDirectory(path);
  }
  platform::DosError RenameReplacing(std::string_view from, std::string_view to) override {
    steps.push_back("replace " + std::filesystem::path(std::string(to)).filename().string());
    return ForwardingEnv::RenameReplacing(from, to);
  }
  std::vector<std::string> steps;
};

// What must survive a power cut is on the disk before what depends on it:
// the record of the report about to be saved, then the report (its file and
// its name), and only then the new day, each replaced file synced before its
// rename and its directory after.
TEST_F(DailyReportTest, TheReportIsOnTheDiskBeforeItsDayIsRecorded) {
  tree_.MakeDir("noarea");
  tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  SyncOrderEnv order(clock_);
  {
    platform::ScopedEnv scoped(order);
    Run();
  }
  ASSERT_TRUE(done_) << err_;
  EXPECT_EQ(order.steps, (std::vector<std::string>{
                             "sync a file",  // the MSGID serial handed out
                             "sync a file", "replace brevlin.pnd", "sync its directory",  // intent
                             "sync a file", "sync a file",  // the report, and its directory
                             "sync a file", "replace brevlin.dat", "sync its directory"}));
}

// Ends the process before its n-th call to the host, as a kill at that
// moment would (nothing of that call or after it happens).
class KillingEnv : public testsupport::ForwardingEnv {
 public:
  KillingEnv(platform::Env& inner, int killAt) : ForwardingEnv(inner), killAt_(killAt) {}
  int Calls() const { return calls_; }

 protected:
  platform::DosError Intercept(testsupport::Op) override {
    if (++calls_ == killAt_) ::_exit(9);
    return 0;
  }

 private:
  int killAt_;
  int calls_ = 0;
};

// A run killed before any one of its calls to the host, then the next run
// (cron's ten minutes later), then one more: the day has one report, never
// two, and brevlin.dat holds the day, never an empty line.
TEST_F(DailyReportTest, AKillAtAnyStepLeavesOneReportAndTheDay) {
  const auto reports = [this] {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree_ / "noarea")) {
      found +=
          testsupport::ReadHostFile(entry.path()).find(" Report For Date") != std::string::npos;
    }
    return found;
  };
  const auto fresh = [this] {
    std::filesystem::remove_all(tree_ / "noarea");
    std::filesystem::remove(tree_ / "brevlin.pnd");
    tree_.MakeDir("noarea");
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  };
  fresh();
  int calls = 0;
  {
    KillingEnv counting(clock_, 0);
    platform::ScopedEnv scoped(counting);
    Run();
    calls = counting.Calls();
  }
  ASSERT_TRUE(done_);
  ASSERT_GT(calls, 10);
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("killed before call " + std::to_string(k));
    fresh();
    const int status = RunInChild<KillingEnv>(clock_, k);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status));  // 9 where killed; a later k may find the run done

    EXPECT_LE(reports(), 1);
    for (int again = 0; again < 2; ++again) {
      Run();
      EXPECT_TRUE(done_) << err_;
      EXPECT_EQ(reports(), 1) << "run " << again << " after the kill";
      EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n");
    }
  }
}

// The power goes at any one call of a posting run: whatever was not synced
// is gone. Afterwards the earlier message is as it was, brevlin.dat holds a
// day (never an empty line), there is at most one report, and the next run
// leaves exactly one report and the day recorded.
TEST_F(DailyReportTest, APowerCutAtAnyStepLosesNothingAndPostsOnce) {
  class CutAt : public testsupport::PowerCutEnv {
   public:
    CutAt(platform::Env& inner, std::vector<std::filesystem::path> dirs, int at)
        : PowerCutEnv(inner, std::move(dirs)), at_(at) {}
    int calls = 0;

   protected:
    platform::DosError Intercept(testsupport::Op) override {
      if (++calls == at_) {
        CutPower();
        ::_exit(9);
      }
      return 0;
    }

   private:
    int at_;
  };
  const std::string old = std::string(190, '\0') + "an earlier message\r" + std::string(1, '\0');
  const auto fresh = [&] {
    std::filesystem::remove_all(tree_ / "noarea");
    std::filesystem::remove(tree_ / "brevlin.pnd");
    tree_.MakeDir("noarea");
    tree_.WriteFile("noarea/2.msg", old);
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  };
  const auto reports = [this] {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tree_ / "noarea")) {
      found += testsupport::ReadHostFile(entry.path()).find("Report For Date") != std::string::npos;
    }
    return found;
  };
  const std::vector<std::filesystem::path> dirs = {tree_.Root(), tree_ / "noarea",
                                                   stateTree_.Root()};
  fresh();
  int calls = 0;
  {
    CutAt counting(clock_, dirs, 0);
    platform::ScopedEnv scoped(counting);
    Run();
    calls = counting.calls;
  }
  ASSERT_TRUE(done_) << err_;
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("power cut at call " + std::to_string(k));
    fresh();
    ASSERT_NE(RunInChild<CutAt>(clock_, dirs, k), -1);
    EXPECT_EQ(tree_.ReadFile("noarea/2.msg"), old);
    EXPECT_LE(reports(), 1);
    const std::string day = tree_.ReadFile("brevlin.dat");
    EXPECT_TRUE(day == "Sunday December 20, 2026\r\n" || day == kTestDayText + "\r\n") << day;
    Run();
    EXPECT_TRUE(done_) << err_;
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n");
    EXPECT_EQ(tree_.ReadFile("noarea/2.msg"), old);
  }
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

// Its waits (1000, 1000, 700 and 1000 ms) carry the report past midnight:
// the day recorded is the one the run started on, whose report it posted;
// Tuesday's report is still to come.
TEST_F(DailyReportTest, AReportAcrossMidnightRemembersTheDayItStartedOn) {
  tree_.MakeDir("noarea");
  tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
  MidnightClockEnv midnight(clock_);
  platform::ScopedEnv scoped(midnight);
  state_.RunDay = Today();
  EXPECT_EQ(Run(), "Creating Daily Reports\nUsing A *.MSG Message Base\nMessage Saved\n");
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Monday December 21, 2026\r\n");
}

// Days without a run: the report speaks of the day its counters belong to
// (the mailer's previous day), not of the day brevlin.dat remembered.
TEST_F(DailyReportTest, ALateReportIsForTheDayBeforeTheRun) {
  for (const char* remembered : {"Saturday December 19, 2026", "Sunday December 20, 2026", ""}) {
    tree_.MakeDir("noarea");
    tree_.WriteFile("brevlin.dat", std::string(remembered) + "\r\n");
    Run();
    ASSERT_TRUE(done_) << err_;
    EXPECT_NE(tree_.ReadFile("noarea/2.msg")
                  .find(" Report For Date              - Sunday "
                        "December 20, 2026\r"),
              std::string::npos)
        << remembered;
    std::filesystem::remove_all(tree_ / "noarea");
  }
}

// A run stopped after its report was saved and before the day was recorded
// left its intent beside brevlin.dat: the next run finds the report by its
// MSGID and records the day without posting again; an intent whose report
// is not in the area is dropped and the report posted.
TEST_F(DailyReportTest, AReportSavedByAStoppedRunIsNotPostedAgain) {
  struct Case {
    const char* what;
    bool saved;  // the stopped run's report is in the area
  };
  for (const Case c : {Case{"saved", true}, Case{"not saved", false}}) {
    SCOPED_TRACE(c.what);
    tree_.MakeDir("noarea");
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
    Run();
    ASSERT_TRUE(done_) << err_;
    const std::string report = tree_.ReadFile("noarea/2.msg");
    const std::size_t msgid = report.find("\x01MSGID: ") + 8;
    const std::string value = report.substr(msgid, report.find('\r', msgid) - msgid);
    if (!c.saved) std::filesystem::remove(tree_ / "noarea/2.msg");
    tree_.WriteFile("brevlin.dat", "Sunday December 20, 2026\r\n");
    tree_.WriteFile("brevlin.pnd", kTestDayText + "\r\n" + value + "\r\nFC:\\NOAREA\r\n");

    Run();
    EXPECT_TRUE(done_) << err_;
    EXPECT_EQ(tree_.ReadFile("brevlin.dat"), kTestDayText + "\r\n");
    EXPECT_FALSE(tree_.Exists("brevlin.pnd"));
    EXPECT_TRUE(tree_.Exists("noarea/2.msg"));
    EXPECT_FALSE(tree_.Exists("noarea/3.msg")) << "one report for the day";
    if (c.saved) {
      EXPECT_NE(err_.find("its day is recorded now"), std::string::npos) << err_;
    }
    std::filesystem::remove_all(tree_ / "noarea");
  }
}

TEST_F(DailyReportTest, OnlyTheFirst255CharactersOfTheLineAreTheDate) {
  tree_.WriteFile("brevlin.dat", std::string(300, 'x') + "\r\n");
  EXPECT_EQ(ReadStoredDate(), std::string(255, 'x'));
}

using DailyReportFailureTest = DailyReportTest;

TEST_F(DailyReportFailureTest, AStateFileThatCannotBeReadEndsTheRun) {
  tree_.MakeDir("brevlin.dat/inside");  // a directory in its place
  EXPECT_TRUE(
      testsupport::EndsWithRuntimeFailure([&] { RunToTheEnd(); }, 5, "opening brevlin.dat"));
}

// The first run writes the file, a new day's run rewrites it after the report:
// its write is the last of the run.
TEST_F(DailyReportFailureTest, AStateFileThatCannotBeWrittenEndsTheRun) {
  tree_.MakeDir("noarea");
  for (const char* remembered :
       {static_cast<const char*>(nullptr), "Sunday December 20, 2026\r\n"}) {
    int writes = 1;
    if (remembered) {
      testsupport::FaultInjectingEnv counting(clock_);
      tree_.WriteFile("brevlin.dat", remembered);
      {
        platform::ScopedEnv scoped(counting);
        Run();
      }
      ASSERT_TRUE(done_);
      writes = counting.Calls(testsupport::Op::Write);
      tree_.WriteFile("brevlin.dat", remembered);
    }
    testsupport::FaultInjectingEnv faulty(clock_);
    faulty.FailNth(testsupport::Op::Write, writes, platform::dos::kDiskWrite);
    platform::ScopedEnv scoped(faulty);
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
        [&] { RunToTheEnd(); }, 101,
        "runtime error 101 \\(disk write error\\) writing brevlin.dat"));
  }
}

}  // namespace
}  // namespace stats
