// The built brevset: without a terminal, and in a real terminal inside tmux,
// where every way out must give the terminal back as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/run_program.h"
#include "../support/temp_tree.h"
#include "../support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ShellQuoted;
using testsupport::TmuxSession;

TEST(BrevsetProgramTest, RefusesToStartWithoutATerminal) {
  testsupport::TempTree tree;
  const testsupport::ProgramResult result = testsupport::RunProgram("brevset", {}, tree.Root());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("brevset: standard output is not a terminal"), std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::is_empty(tree.Root()));
}

TEST(BrevsetProgramTest, HelpVersionAndUnknownArguments) {
  testsupport::TempTree tree;
  const auto help = testsupport::RunProgram("brevset", {"--help"}, tree.Root());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: brevset\n", 0), 0u) << help.out;
  const auto version = testsupport::RunProgram("brevset", {"--version"}, tree.Root());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "brevset 3.00\n");
  const auto unknown = testsupport::RunProgram("brevset", {"-x"}, tree.Root());
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, "brevset: unknown argument '-x'; brevset takes none (see --help)\n");
}

class BrevsetTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is missing";
    tree.MakeDir("bbs");
  }

  // Runs brevset in bbs/ (its process id in the file brevset.pid, standard
  // input redirected with `input`), then shows its exit code and whether the
  // terminal is back in cooked mode. The shell survives Ctrl+C.
  std::string Command(const std::string& input = "") const {
    return "trap true INT; cd " + ShellQuoted((tree / "bbs").string()) +
           " && sh -c 'echo $$ > ../brevset.pid && exec \"$0\"' " +
           ShellQuoted(testsupport::ProgramPath("brevset").string()) + " " + input +
           "; echo \"EXIT=$?\"; stty -a | grep -o -- '-*icanon'; exec sleep 60";
  }

  // The program has ended with the exit code, the alternate screen is left,
  // the cursor shows and the terminal reads lines again.
  static void ExpectTerminalGivenBack(TmuxSession& tmux, int exitCode) {
    ASSERT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(exitCode) + "\n")) << tmux.Capture();
    EXPECT_TRUE(tmux.WaitFor("\nicanon")) << tmux.Capture();
    EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1\n");
    EXPECT_EQ(tmux.Capture().find("Brevlin Setup"), std::string::npos) << tmux.Capture();
  }

  // From the main menu: creates the file and types a new BBS name over the
  // default one, leaving the field to be entered.
  static void CreateTheFileAndTypeTheBbsName(TmuxSession& tmux) {
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Create file now? Yes"));
    tmux.Keys({"y"});
    ASSERT_TRUE(tmux.WaitFor("Edit Configuration"));
    tmux.Keys({"Enter", "End"});
    for (int i = 0; i < 17; ++i) tmux.Keys({"BSpace"});
    tmux.Text("Ostrevel BBS");
  }

  testsupport::TempTree tree;
};

TEST_F(BrevsetTerminalTest, CreatesEditsAndSavesTheFileAndGivesTheTerminalBack) {
  TmuxSession tmux(tree, Command());
  ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "1 0\n");
  ASSERT_NO_FATAL_FAILURE(CreateTheFileAndTypeTheBbsName(tmux));
  tmux.Keys({"Enter", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Remote Access"));
  tmux.Keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("BBS Type            : PCboard"));
  const std::vector<std::u32string> rows = tmux.Rows();
  const struct {
    int x, y;
    std::u32string text;
  } cells[] = {
      {3, 2, U"Brevlin Setup v3.00"},
      {10, 9, U"╒═╡ Edit Configuration ╞═"},
      {10, 11, U"│ BBS Name            : Ostrevel BBS                        │"},
      {10, 12, U"│ BBS Type            : PCboard                             │"},
      {10, 13, U"│ Node # for Last Call: 1                                   │"},
      {10, 14, U"│ Send Message?       : No                                  │"},
      {10, 15, U"│ Message Base Setup                                        │"},
      {10, 16, U"│ Create File?        : Yes                                 │"},
      {10, 17, U"│ File Definitions                                          │"},
      {10, 19, U"╘═══"},
      {1, 25, U"Esc=Exit The type of BBS software that you are using"},
  };
  for (const auto& cell : cells) {
    EXPECT_EQ(testsupport::At(rows[cell.y - 1], cell.x, cell.text.size()), cell.text)
        << "row " << cell.y << "\n"
        << tmux.Capture();
  }
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Save Changes? Yes"));
  tmux.Keys({"y"});
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration"));
  tmux.Keys({"Escape"});
  ExpectTerminalGivenBack(tmux, 0);

  const std::string saved = tree.ReadFile("bbs/brevlin.cfg");
  ASSERT_EQ(saved.size(), 665u);
  EXPECT_EQ(saved[0], 5);  // PCboard
  EXPECT_EQ(saved.substr(1, 13), "\x0cOstrevel BBS");
  EXPECT_EQ(saved[51], 0);  // SendMessage as created
  EXPECT_EQ(saved[52], 1);  // CreateFiles
}

// Ctrl+End as a terminal sends it blanks the rest of a field; the new path
// and address typed at its start are saved without the blanks behind them.
TEST_F(BrevsetTerminalTest, FieldsClearedWithCtrlEndAreSavedClean) {
  TmuxSession tmux(tree, Command());
  ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Create file now? Yes"));
  tmux.Keys({"y"});
  ASSERT_TRUE(tmux.WaitFor("Edit Configuration"));
  // Messages on, then the message base screen.
  tmux.Keys({"Down", "Down", "Down", "Enter", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Edit Message Base"));
  tmux.Keys({"Down", "Enter"});
  tmux.Text("C:\\MAIL\\JAM\\STATS\\LONGER\\NAME");
  tmux.Keys({"Enter", "Enter", "C-End"});
  tmux.Text("C:\\MAIL\\JAM\\STATS");
  tmux.Keys({"Enter", "Down", "Down", "Down", "Down", "Enter"});
  tmux.Text("2:250/100.5");
  tmux.Keys({"Enter", "Enter", "C-End"});
  tmux.Text("1:2/3");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Your Address        : 1:2/3 ")) << tmux.Capture();
  tmux.Keys({"Escape", "Escape"});
  ASSERT_TRUE(tmux.WaitFor("Save Changes? Yes"));
  tmux.Keys({"y"});
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration"));
  tmux.Keys({"Escape"});
  ExpectTerminalGivenBack(tmux, 0);

  const std::string saved = tree.ReadFile("bbs/brevlin.cfg");
  ASSERT_EQ(saved.size(), 665u);
  EXPECT_EQ(saved.substr(104, 18), "\x11" + std::string("C:\\MAIL\\JAM\\STATS"));
  EXPECT_EQ(saved.substr(557, 8), std::string("\x01\x00\x02\x00\x03\x00\x00\x00", 8));
}

TEST_F(BrevsetTerminalTest, RuntimeErrorGivesTheTerminalBackBeforeItsMessage) {
  // A directory of the name cannot be opened as the file, and is never
  // replaced by the one the program offers to create.
  tree.MakeDir("bbs/BREVLIN.CFG");
  TmuxSession tmux(tree, Command());
  ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Create file now? Yes"));
  tmux.Keys({"y"});
  ExpectTerminalGivenBack(tmux, 5);
  EXPECT_NE(tmux.Capture().find("brevset: runtime error 5 (access denied) creating BREVLIN.CFG"),
            std::string::npos)
      << tmux.Capture();
  EXPECT_TRUE(std::filesystem::is_directory(tree / "bbs/BREVLIN.CFG"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree / "bbs"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(BrevsetTerminalTest, SignalsGiveTheTerminalBack) {
  const struct {
    const char* name;
    int signal;  // sent to brevset; 0: Ctrl+C typed on the terminal
  } cases[] = {{"Ctrl+C", 0},
               {"SIGTERM", SIGTERM},
               {"SIGINT", SIGINT},
               {"SIGHUP", SIGHUP},
               {"SIGQUIT", SIGQUIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.WriteFile("brevset.pid", "");
    TmuxSession tmux(tree, Command());
    ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
    tmux.Keys({"Enter"});  // the creation question stands over the menu
    ASSERT_TRUE(tmux.WaitFor("Create file now? Yes"));
    if (c.signal == 0) {
      tmux.Keys({"C-c"});
    } else {
      const int pid = std::stoi(tree.ReadFile("brevset.pid"));
      ASSERT_EQ(kill(pid, c.signal), 0);
    }
    ExpectTerminalGivenBack(tmux, 128 + (c.signal == 0 ? SIGINT : c.signal));
    EXPECT_FALSE(tree.Exists("bbs/brevlin.cfg"));
  }
}

// Stopped with SIGTSTP, brevset gives the terminal back first (the shell's
// screen, lines read again); continued with the shell's fg, it takes it
// again and draws its screen as it stood. An interactive shell runs it, as a
// user's does, so that job control can stop it.
TEST_F(BrevsetTerminalTest, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  TmuxSession tmux(tree, "cd " + ShellQuoted((tree / "bbs").string()) + " && env PS1='$ ' sh -i");
  ASSERT_TRUE(tmux.WaitFor("$"));
  tmux.Text("sh -c 'echo $$ > ../brevset.pid && exec \"$0\"' " +
            ShellQuoted(testsupport::ProgramPath("brevset").string()));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Create file now? Yes"));
  const int pid = std::stoi(tree.ReadFile("brevset.pid"));
  std::string tty = tmux.Display("#{pane_tty}");
  tty.pop_back();
  // Whether the terminal reads lines, as stty sees it from outside.
  auto canonical = [&] {
    std::string settings;
    if (FILE* stty = popen(("stty -a < " + ShellQuoted(tty)).c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, stty)) > 0;) {
        settings.append(buffer, n);
      }
      pclose(stty);
    }
    return settings.find(" icanon") != std::string::npos;
  };

  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1\n");
  EXPECT_TRUE(canonical());

  tmux.Text("fg; echo \"EXIT=$?\"");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(TmuxSession::WaitUntil([&] { return tmux.Display("#{alternate_on}") == "1\n"; }));
  EXPECT_TRUE(tmux.WaitFor("Create file now? Yes")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("Brevlin Setup v3.00")) << tmux.Capture();
  EXPECT_FALSE(canonical());
  tmux.Keys({"n"});
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration"));
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=0\n")) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1\n");
  EXPECT_TRUE(canonical());
  EXPECT_FALSE(tree.Exists("bbs/brevlin.cfg"));
}

// On a terminal smaller than the screen brevset says so in its middle and
// waits; resized to fit, it shows the main menu; a bigger terminal keeps the
// screen at its top left.
TEST_F(BrevsetTerminalTest, WaitsForATerminalOfTheScreensSize) {
  // On two centred lines, as the two do not fit across 80 columns.
  const std::u32string need = U"brevset needs a terminal of at least 80 columns and 24 rows;";
  const std::u32string have = U"this one is 80x23; Esc quits";
  TmuxSession tmux(tree, Command(), 80, 23);
  ASSERT_TRUE(tmux.WaitFor("this one is 80x23; Esc quits")) << tmux.Capture();
  EXPECT_EQ(testsupport::At(tmux.Rows()[11], 11, need.size()), need) << tmux.Capture();
  EXPECT_EQ(testsupport::At(tmux.Rows()[12], 27, have.size()), have) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("Brevlin Setup"), std::string::npos);
  tmux.Keys({"Enter"});  // typed unseen: dropped

  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration")) << tmux.Capture();
  EXPECT_EQ(testsupport::At(tmux.Rows()[1], 3, 19), U"Brevlin Setup v3.00");
  EXPECT_FALSE(tree.Exists("bbs/brevlin.cfg"));

  tmux.Resize(120, 40);
  ASSERT_TRUE(TmuxSession::WaitUntil([&] {
    const std::vector<std::u32string> rows = tmux.Rows();
    return testsupport::At(rows[24], 1, 17) == U"Esc=Exit Edit you" && rows[25].empty() &&
           testsupport::At(rows[1], 3, 19) == U"Brevlin Setup v3.00";
  })) << tmux.Capture();
  tmux.Keys({"Escape"});
  ExpectTerminalGivenBack(tmux, 0);
}

// 80 x 24, the default of most terminal emulators: the screen's row 24 (the
// background) is left out and its help line stands in the last row; a field
// seen there is edited and saved as at 80 x 25.
TEST_F(BrevsetTerminalTest, WorksInAnEightyByTwentyFourTerminal) {
  TmuxSession tmux(tree, Command(), 80, 24);
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration")) << tmux.Capture();
  EXPECT_EQ(testsupport::At(tmux.Rows()[23], 1, 17), U"Esc=Exit Edit you");
  ASSERT_NO_FATAL_FAILURE(CreateTheFileAndTypeTheBbsName(tmux));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("│ BBS Name            : Ostrevel BBS")) << tmux.Capture();
  const std::vector<std::u32string> rows = tmux.Rows();
  EXPECT_EQ(testsupport::At(rows[10], 10, 36), U"│ BBS Name            : Ostrevel BBS")
      << tmux.Capture();
  EXPECT_EQ(testsupport::At(rows[23], 1, 9), U"Esc=Exit ") << tmux.Capture();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Save Changes? Yes"));
  tmux.Keys({"y"});
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration"));
  tmux.Keys({"Escape"});
  ExpectTerminalGivenBack(tmux, 0);
  EXPECT_EQ(tree.ReadFile("bbs/brevlin.cfg").substr(1, 13), "\x0cOstrevel BBS");
}

// Esc quits whenever the size message shows: at the start, and after the
// terminal shrank under a running brevset (nothing is saved).
TEST_F(BrevsetTerminalTest, EscAtTheSizeMessageQuits) {
  {
    TmuxSession tmux(tree, Command(), 60, 20);
    ASSERT_TRUE(tmux.WaitFor("this one is 60x20; Esc quits")) << tmux.Capture();
    tmux.Keys({"Escape"});
    ExpectTerminalGivenBack(tmux, 0);
  }
  TmuxSession tmux(tree, Command());
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration")) << tmux.Capture();
  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitFor("this one is 60x20; Esc quits")) << tmux.Capture();
  tmux.Keys({"Escape"});
  ExpectTerminalGivenBack(tmux, 0);
  EXPECT_FALSE(tree.Exists("bbs/brevlin.cfg"));
}

// An upgrader's BREVLIN.CFG of the earlier text layout: brevset points to
// brevconv and leaves the file as it is, rather than offering a new one.
TEST_F(BrevsetTerminalTest, AnOldLayoutFilePointsToBrevconvAndIsLeftAlone) {
  const std::string old = "Ostrevel BBS\r\nC:\\BBS\\STATS.ANS\r\n";
  tree.WriteFile("bbs/BREVLIN.CFG", old);
  TmuxSession tmux(tree, Command());
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration")) << tmux.Capture();
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("run brevconv to convert it")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("BREVLIN.BAD"), std::string::npos);
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration")) << tmux.Capture();
  tmux.Keys({"Escape"});
  ExpectTerminalGivenBack(tmux, 0);
  EXPECT_EQ(tree.ReadFile("bbs/BREVLIN.CFG"), old);
  EXPECT_FALSE(tree.Exists("bbs/BREVLIN.BAD"));
}

TEST_F(BrevsetTerminalTest, EndOfInputLeavesEveryScreenWithoutSaving) {
  const struct {
    const char* name;
    std::string keys;  // standard input, up to its end
    bool created;      // BREVLIN.CFG is there afterwards
  } cases[] = {
      {"at the main menu", "", false},
      {"in the About screen", "\x1b[B\r", false},
      // Enter, Yes to the creation question, then the name edited: the end of
      // input answers "Save Changes? " with No.
      {"with an unsaved change", "\ry\rX\r", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.WriteFile("keys", c.keys);
    std::filesystem::remove(tree / "bbs/brevlin.cfg");
    TmuxSession tmux(tree, Command("< ../keys"));
    ExpectTerminalGivenBack(tmux, 0);
    EXPECT_EQ(tree.Exists("bbs/brevlin.cfg"), c.created);
    if (c.created) {
      EXPECT_EQ(tree.ReadFile("bbs/brevlin.cfg").substr(1, 18),
                "\x11" + std::string("A new Brevlin BBS"));
    }
  }
}

}  // namespace
