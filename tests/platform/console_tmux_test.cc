// End to end: the console probe runs on a real terminal inside tmux; keys go
// in through `tmux send-keys`, the screen comes out through `capture-pane`,
// and after the probe ends `stty -a` in the same pane shows the modes it
// left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

using testsupport::ShellQuoted;
using testsupport::TempTree;
using testsupport::TmuxSession;

// One pane running
//   console_probe MODE pid; stty -a > stty.txt; echo done > done.txt
// in a shell that survives Ctrl+C and stays on afterwards, so the pane keeps
// the modes the probe left for asking.
class ProbePane {
 public:
  ProbePane(const TempTree& tree, const std::string& mode)
      : tree_(tree),
        tmux_(tree, "trap true INT; " +
                        ShellQuoted(testsupport::ProgramPath("console_probe").string()) + " " +
                        mode + " " + ShellQuoted((tree / "pid").string()) + "; stty -a > " +
                        ShellQuoted((tree / "stty.txt").string()) + "; echo done > " +
                        ShellQuoted((tree / "done.txt").string()) + "; exec sleep 60") {}

  TmuxSession& Tmux() { return tmux_; }
  std::u32string Row(int y) { return tmux_.Rows()[static_cast<std::size_t>(y - 1)]; }
  // Waits until row y holds exactly `text`.
  bool WaitForRow(int y, const std::u32string& text) {
    return TmuxSession::WaitUntil([&] { return Row(y) == text; });
  }
  // Whether the cursor shows, and whether the alternate screen is in use.
  std::string CursorAndScreen() { return tmux_.Display("#{cursor_flag} #{alternate_on}"); }
  bool WaitForEnd() {
    return TmuxSession::WaitUntil([&] { return tree_.Exists("done.txt"); });
  }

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
  const TempTree& tree_;
  TmuxSession tmux_;
};

void ExpectCookedModes(ProbePane& pane) {
  const std::set<std::string> modes = pane.Modes();
  std::string all;
  for (const std::string& mode : modes) all += mode + " ";
  EXPECT_TRUE(modes.count("icanon") && modes.count("echo") && modes.count("icrnl")) << all;
  EXPECT_FALSE(modes.count("-icanon") || modes.count("-echo") || modes.count("-icrnl")) << all;
}

TEST(ConsoleTmuxTest, KeysArriveAsDosCodesAndTheTerminalComesBackAfterTheProgram) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempTree tree;
  ProbePane pane(tree, "alternate");
  ASSERT_TRUE(pane.WaitForRow(6, U" Ready")) << pane.Tmux().Capture();

  EXPECT_EQ(pane.Row(2), U" \u2554" + std::u32string(37, U'\u2550') + U"\u2557");
  EXPECT_TRUE(pane.Row(3).starts_with(U" \u2551 Console probe \u263a ")) << pane.Tmux().Capture();
  EXPECT_EQ(pane.CursorAndScreen(), "0 1\n") << "cursor hidden, alternate screen";

  struct Case {
    std::string key;  // a tmux key name, or with `typed` characters as they stand
    bool typed;
    std::string codes;
  };
  // Ctrl+Z and Ctrl+\ are keys as under DOS, which had no job control.
  const Case cases[] = {
      {"Up", false, "0 72"},     {"Down", false, "0 80"},       {"Left", false, "0 75"},
      {"Right", false, "0 77"},  {"Home", false, "0 71"},       {"End", false, "0 79"},
      {"PPage", false, "0 73"},  {"NPage", false, "0 81"},      {"IC", false, "0 82"},
      {"DC", false, "0 83"},     {"C-Left", false, "0 115"},    {"C-Right", false, "0 116"},
      {"C-End", false, "0 117"}, {"F1", false, "0 59"},         {"F2", false, "0 60"},
      {"F5", false, "0 63"},     {"F10", false, "0 68"},        {"Enter", false, "13"},
      {"Escape", false, "27"},   {"BSpace", false, "8"},        {"C-p", false, "16"},
      {"C-z", false, "26"},      {"C-\\", false, "28"},         {"a", true, "97"},
      {"\xc3\xa9", true, "130"}, {"\xe2\x96\x91", true, "176"},
  };

  int count = 0;
  for (const Case& c : cases) {
    if (c.typed) {
      pane.Tmux().Text(c.key);
    } else {
      pane.Tmux().Keys({c.key});
    }
    const std::string expected = " Key " + std::to_string(++count) + ": " + c.codes;
    EXPECT_TRUE(pane.WaitForRow(6, std::u32string(expected.begin(), expected.end())))
        << c.key << ": row 6 is not \"" << expected << "\"\n"
        << pane.Tmux().Capture();
  }

  pane.Tmux().Keys({"q"});
  EXPECT_TRUE(pane.WaitForEnd()) << pane.Tmux().Capture();
}

TEST(ConsoleTmuxTest, ATuneRingsTheTerminalBellOnce) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempTree tree;
  ProbePane pane(tree, "alternate");
  ASSERT_TRUE(pane.WaitForRow(6, U" Ready")) << pane.Tmux().Capture();
  pane.Tmux().RecordOutput(tree / "output");
  pane.Tmux().Keys({"b"});  // two tones
  ASSERT_TRUE(pane.WaitForRow(6, U" Key 1: 98")) << pane.Tmux().Capture();
  pane.Tmux().Keys({"a"});  // no tone
  ASSERT_TRUE(pane.WaitForRow(6, U" Key 2: 97")) << pane.Tmux().Capture();
  const auto bells = [&] {
    const std::string output = tree.ReadFile("output");
    return std::count(output.begin(), output.end(), '\a');
  };
  EXPECT_TRUE(TmuxSession::WaitUntil([&] { return bells() > 0; }));
  EXPECT_EQ(bells(), 1);
  pane.Tmux().Keys({"q"});
  EXPECT_TRUE(pane.WaitForEnd()) << pane.Tmux().Capture();
}

TEST(ConsoleTmuxTest, EveryWayOfEndingGivesTheTerminalBack) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* how;
    std::string mode;
    std::string key;    // empty: SIGTERM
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
    ASSERT_TRUE(pane.WaitForRow(6, U" Ready")) << pane.Tmux().Capture();
    EXPECT_EQ(pane.CursorAndScreen(), c.mode == "alternate" ? "0 1\n" : "0 0\n");
    if (c.key.empty()) {
      ASSERT_EQ(kill(std::stoi(tree.ReadFile("pid")), SIGTERM), 0);
    } else {
      pane.Tmux().Keys({c.key});
    }
    ASSERT_TRUE(pane.WaitForEnd()) << pane.Tmux().Capture();
    ExpectCookedModes(pane);
    EXPECT_EQ(pane.CursorAndScreen(), "1 0\n") << "cursor shown, normal screen";
    const std::string screen = pane.Tmux().Capture();
    if (c.mode == "alternate") {
      EXPECT_EQ(screen.find("Console probe"), std::string::npos)
          << "leaving the alternate screen gives back what was there\n"
          << screen;
    }
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
}

}  // namespace
