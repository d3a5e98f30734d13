// The built generator on a real terminal: run inside tmux, 80 x 25, then the
// shell it ends in says whether the terminal is back in cooked mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailer_files.h"
#include "stats/config_record.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace stats {
namespace {

using testsupport::At;
using testsupport::ShellQuoted;
using testsupport::TempTree;
using testsupport::TmuxSession;

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not there";
    tree_.MakeDir("bbs");
  }

  // The generator in the BBS directory with IM set to `im`; then a marker
  // with its exit code and the line-editing and echo modes the shell finds.
  std::string Command(const std::string& im) const {
    return "cd " + ShellQuoted((tree_ / "bbs").string()) + " && env IM=" + ShellQuoted(im) +
           " BREVLIN_DRIVE_C=" + ShellQuoted(tree_.Root().string()) + " BREVLIN_NOWAIT=1 " +
           ShellQuoted(testsupport::ProgramPath("brevlin").string()) +
           "; echo \"brevlin ended $? with $(stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon "
           "-e echo -e -echo | tr '\\n' ' ')\"; sleep 60";
  }

  // A mailer with one task file, and a configuration without a report.
  void WriteBbs(const ConfigRecord& config) const {
    tree_.WriteFile("im/FD.SYS", testing_files::FdSysBytes("C:\\IM\\"));
    tree_.WriteFile("im/LASTCALL.IM", testing_files::TaskFileBytes({}));
    const auto bytes = EncodeConfigRecord(config);
    tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
  }

  static ConfigRecord BulletinsOnly() {
    ConfigRecord config = GeneratorDefaults();
    config.SendMessage = 0;
    return config;
  }

  TempTree tree_;
};

// FD.SYS on a drive that is not mapped: the stop's screen stands, the cursor
// stays hidden, the line naming the variable follows the hint, and the shell
// has its terminal back.
TEST_F(TerminalRun, TheFdSysStopLeavesItsScreenStandingWithTheCursorHidden) {
  TmuxSession tmux(tree_, Command("M:\\IM"));
  ASSERT_TRUE(tmux.WaitFor("brevlin ended"));
  const std::vector<std::u32string> rows = tmux.Rows();
  EXPECT_EQ(At(rows[1], 1, 3), U"┌──");
  EXPECT_EQ(At(rows[1], 73, 1), U"┐");
  EXPECT_EQ(At(rows[7], 3, 21), U"Version Number - 3.00");
  EXPECT_EQ(At(rows[13], 29, 17), U"[ Status Report ]");
  EXPECT_EQ(At(rows[15], 8, 1), U"│");
  EXPECT_EQ(At(rows[15], 11, 20), U"FD.SYS Was Not Found");
  EXPECT_EQ(At(rows[20], 3, 1), U"■");
  EXPECT_EQ(At(rows[20], 5, 62), U"You must add SET IM=[Intermail Directory] to your autoexec.bat");
  const std::u32string advice = U"brevlin: drive M: is not mapped; set BREVLIN_DRIVE_M";
  EXPECT_EQ(At(rows[21], 1, advice.size()), advice);
  const std::u32string ended = U"brevlin ended 0 with icanon echo";
  EXPECT_EQ(At(rows[23], 1, ended.size()), ended);  // the advice took two rows
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "0\n");
}

TEST_F(TerminalRun, TheEndOfARunClearsTheScreenAndShowsTheCursor) {
  ConfigRecord config = BulletinsOnly();
  config.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
  config.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
  WriteBbs(config);
  TmuxSession tmux(tree_, Command("C:\\IM"));
  ASSERT_TRUE(tmux.WaitFor("brevlin ended"));
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("brevlin ended 0 with icanon echo"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Status Report"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Version Number"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1\n");
  EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt"));
}

// The generator's own default bulletin names drive H:, which is not mapped:
// the runtime error and the variable to set stand below the status box, and
// the terminal is given back with the cursor shown.
TEST_F(TerminalRun, ARuntimeErrorIsReadableBelowTheStatusScreen) {
  WriteBbs(BulletinsOnly());
  TmuxSession tmux(tree_, Command("C:\\IM"));
  ASSERT_TRUE(tmux.WaitFor("brevlin ended"));
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("Creating ANSI Display File"), std::string::npos) << screen;
  EXPECT_NE(screen.find("brevlin: runtime error 15 (invalid drive) creating H:\\NEXUS\\GRAPHICS"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("brevlin: drive H: is not mapped; set BREVLIN_DRIVE_H"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("brevlin ended 15 with icanon echo"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1\n");
}

}  // namespace
}  // namespace stats
