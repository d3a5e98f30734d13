#include "stats/run_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "mailer_files.h"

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

TEST_F(RunDriverTest, AFullRunShowsItsTextsWithTheirWaits) {
  EXPECT_EQ(Run(),
            "Reading LASTCALL.IM\n"
            "Creating Display Files\n"
            "Reading LASTCALL.IM\n"
            "Creating ANSI Display File\n"
            "Adding Nexus features!\n"
            "Creating ASCII Display File\n"
            "Daily report is not needed.\n");
  EXPECT_EQ(clock_.Sleeps(),
            (std::vector<std::uint32_t>{700,      // after reading LASTCALL.IM
                                        100,      // before "Creating Display Files"
                                        700,      // after reading the selected task file
                                        700,      // before the ANSI file
                                        1000,     // before the BBS program's text
                                        700,      // before the ASCII file
                                        1000,     // after it
                                        1000,     // before "Daily report is not needed."
                                        2000}));  // at the end
  EXPECT_TRUE(tree_.Exists("bbs/brevlin.ans"));
  EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt"));
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Monday December 21, 2026\r\n");
}

TEST_F(RunDriverTest, ADueReportFollowsTheBulletinsWithItsTextsAndWaits) {
  tree_.MakeDir("mail/stats");
  tree_.WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
  config_.MsgFormat = 1;
  config_.MsgBasePath = "C:\\MAIL\\STATS";
  EXPECT_EQ(Run(),
            "Reading LASTCALL.IM\n"
            "Creating Display Files\n"
            "Reading LASTCALL.IM\n"
            "Creating ANSI Display File\n"
            "Adding Nexus features!\n"
            "Creating ASCII Display File\n"
            "Creating Daily Reports\n"
            "Using A *.MSG Message Base\n"
            "Message Saved\n");
  EXPECT_EQ(clock_.Sleeps(), (std::vector<std::uint32_t>{700, 100, 700, 700, 1000, 700, 1000,
                                                         1000,  // before "Creating Daily Reports"
                                                         1000,  // after it
                                                         700,   // before "Using A ..."
                                                         1000,  // after "Message Saved"
                                                         2000}));
  EXPECT_TRUE(tree_.Exists("mail/stats/2.msg"));
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Monday December 21, 2026\r\n");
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

// FD.SYS on a drive that is not mapped cannot be looked for: the same stop,
// and on stderr the variable that maps the drive. A mapped drive without
// FD.SYS needs no such advice.
TEST_F(RunDriverTest, AnImOnADriveThatIsNotMappedNamesTheVariableToSet) {
  ScopedVariable missingRoot("BREVLIN_DRIVE_E", (tree_ / "no such directory").c_str());
  struct Case {
    const char* im;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"D:\\IM",
       "brevlin: drive D: is not mapped; set BREVLIN_DRIVE_D to the host directory of drive D:\n"},
      {"e:\\im",
       "brevlin: drive E: is not mapped; set BREVLIN_DRIVE_E to the host directory of drive E:\n"},
      {"C:\\NOIM", ""},
  };
  for (const Case& c : cases) {
    ScopedVariable im("IM", c.im);
    StatusScreen plain(StatusScreen::Output::kPlainLines, false);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGenerator(plain), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.im;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "FD.SYS Was Not Found\n"
              "You must add SET IM=[Intermail Directory] to your autoexec.bat\n")
        << c.im;
  }
}

TEST_F(RunDriverTest, AnUnsetImLooksForFdSysInTheRootOfTheCurrentDrive) {
  ScopedVariable noIm("IM", nullptr);
  SaveConfig(kConfigName, config_);
  StatusScreen plain(StatusScreen::Output::kPlainLines, false);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunGenerator(plain), 0);
  // The current directory C:\BBS is on drive C:, whose root holds no FD.SYS.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "FD.SYS Was Not Found\n"
            "You must add SET IM=[Intermail Directory] to your autoexec.bat\n");

  tree_.WriteFile("FD.SYS", FdSysBytes("C:\\IM\\"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunGenerator(plain), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().substr(0, 20), "Reading LASTCALL.IM\n");
}

}  // namespace
}  // namespace stats
