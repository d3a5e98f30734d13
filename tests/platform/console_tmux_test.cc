// End to end: the console probe runs on a real terminal inside tmux; keys go
// in through `tmux send-keys`, the screen comes out through `capture-pane`,
// and after the probe ends `stty -a` in the same pane shows the modes it
// left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/temp_tree.h"

namespace {

using testsupport::TempTree;

std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Polls for up to five seconds.
bool WaitFor(const std::function<bool()>& condition) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// One tmux server of its own with one 80 x 25 pane running
//   console_probe MODE pid; stty -a > stty.txt; echo done > done.txt
// in a shell that survives Ctrl+C. The server and everything in it ends with
// the object.
class ProbePane {
 public:
  ProbePane(const TempTree& tree, const std::string& mode) : tree_(tree) {
    static int serial = 0;
    socket_ = "brevlin-console-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string root = tree.Root().string();
    tree.WriteFile("tmux.conf", "set -g status off\n");
    // The shell stays on afterwards, so the pane keeps its modes for asking.
    tree.WriteFile("run.sh", "trap true INT\n" +
                                 testsupport::ProgramPath("console_probe").string() + " " + mode +
                                 " " + root + "/pid\nstty -a > " + root +
                                 "/stty.txt\necho done > " + root + "/done.txt\nexec sleep 60\n");
    Tmux("-f " + root + "/tmux.conf new-session -d -s probe -x 80 -y 25 'sh " + root + "/run.sh'");
  }
  ~ProbePane() { Tmux("kill-server"); }

  std::string Screen() { return Tmux("capture-pane -p -t probe"); }
  std::string Row(int y) {
    std::istringstream lines(Screen());
    std::string line;
    for (int i = 0; i < y && std::getline(lines, line); ++i) {
    }
    return line;
  }
  // "#{cursor_flag} #{alternate_on}": whether the cursor shows, and whether
  // the alternate screen is in use.
  std::string CursorAndScreen() {
    std::string out = Tmux("display -p -t probe '#{cursor_flag} #{alternate_on}'");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void SendKeys(const std::string& keys) { Tmux("send-keys -t probe " + keys); }
  // From now on, everything the probe writes to the terminal goes to `file`.
  void RecordOutput(const std::string& file) {
    Tmux("pipe-pane -o -t probe 'cat >> " + (tree_ / file).string() + "'");
  }
  bool Ended() { return tree_.Exists("done.txt"); }

  // The terminal modes stty reported after the probe, as a set of words.
  std::set<std::string> Modes() {
    std::set<std::string> words;
    std::istringstream in(tree_.ReadFile("stty.txt"));
    std::string word;
    while (in >> word) {
      if (word.back() == ';') word.pop_back();
      words.insert(word);
    }
    return words;
  }

 private:
  std::string Tmux(const std::string& args) {
    return RunShell("env -u TMUX LANG=C.UTF-8 tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
  }

  const TempTree& tree_;
  std::string socket_;
};

bool HaveTmux() { return RunShell("command -v tmux").find("tmux") != std::string::npos; }

void ExpectCookedModes(ProbePane& pane) {
  const std::set<std::string> modes = pane.Modes();
  std::string all;
  for (const std::string& mode : modes) all += mode + " ";
  EXPECT_TRUE(modes.count("icanon") && modes.count("echo") && modes.count("icrnl")) << all;
  EXPECT_FALSE(modes.count("-icanon") || modes.count("-echo") || modes.count("-icrnl")) << all;
}

TEST(ConsoleTmuxTest, KeysArriveAsDosCodesAndTheTerminalComesBackAfterTheProgram) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempTree tree;
  ProbePane pane(tree, "alternate");
  ASSERT_TRUE(WaitFor([&] { return pane.Row(6) == " Ready"; })) << pane.Screen();

  EXPECT_EQ(
      pane.Row(2), " \u2554" + [] {
        std::string line;
        for (int i = 0; i < 37; ++i) line += "\u2550";
        return line;
      }() + "\u2557");
  EXPECT_TRUE(pane.Row(3).starts_with(" \u2551 Console probe \u263a ")) << pane.Row(3);
  EXPECT_EQ(pane.CursorAndScreen(), "0 1") << "cursor hidden, alternate screen";

  struct Case {
    std::string keys;  // as tmux send-keys takes them
    std::string codes;
  };
  // Ctrl+Z and Ctrl+\ are keys as under DOS, which had no job control.
  const Case cases[] = {
      {"Up", "0 72"},
      {"Down", "0 80"},
      {"Left", "0 75"},
      {"Right", "0 77"},
      {"Home", "0 71"},
      {"End", "0 79"},
      {"PPage", "0 73"},
      {"NPage", "0 81"},
      {"IC", "0 82"},
      {"DC", "0 83"},
      {"C-Left", "0 115"},
      {"C-Right", "0 116"},
      {"C-End", "0 117"},
      {"F1", "0 59"},
      {"F2", "0 60"},
      {"F5", "0 63"},
      {"F10", "0 68"},
      {"Enter", "13"},
      {"Escape", "27"},
      {"BSpace", "8"},
      {"C-p", "16"},
      {"C-z", "26"},
      {"'C-\\'", "28"},
      {"-l a", "97"},
      {"-l '\xc3\xa9'", "130"},
      {"-l '\xe2\x96\x91'", "176"},
  };

  int count = 0;
  for (const Case& c : cases) {
    pane.SendKeys(c.keys);
    const std::string expected = " Key " + std::to_string(++count) + ": " + c.codes;
    EXPECT_TRUE(WaitFor([&] { return pane.Row(6) == expected; }))
        << c.keys << ": row 6 is \"" << pane.Row(6) << "\", not \"" << expected << "\"";
  }

  pane.SendKeys("q");
  EXPECT_TRUE(WaitFor([&] { return pane.Ended(); })) << pane.Screen();
}

TEST(ConsoleTmuxTest, ATuneRingsTheTerminalBellOnce) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempTree tree;
  ProbePane pane(tree, "alternate");
  ASSERT_TRUE(WaitFor([&] { return pane.Row(6) == " Ready"; })) << pane.Screen();
  pane.RecordOutput("output");
  pane.SendKeys("b");  // two tones
  ASSERT_TRUE(WaitFor([&] { return pane.Row(6) == " Key 1: 98"; })) << pane.Screen();
  pane.SendKeys("a");  // no tone
  ASSERT_TRUE(WaitFor([&] { return pane.Row(6) == " Key 2: 97"; })) << pane.Screen();
  const auto bells = [&] {
    const std::string output = tree.ReadFile("output");
    return std::count(output.begin(), output.end(), '\a');
  };
  EXPECT_TRUE(WaitFor([&] { return bells() > 0; }));
  EXPECT_EQ(bells(), 1);
  pane.SendKeys("q");
  EXPECT_TRUE(WaitFor([&] { return pane.Ended(); })) << pane.Screen();
}

TEST(ConsoleTmuxTest, EveryWayOfEndingGivesTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* how;
    std::string mode;
    std::string keys;   // empty: SIGTERM
    std::string shown;  // on the pane afterwards
  };
  const Case cases[] = {
      {"StopTerminal", "alternate", "q", ""},
      {"return from main: the exit handler", "normal", "x", "Console probe"},
      {"runtime error", "alternate", "e",
       "console_probe: runtime error 101 (disk write error) writing C:\\PROBE.DAT"},
      {"Ctrl+C: SIGINT", "alternate", "C-c", ""},
      {"SIGTERM", "normal", "", "Console probe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempTree tree;
    ProbePane pane(tree, c.mode);
    ASSERT_TRUE(WaitFor([&] { return pane.Row(6) == " Ready"; })) << pane.Screen();
    EXPECT_EQ(pane.CursorAndScreen(), c.mode == "alternate" ? "0 1" : "0 0");
    if (c.keys.empty()) {
      ASSERT_EQ(kill(std::stoi(tree.ReadFile("pid")), SIGTERM), 0);
    } else {
      pane.SendKeys(c.keys);
    }
    ASSERT_TRUE(WaitFor([&] { return pane.Ended(); })) << pane.Screen();
    ExpectCookedModes(pane);
    EXPECT_EQ(pane.CursorAndScreen(), "1 0") << "cursor shown, normal screen";
    const std::string screen = pane.Screen();
    if (c.mode == "alternate") {
      EXPECT_EQ(screen.find("Console probe"), std::string::npos)
          << "leaving the alternate screen gives back what was there\n"
          << screen;
    }
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
}

}  // namespace
