// brevlin as root from cron on a BBS whose directories other users share:
// a link another user planted where a base file, a bulletin, brevlin.dat or
// the history belongs is not followed, so the file it points at stays as it
// was, and a FIFO in a base's place makes the run fail, not hang. The
// sysop's own links keep working.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mailer_files.h"
#include "msgbase/message_area.h"
#include "stats/config_record.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramResult;
using testsupport::TempTree;
using namespace testing_files;

// The user who plants links: not root, not the owner of any directory here.
constexpr uid_t kOtherUser = 65534;

class SharedDirectories : public ::testing::Test {
 protected:
  // A BBS in bbs/ whose report into the base mail/stats (of `format`) is due.
  void MakeBbs(MessageFormat format) {
    tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\IM\\"));
    tree_.WriteFile("im/LASTCALL.IM", TaskFileBytes({"Ann", "Ann's Place", "", "", {}, {}}));
    ConfigRecord config = GeneratorDefaults();
    config.MsgFormat = format;
    config.MsgBasePath = "C:\\MAIL\\STATS";
    config.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
    config.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
    const auto bytes = EncodeConfigRecord(config);
    tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
    tree_.WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
    tree_.MakeDir("mail");
    if (format == MessageFormat::kMsgDir) {
      tree_.MakeDir("mail/stats");
      return;
    }
    std::unique_ptr<msgbase::MessageArea> area;
    const char letter = format == MessageFormat::kJam ? 'J' : 'S';
    ASSERT_TRUE(msgbase::CreateAreaObject(area, letter + (tree_ / "mail/stats").string()));
    ASSERT_EQ(area->CreateArea(0, 0), 0);
    msgbase::DestroyAreaObject(area);
  }

  // A link at `at` (relative to the tree) to the victim, owned by `owner`.
  void PlantLink(const std::string& at, uid_t owner) {
    fs::remove(tree_ / at);
    fs::create_symlink(victim_, tree_ / at);
    ASSERT_EQ(::lchown((tree_ / at).c_str(), owner, owner), 0);
  }

  ProgramResult RunBrevlin(const std::vector<std::string>& args = {}) {
    return testsupport::RunProgram("brevlin", args, tree_ / "bbs",
                                   {{"IM", "C:\\IM"},
                                    {"BREVLIN_DRIVE_C", tree_.Root().string()},
                                    {"BREVLIN_STATE_DIR", (tree_ / "state").string()}});
  }

  TempTree tree_;
  TempTree elsewhere_;
  const fs::path victim_ = elsewhere_.Root() / "victim";
  const std::string victimBytes_ = "a file root may write, which no run must touch\n";
};

TEST_F(SharedDirectories, ALinkAnotherUserPlantedIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
  struct Case {
    const char* what;
    MessageFormat format;
    const char* planted;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"Squish index", MessageFormat::kSquish, "mail/stats.sqi", 75},
      {"JAM index", MessageFormat::kJam, "mail/stats.jdx", 75},
      {"JAM text", MessageFormat::kJam, "mail/stats.jdt", 75},
      {"brevlin.dat", MessageFormat::kMsgDir, "bbs/brevlin.dat", 5},
      {"ANSI bulletin", MessageFormat::kMsgDir, "bbs/brevlin.ans", 5},
      {"history", MessageFormat::kMsgDir, "bbs/brevlin-history.csv", 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree_ / "mail");
    fs::remove_all(tree_ / "bbs");
    MakeBbs(c.format);
    elsewhere_.WriteFile("victim", victimBytes_);
    PlantLink(c.planted, kOtherUser);
    const ProgramResult r = RunBrevlin();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find("is a link another user (uid 65534) made; it is not followed"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(testsupport::ReadHostFile(victim_), victimBytes_);
    EXPECT_TRUE(fs::is_symlink(tree_ / c.planted)) << "the link is left for the sysop to see";
  }
}

// Links the sysop made (root, or the owner of the directory) are followed:
// a base kept elsewhere, a BREVLIN.CFG shared by two configurations.
TEST_F(SharedDirectories, TheSysopsOwnLinksAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another owner needs root";
  MakeBbs(MessageFormat::kMsgDir);
  fs::rename(tree_ / "bbs/BREVLIN.CFG", elsewhere_.Root() / "shared.cfg");
  fs::create_symlink(elsewhere_.Root() / "shared.cfg", tree_ / "bbs/BREVLIN.CFG");
  ASSERT_EQ(::chown((tree_ / "bbs").c_str(), 1000, 1000), 0);  // the BBS user's directory
  ASSERT_EQ(::lchown((tree_ / "bbs/BREVLIN.CFG").c_str(), 1000, 1000), 0);
  const ProgramResult r = RunBrevlin();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(tree_.Exists("mail/stats/2.msg"));
}

// A FIFO where the JAM text file belongs: the area does not open, the run
// says so and ends; it neither hangs nor says "Message Saved".
TEST_F(SharedDirectories, AFifoInABasesPlaceFailsTheRunWithoutHanging) {
  MakeBbs(MessageFormat::kJam);
  fs::remove(tree_ / "mail/stats.jdt");
  ASSERT_EQ(::mkfifo((tree_ / "mail/stats.jdt").c_str(), 0666), 0);
  const ProgramResult r = RunBrevlin();
  EXPECT_EQ(r.exitCode, 75) << r.err;
  EXPECT_EQ(r.out.find("Message Saved"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("JC:\\MAIL\\STATS"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace stats
