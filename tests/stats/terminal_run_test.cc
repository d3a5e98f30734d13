// The built generator on a real terminal: run inside a detached tmux session
// of 80 x 25, whose screen is read back with capture-pane.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mailer_files.h"
#include "stats/config_record.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using testsupport::TempTree;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// UTF-8 to code points, so a row can be indexed by column.
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// One tmux server of its own, on a socket in the test's tree; the server and
// the program in it are ended when the test ends.
class TmuxSession {
 public:
  explicit TmuxSession(const TempTree& tree) : socket_((tree / "tmux.sock").string()) {}
  ~TmuxSession() { std::system((Tmux() + " kill-server >/dev/null 2>&1").c_str()); }

  bool Start(const std::string& shellCommand) {
    const std::string command = Tmux() + " new-session -d -x 80 -y 25 " + Quoted(shellCommand);
    return std::system(command.c_str()) == 0;
  }

  // The 25 rows of the screen, as code points.
  std::vector<std::u32string> Rows() {
    std::vector<std::u32string> rows;
    const std::string text = Output(Tmux() + " capture-pane -p -t 0 2>/dev/null");
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      rows.push_back(Decode(text.substr(start, end - start)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    rows.resize(25);
    return rows;
  }

  // Polls the screen until `ready` holds, at most ten seconds.
  template <typename Ready>
  std::vector<std::u32string> WaitFor(Ready ready) {
    std::vector<std::u32string> rows;
    for (int attempt = 0; attempt < 200; ++attempt) {
      rows = Rows();
      if (ready(rows)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return rows;
  }

 private:
  // Outside any tmux the test may itself run in, and in UTF-8 whatever the
  // locale of the test run, so the pane keeps the line characters.
  std::string Tmux() const {
    return "env -u TMUX LANG=C.UTF-8 tmux -u -f /dev/null -S " + Quoted(socket_);
  }
  std::string socket_;
};

// The text at column x (from 1) of a row, `length` code points long.
std::u32string At(const std::u32string& row, int x, std::size_t length) {
  const auto from = static_cast<std::size_t>(x - 1);
  return from < row.size() ? row.substr(from, length) : std::u32string();
}

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not there";
    tree_.MakeDir("bbs");
  }
  // The generator in the BBS directory, then a marker with its exit code.
  std::string Command() const {
    return "cd " + Quoted((tree_ / "bbs").string()) +
           " && env IM='C:\\IM' BREVLIN_DRIVE_C=" + Quoted(tree_.Root().string()) +
           " BREVLIN_NOWAIT=1 " + Quoted(testsupport::ProgramPath("brevlin").string()) +
           "; echo \"brevlin ended $?\"; sleep 60";
  }

  TempTree tree_;
};

TEST_F(TerminalRun, TheStatusScreenStandsWhereItBelongs) {
  TmuxSession tmux(tree_);
  ASSERT_TRUE(tmux.Start(Command()));  // no FD.SYS: the screen stays up
  const auto rows = tmux.WaitFor([](const std::vector<std::u32string>& r) {
    return At(r[15], 11, 20) == U"FD.SYS Was Not Found";
  });
  EXPECT_EQ(At(rows[15], 11, 20), U"FD.SYS Was Not Found");
  EXPECT_EQ(At(rows[7], 3, 21), U"Version Number - 3.00");
  EXPECT_EQ(At(rows[1], 1, 3), U"┌──");
  EXPECT_EQ(At(rows[1], 73, 1), U"┐");
  EXPECT_EQ(At(rows[13], 29, 17), U"[ Status Report ]");
  EXPECT_EQ(At(rows[15], 8, 1), U"│");
  EXPECT_EQ(At(rows[20], 3, 1), U"■");
  EXPECT_EQ(At(rows[20], 5, 16), U"You must add SET");
}

TEST_F(TerminalRun, TheScreenIsClearedAtTheEnd) {
  tree_.WriteFile("im/FD.SYS", testing_files::FdSysBytes("C:\\IM\\"));
  tree_.WriteFile("im/LASTCALL.IM", testing_files::TaskFileBytes({}));
  ConfigRecord config = GeneratorDefaults();
  config.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
  config.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
  config.SendMessage = 0;
  const auto bytes = EncodeConfigRecord(config);
  tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
  TmuxSession tmux(tree_);
  ASSERT_TRUE(tmux.Start(Command()));
  const auto rows = tmux.WaitFor([](const std::vector<std::u32string>& r) {
    for (const auto& row : r) {
      if (row.find(U"brevlin ended") != std::u32string::npos) return true;
    }
    return false;
  });
  std::u32string screen;
  for (const auto& row : rows) screen += row + U"\n";
  EXPECT_NE(screen.find(U"brevlin ended 0"), std::u32string::npos);
  EXPECT_EQ(screen.find(U"Status Report"), std::u32string::npos);
  EXPECT_EQ(screen.find(U"Version Number"), std::u32string::npos);
  EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt"));
}

}  // namespace
}  // namespace stats
