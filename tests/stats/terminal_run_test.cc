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
  std::string Command(const std::string& im, const std::string& options = "") const {
    return "cd " + ShellQuoted((tree_ / "bbs").string()) + " && env IM=" + ShellQuoted(im) +
           " BREVLIN_DRIVE_C=" + ShellQuoted(tree_.Root().string()) +
           " BREVLIN_STATE_DIR=" + ShellQuoted((tree_ / "state").string()) + " BREVLIN_NOWAIT=1 " +
           ShellQuoted(testsupport::ProgramPath("brevlin").string()) + " " + options +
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

// FD.SYS on a drive that is not mapped: the stop's screen stands, the lines
// saying where FD.SYS was looked for and which variable maps the drive follow
// the hint, and the shell has its terminal back with the cursor shown.
TEST_F(TerminalRun, TheFdSysStopLeavesItsScreenStandingAndGivesTheCursorBack) {
  TmuxSession tmux(tree_, Command("M:\\IM"));
  ASSERT_TRUE(tmux.WaitFor("brevlin ended"));
  const std::vector<std::u32string> rows = tmux.Rows();
  // The shell's last line may have scrolled the screen up: find the status
  // line, which stands on the screen's row 16, and take the rows from there.
  int status = 0;
  while (status < static_cast<int>(rows.size()) &&
         At(rows[static_cast<std::size_t>(status)], 11, 20) != U"FD.SYS Was Not Found") {
    ++status;
  }
  ASSERT_GE(status, 14);  // row 2 still visible
  ASSERT_LE(status + 9, static_cast<int>(rows.size()));
  const auto row = [&](int screenRow) {
    return rows[static_cast<std::size_t>(status - 16 + screenRow)];
  };
  EXPECT_EQ(At(row(2), 1, 3), U"┌──");
  EXPECT_EQ(At(row(8), 3, 21), U"Version Number - 3.00");
  EXPECT_EQ(At(row(14), 29, 17), U"[ Status Report ]");
  EXPECT_EQ(At(row(21), 3, 1), U"■");
  EXPECT_EQ(At(row(21), 5, 62), U"You must add SET IM=[Intermail Directory] to your autoexec.bat");
  const std::u32string looked = U"brevlin: no FD.SYS at M:\\IM\\FD.SYS; set IM";
  EXPECT_EQ(At(row(22), 1, looked.size()), looked);
  const std::u32string advice = U"brevlin: drive M: is not mapped; set BREVLIN_DRIVE_M";
  EXPECT_EQ(At(row(23), 1, advice.size()), advice);
  const std::u32string ended = U"brevlin ended 2 with icanon echo";
  EXPECT_EQ(At(row(25), 1, ended.size()), ended);  // the advice took two rows
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1\n");
}

// The status screen goes at the end, and a summary of what the run did
// stands on the normal screen in its place.
TEST_F(TerminalRun, TheEndOfARunLeavesASummaryAndShowsTheCursor) {
  ConfigRecord config = BulletinsOnly();
  config.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
  config.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
  config.SendMessage = 1;
  config.MsgFormat = MessageFormat::kMsgDir;
  config.MsgBasePath = "C:\\MAIL";
  WriteBbs(config);
  tree_.MakeDir("mail");
  tree_.WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
  TmuxSession tmux(tree_, Command("C:\\IM", "--html stats.html"));
  ASSERT_TRUE(tmux.WaitFor("brevlin ended"));
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("brevlin ended 0 with icanon echo"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Status Report"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Version Number"), std::string::npos) << screen;
  for (const char* line :
       {"brevlin: history kept in brevlin-history.csv",
        "brevlin: ANSI bulletin written: C:\\BBS\\BREVLIN.ANS",
        "brevlin: ASCII bulletin written: C:\\BBS\\BREVLIN.TXT",
        "posted into FC:\\MAIL as message 2", "brevlin: statistics page written: stats.html"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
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
