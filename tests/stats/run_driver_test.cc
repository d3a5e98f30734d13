#include "stats/run_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "mailer_files.h"
#include "stats/exit_codes.h"
#include "support/runtime_failure.h"

namespace stats {
namespace {

using testsupport::ScopedVariable;
using namespace testing_files;

// A whole run in-process, in a BBS tree on drive C:, with the waits on and the
// clock stopped on Monday December 21, 2026.
class RunDriverTest : public BbsFixture {
 protected:
  RunDriverTest() : BbsFixture("bbs"), im_("IM", "C:\\IM") {
    tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\IM\\"));
    tree_.WriteFile("im/LASTCALL.IM", TaskFileBytes({}));
    config_ = GeneratorDefaults();
    config_.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
    config_.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
  }

  std::string Run() {
    SaveConfig(kConfigName, config_);
    StatusScreen plain(StatusScreen::Output::kPlainLines, true);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunGenerator(plain), 0);
    return ::testing::internal::GetCapturedStdout();
  }

  ScopedVariable im_;
  ConfigRecord config_;
};

// The first run of all, and the first run of a new day, which posts the
// report of the remembered day into the *.MSG area C:\MAIL\STATS.
TEST_F(RunDriverTest, AFullRunShowsItsTextsWithTheirWaits) {
  tree_.MakeDir("mail/stats");
  config_.MsgFormat = MessageFormat::kMsgDir;
  config_.MsgBasePath = "C:\\MAIL\\STATS";
  const std::string bulletins =
      "Reading LASTCALL.IM\n"
      "Creating Display Files\n"
      "Reading LASTCALL.IM\n"
      "Creating ANSI Display File\n"
      "Adding Nexus features!\n"
      "Creating ASCII Display File\n";
  const std::vector<std::uint32_t> bulletinWaits = {
      700,   // after reading LASTCALL.IM
      100,   // before "Creating Display Files"
      700,   // after reading the selected task file
      700,   // before the ANSI file
      1000,  // before the BBS program's text
      700,   // before the ASCII file
      1000,  // after it
  };
  struct Case {
    const char* name;
    const char* remembered;  // brevlin.dat; null: none yet
    std::string report;
    std::vector<std::uint32_t> reportWaits;
    bool posted;
  };
  const std::vector<Case> cases = {
      {"first run", nullptr, "Daily report is not needed.\n", {1000}, false},
      {"a new day",
       "Sunday December 20, 2026\r\n",
       "Creating Daily Reports\nUsing A *.MSG Message Base\nMessage Saved\n",
       {1000,   // before "Creating Daily Reports"
        1000,   // after it
        700,    // before "Using A *.MSG Message Base"
        1000},  // after "Message Saved"
       true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(tree_ / "bbs/brevlin.dat");
    if (c.remembered) tree_.WriteFile("bbs/brevlin.dat", c.remembered);
    const std::size_t sleepsBefore = clock_.Sleeps().size();
    EXPECT_EQ(Run(), bulletins + c.report) << c.name;
    std::vector<std::uint32_t> waits = bulletinWaits;
    waits.insert(waits.end(), c.reportWaits.begin(), c.reportWaits.end());
    waits.push_back(2000);  // at the end
    const std::vector<std::uint32_t>& sleeps = clock_.Sleeps();
    EXPECT_EQ(
        std::vector<std::uint32_t>(sleeps.begin() + static_cast<long>(sleepsBefore), sleeps.end()),
        waits)
        << c.name;
    EXPECT_TRUE(tree_.Exists("bbs/brevlin.ans")) << c.name;
    EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt")) << c.name;
    EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Monday December 21, 2026\r\n") << c.name;
    EXPECT_EQ(tree_.Exists("mail/stats/2.msg"), c.posted) << c.name;
  }
}

TEST_F(RunDriverTest, SpitfireCodesAreAnnouncedAfterAShorterWait) {
  config_.BbsType = 8;
  config_.SendMessage = 0;
  config_.AsciiFileName = "";
  EXPECT_EQ(Run(),
            "Reading LASTCALL.IM\nCreating Display Files\nReading LASTCALL.IM\n"
            "Creating ANSI Display File\nAdding Spitfire features!\n");
  EXPECT_EQ(clock_.Sleeps(), (std::vector<std::uint32_t>{700, 100, 700, 700, 700, 2000}));
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.txt"));
}

TEST_F(RunDriverTest, OnlyTheValueOneTurnsFileCreationAndTheReportOn) {
  config_.CreateFiles = 2;
  config_.SendMessage = 2;
  EXPECT_EQ(Run(), "Reading LASTCALL.IM\nReading LASTCALL.IM\n");
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.ans"));
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.dat"));
}

TEST_F(RunDriverTest, FileCreationWithoutFileNamesWritesNothing) {
  config_.SendMessage = 0;
  config_.AnsiFileName = "";
  config_.AsciiFileName = "";
  EXPECT_EQ(Run(), "Reading LASTCALL.IM\nCreating Display Files\nReading LASTCALL.IM\n");
  EXPECT_EQ(clock_.Sleeps(), (std::vector<std::uint32_t>{700, 100, 700, 2000}));
}

// Without FD.SYS the run stops with exit code 2, and stderr names where
// FD.SYS was looked for; FD.SYS on a drive that is not mapped cannot even be
// looked for, and the variable that maps the drive is named too.
TEST_F(RunDriverTest, WithoutFdSysTheRunStopsAndSaysWhereItLooked) {
  ScopedVariable missingRoot("BREVLIN_DRIVE_E", (tree_ / "no such directory").c_str());
  tree_.MakeDir("empty");
  const std::string host = tree_.Root().string();
  struct Case {
    const char* im;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"D:\\IM",
       "brevlin: no FD.SYS at D:\\IM\\FD.SYS; set IM to the InterMail directory\n"
       "brevlin: drive D: is not mapped; set BREVLIN_DRIVE_D to the host directory of drive D:\n"},
      {"e:\\im",
       "brevlin: no FD.SYS at e:\\im\\FD.SYS; set IM to the InterMail directory\n"
       "brevlin: drive E: is not mapped; set BREVLIN_DRIVE_E to the host directory of drive E:\n"},
      {"C:\\NOIM", "brevlin: no FD.SYS at C:\\NOIM\\FD.SYS; set IM to the InterMail directory\n"},
      {"C:\\EMPTY\\", "brevlin: no FD.SYS at C:\\EMPTY\\FD.SYS (" + host +
                          "/empty/fd.sys on this host); set IM to the InterMail directory\n"},
      // The current directory C:\BBS is on drive C:, whose root holds no FD.SYS.
      {nullptr, "brevlin: no FD.SYS at \\FD.SYS (" + host +
                    "/fd.sys on this host); IM is not set: set it to the InterMail directory\n"},
  };
  for (const Case& c : cases) {
    ScopedVariable im("IM", c.im);
    StatusScreen plain(StatusScreen::Output::kPlainLines, false);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGenerator(plain), kExitFdSysMissing);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.err;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "FD.SYS Was Not Found\n"
              "You must add SET IM=[Intermail Directory] to your autoexec.bat\n")
        << c.err;
  }
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.ans"));
}

TEST_F(RunDriverTest, AnUnsetImFindsFdSysInTheRootOfTheCurrentDrive) {
  ScopedVariable noIm("IM", nullptr);
  SaveConfig(kConfigName, config_);
  tree_.WriteFile("FD.SYS", FdSysBytes("C:\\IM\\"));
  StatusScreen plain(StatusScreen::Output::kPlainLines, false);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunGenerator(plain), kExitOk);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().substr(0, 20), "Reading LASTCALL.IM\n");
}

// Task files that cannot be reached are not counted as zero: no bulletin and
// no report is made from them. A system directory on a mapped drive that
// merely lacks the task files is read as before.
using RunDriverFailureTest = RunDriverTest;

TEST_F(RunDriverFailureTest, ASystemDirectoryOnADriveThatIsNotMappedEndsTheRun) {
  ScopedVariable missingRoot("BREVLIN_DRIVE_E", (tree_ / "no such directory").c_str());
  config_.SendMessage = 1;
  tree_.WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
  struct Case {
    const char* systemPath;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"D:\\MAILER\\",
       "brevlin: runtime error 15 \\(invalid drive\\) reading the task files in D:\\\\MAILER\\\\\n"
       "brevlin: drive D: is not mapped; set BREVLIN_DRIVE_D"},
      {"  e:\\im\\ ",
       "brevlin: runtime error 15 \\(invalid drive\\) reading the task files in e:\\\\im\\\\\n"
       "brevlin: drive E: is not mapped; set BREVLIN_DRIVE_E"},
  };
  for (const Case& c : cases) {
    tree_.WriteFile("im/FD.SYS", FdSysBytes(c.systemPath));
    SaveConfig(kConfigName, config_);
    StatusScreen plain(StatusScreen::Output::kPlainLines, false);
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure([&] { RunGenerator(plain); }, 15, c.err))
        << c.systemPath;
  }
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.ans"));
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.txt"));
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Sunday December 20, 2026\r\n");

  config_.SendMessage = 0;
  tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\NOWHERE\\"));
  EXPECT_EQ(Run().substr(0, 23), "Creating Display Files\n");
  EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt"));
}

// The report was due and not posted: the run goes to its end and exits 75.
TEST_F(RunDriverTest, AReportNotPostedEndsTheRunWithItsOwnCode) {
  config_.MsgFormat = MessageFormat{0};
  tree_.WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
  SaveConfig(kConfigName, config_);
  StatusScreen plain(StatusScreen::Output::kPlainLines, false);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunGenerator(plain), kExitReportNotPosted);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "brevlin: daily report not posted: BREVLIN.CFG chooses no message base. Run brevset "
            "to choose the message base.\n");
  EXPECT_TRUE(::testing::internal::GetCapturedStdout().ends_with(
      "Creating Daily Reports\nUnable to open\n"));
  EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt"));
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Sunday December 20, 2026\r\n");
}

}  // namespace
}  // namespace stats
