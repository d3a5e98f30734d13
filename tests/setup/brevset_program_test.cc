// The built brevset: without a terminal, and in a real terminal inside tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>

#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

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
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("unknown argument '-x'"), std::string::npos) << unknown.err;
}

// One tmux server of its own, 80 x 25, running a script in a directory. The
// server is killed when the session ends.
class TmuxSession {
 public:
  TmuxSession(const testsupport::TempTree& tree, const fs::path& workDir, const std::string& script)
      : socketDir_(tree / "tmux") {
    fs::create_directories(socketDir_);
    const fs::path scriptPath = tree / "run.sh";
    tree.WriteFile("run.sh", "cd '" + workDir.string() + "' || exit 1\n" + script);
    Tmux("-f /dev/null new-session -d -x 80 -y 25 'sh " + scriptPath.string() + "'");
  }
  ~TmuxSession() { Tmux("kill-server"); }

  void Keys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) Tmux(std::string("send-keys ") + k);
  }
  void Text(const std::string& text) { Tmux("send-keys -l '" + text + "'"); }
  std::string Capture() { return Tmux("capture-pane -p"); }
  std::string Display(const std::string& format) { return Tmux("display -p '" + format + "'"); }

  // Polls the pane until it shows the text; false after about ten seconds.
  bool WaitFor(const std::string& text) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string Tmux(const std::string& arguments) {
    const std::string command = "env -u TMUX -u NO_COLOR LANG=C.UTF-8 TMUX_TMPDIR='" +
                                socketDir_.string() + "' tmux -u -L brevset " + arguments +
                                " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      pclose(pipe);
    }
    return output;
  }

  fs::path socketDir_;
};

class BrevsetTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";
    tree.MakeDir("bbs");
  }
  // Runs brevset in bbs/, then reports its exit code and whether the
  // terminal is back in cooked mode.
  std::string Script() const {
    return "'" + testsupport::ProgramPath("brevset").string() +
           "'\necho \"EXIT=$?\"\nstty -a | grep -o -- '-*icanon'\nexec sleep 60\n";
  }
  testsupport::TempTree tree;
};

TEST_F(BrevsetTerminalTest, CreatesEditsAndSavesTheFileAndGivesTheTerminalBack) {
  TmuxSession tmux(tree, tree / "bbs", Script());
  ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
  EXPECT_EQ(tmux.Display("#{alternate_on}"), "1\n");
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Create file now? Yes"));
  tmux.Keys({"y"});
  ASSERT_TRUE(tmux.WaitFor("Edit Configuration"));
  tmux.Keys({"Enter", "End"});
  for (int i = 0; i < 17; ++i) tmux.Keys({"BSpace"});
  tmux.Text("Ostrevel BBS");
  tmux.Keys({"Enter", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Remote Access"));
  tmux.Keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("BBS Type            : PCboard"));
  const std::string screen = tmux.Capture();
  const char* lines[] = {
      "\u2552\u2550\u2561 Edit Configuration \u255e\u2550",
      "\u2502 BBS Name            : Ostrevel BBS                        \u2502",
      "\u2502 BBS Type            : PCboard                             \u2502",
      "\u2502 Node # for Last Call: 1                                   \u2502",
      "\u2502 Send Message?       : No                                  \u2502",
      "\u2502 Message Base Setup                                        \u2502",
      "\u2502 Create File?        : Yes                                 \u2502",
      "\u2502 File Definitions                                          \u2502",
      "\u2558\u2550\u2550\u2550",
      "Brevlin Setup v3.00",
  };
  for (const char* line : lines)
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Save Changes? Yes"));
  tmux.Keys({"y"});
  ASSERT_TRUE(tmux.WaitFor("Esc=Exit Edit your current Brevlin configuration"));
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  EXPECT_TRUE(tmux.WaitFor("\nicanon")) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1\n");
  EXPECT_EQ(tmux.Capture().find("Brevlin Setup"), std::string::npos);

  const std::string saved = tree.ReadFile("bbs/brevlin.cfg");
  ASSERT_EQ(saved.size(), 665u);
  EXPECT_EQ(saved[0], 5);  // PCboard
  EXPECT_EQ(saved.substr(1, 13), "\x0cOstrevel BBS");
  EXPECT_EQ(saved[51], 0);  // SendMessage as created
  EXPECT_EQ(saved[52], 1);  // CreateFiles
}

TEST_F(BrevsetTerminalTest, RuntimeErrorGivesTheTerminalBackBeforeItsMessage) {
  tree.WriteFile("bbs/BREVLIN.CFG", "too short");
  TmuxSession tmux(tree, tree / "bbs", Script());
  ASSERT_TRUE(tmux.WaitFor("Edit Current Config"));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=100"));
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("brevset: runtime error 100 (disk read error) reading BREVLIN.CFG"),
            std::string::npos)
      << screen;
  EXPECT_TRUE(tmux.WaitFor("\nicanon")) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1\n");
  EXPECT_EQ(tree.ReadFile("bbs/BREVLIN.CFG"), "too short");
}

}  // namespace
