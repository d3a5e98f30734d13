/*
 * Tests the conversion of the five-line text configuration to the binary record, from three sides.
 * The program tests run brevconv on files in a temporary directory and compare exit code, output
 * and the bytes left on disk; two of them also run it under tmux to see what a terminal shows. The
 * failure test calls ConvertConfiguration in a faulty environment, and the screen tests call it
 * directly to inspect the text screen and what the setup editor makes of the result. Throughout,
 * the old text must survive, either in place or as BREVLIN.OLD.
 */
#include "convert/converter.h"

#include <gtest/gtest.h>

#include <optional>

#include "../screen/screen_test.h"
#include "../setup/config_bytes.h"
#include "../support/fault_env.h"
#include "../support/run_program.h"
#include "../support/temp_tree.h"
#include "../support/tmux_session.h"
#include "platform/keyboard.h"
#include "setup/config_screens.h"
#include "support/runtime_failure.h"

namespace convert {
namespace {

namespace cfg = setuptest::cfg;
namespace fs = std::filesystem;
using screentest::Attrs;
using screentest::Chars;
using setuptest::RecordBytes;

// One line each for the ANSI file, the text file, the BBS code, the yes or no for sending the
// message, and the address. In the record these become the two names, type 5, a 1, and 1:2/3 with
// point 0.
const std::string kExample = "C:\\BBS\\STATS.ANS\r\nC:\\BBS\\STATS.TXT\r\npcb\r\nyes\r\n1:2/3\r\n";

// What the converter writes for every old file: the name, CreateFiles 1.
RecordBytes Converted() {
  // Expectations add just the fields that their old file sets. As whole records are compared, a
  // field that is wrongly filled in fails a test as surely as one that is missing.
  RecordBytes r;
  r.Text(cfg::kBbsName, "A New Brevlin BBS!").Byte(cfg::kCreateFiles, 1);
  return r;
}

// Compared as the whole of standard output, so a changed blank line or an extra message fails the
// test too.
const char* const kFinishedOutput =
    "Brevlin Conversion from all previous versions to v3.00\n"
    "Reading in Old Configuration...Finished!\n"
    "Creating New Configuration file...Finished!\n"
    "\n"
    "Your old configuration file has been saved as BREVLIN.OLD.\n"
    "\n"
    "The message base and the node for Last Call are not set yet.\n"
    "Run brevset to choose the message base and the node.\n";

// GoogleTest builds a new fixture for each test, so every test starts with an empty tree of its
// own. Tests that loop over cases make further trees, because files left by one case would affect
// the next.
class BrevconvProgramTest : public ::testing::Test {
 protected:
  testsupport::ProgramResult Run() { return testsupport::RunProgram("brevconv", {}, tree.Root()); }
  testsupport::TempTree tree;
};

TEST_F(BrevconvProgramTest, ConvertsTheExampleFile) {
  tree.WriteFile("BREVLIN.CFG", kExample);
  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, kFinishedOutput);
  // The source is written under a name in capitals, while the results are read back under
  // lower-case names.
  EXPECT_EQ(tree.ReadFile("brevlin.cfg"), Converted()
                                              .Text(cfg::kAnsiFileName, "C:\\BBS\\STATS.ANS")
                                              .Text(cfg::kAsciiFileName, "C:\\BBS\\STATS.TXT")
                                              .Byte(cfg::kBbsType, 5)
                                              .Byte(cfg::kSendMessage, 1)
                                              .Address(1, 2, 3, 0)
                                              .bytes());
  EXPECT_EQ(tree.ReadFile("brevlin.old"), kExample);
  // BREVLIN.NEW holds the record only until the second rename makes it BREVLIN.CFG, so none may
  // remain after a full run.
  EXPECT_FALSE(tree.Exists("brevlin.new"));
}

TEST_F(BrevconvProgramTest, OldFiles) {
  // Three characters and 197 more make 200; the record keeps the first 150, which are the drive,
  // the backslash and 147 letters.
  const std::string longName = "C:\\" + std::string(197, 'A');
  // Together the cases fix how lines are read: missing lines and empty names leave their fields
  // unset, codes and answers match in either case, and an address without a point gets point 0. A
  // code must match exactly, so "NX " with its blank leaves the type unset although "nx" gives 1.
  const struct {
    const char* name;
    std::string old;
    RecordBytes record;
  } cases[] = {
      {"three lines", "C:\\A.ANS\r\nC:\\A.TXT\r\nnx\r\n",
       Converted()
           .Text(cfg::kAnsiFileName, "C:\\A.ANS")
           .Text(cfg::kAsciiFileName, "C:\\A.TXT")
           .Byte(cfg::kBbsType, 1)},
      {"a first line of 200 characters is cut to 150", longName + "\r\n\r\nRA\r\nY\r\n2:3/4.5\r\n",
       Converted()
           .Text(cfg::kAnsiFileName, longName.substr(0, 150))
           .Byte(cfg::kBbsType, 10)
           .Byte(cfg::kSendMessage, 1)
           .Address(2, 3, 4, 5)},
      {"a code with a trailing blank matches nothing", "\r\n\r\nNX \r\nno\r\n1:2/3\r\n",
       Converted().Address(1, 2, 3, 0)},
      {"lines ended by LF alone, a last line without an end", "a\nb\nsbbs\ny\n1:2/3",
       Converted()
           .Text(cfg::kAnsiFileName, "a")
           .Text(cfg::kAsciiFileName, "b")
           .Byte(cfg::kBbsType, 6)
           .Byte(cfg::kSendMessage, 1)
           .Address(1, 2, 3, 0)},
      {"Ctrl+Z ends the text", "a\r\nb\r\nwc\r\ny\r\n1:2/3\x1A\r\n",
       Converted()
           .Text(cfg::kAnsiFileName, "a")
           .Text(cfg::kAsciiFileName, "b")
           .Byte(cfg::kBbsType, 7)
           .Byte(cfg::kSendMessage, 1)
           .Address(1, 2, 3, 0)},
  };
  for (const auto& c : cases) {
    // A fresh directory per case is needed: a BREVLIN.OLD from the case before would stop the
    // first rename.
    testsupport::TempTree dir;
    dir.WriteFile("BREVLIN.CFG", c.old);
    const auto result = testsupport::RunProgram("brevconv", {}, dir.Root());
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_EQ(dir.ReadFile("brevlin.cfg"), c.record.bytes()) << c.name;
    // The saved file is the old one byte for byte, including what the conversion ignored, such as
    // the line end after Ctrl+Z or the 50 characters cut from the long name.
    EXPECT_EQ(dir.ReadFile("brevlin.old"), c.old) << c.name;
  }
}

// The earlier layout is five lines of text. A record of the current layout
// (a file converted already, or made by brevset) or any file with control
// bytes in its text is refused, and no file changes.
TEST_F(BrevconvProgramTest, RefusesWhatIsNotTheOldLayout) {
  // The first two cases are caught by their length of 665 bytes, the second although each byte is
  // printable. The last two have other lengths and are caught by their content. CR, LF and the
  // Ctrl+Z that ends a text are not among the refused control bytes, as the accepted files above
  // show.
  const struct {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"a record made by brevset", setuptest::SetupDefaultBytes(),
       "it is 665 bytes long, one record of the current layout"},
      {"a record of printable bytes only", std::string(665, 'A'),
       "it is 665 bytes long, one record of the current layout"},
      {"NUL bytes", kExample + std::string(3, '\0'),
       "it holds control bytes, which no line of a text configuration has"},
      {"an ESC in a name", "C:\\BBS\\\x1b[1mSTATS.ANS\r\nC:\\A.TXT\r\nnx\r\n",
       "it holds control bytes, which no line of a text configuration has"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempTree dir;
    dir.WriteFile("BREVLIN.CFG", c.file);
    const auto result = testsupport::RunProgram("brevconv", {}, dir.Root());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "Brevlin Conversion from all previous versions to v3.00\n"
              "Reading in Old Configuration...ERROR!\n");
    EXPECT_EQ(result.err, std::string("brevconv: BREVLIN.CFG is not a configuration of the earlier "
                                      "text layout: ") +
                              c.reason +
                              ". No file was changed. A configuration of the current layout "
                              "needs no conversion: run brevset to edit it.\n");
    EXPECT_EQ(dir.ReadFile("BREVLIN.CFG"), c.file);
    // One directory entry means that neither BREVLIN.NEW nor BREVLIN.OLD was made on the way to
    // the refusal.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root()), fs::directory_iterator()), 1);
  }
}

TEST_F(BrevconvProgramTest, NoOldFileIsAnErrorThatChangesNothing) {
  // An earlier backup is put there to show that a run without a source leaves it alone; it is also
  // the single entry counted below.
  tree.WriteFile("BREVLIN.OLD", "older");
  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Brevlin Conversion from all previous versions to v3.00\n"
            "Reading in Old Configuration...ERROR!\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.Root()), fs::directory_iterator()), 1);
  EXPECT_EQ(tree.ReadFile("BREVLIN.OLD"), "older");
}

// A second run finds the converted record and refuses it; an old-layout file
// converted while BREVLIN.OLD is still there stops at the first rename, with
// the new record left in BREVLIN.NEW.
TEST_F(BrevconvProgramTest, SecondRunRefusesTheRecordAndAnOldFileInTheWayStopsTheRename) {
  tree.WriteFile("BREVLIN.CFG", kExample);
  // An assertion that stops the test, since everything after it relies on the converted record and
  // on BREVLIN.OLD being there.
  ASSERT_EQ(Run().exitCode, 0);
  const std::string converted = tree.ReadFile("brevlin.cfg");
  EXPECT_EQ(Run().exitCode, 1);
  EXPECT_EQ(tree.ReadFile("brevlin.cfg"), converted);
  EXPECT_EQ(tree.ReadFile("brevlin.old"), kExample);
  EXPECT_FALSE(tree.Exists("brevlin.new"));

  // Differs from the first example in every field, so the bytes checked at the end cannot stem
  // from the first conversion.
  const std::string another = "C:\\NEW.ANS\r\nC:\\NEW.TXT\r\nra\r\nn\r\n2:3/4\r\n";
  tree.WriteFile("brevlin.cfg", another);
  const auto third = Run();
  // The exit code is the number of the runtime error, 5 for access denied, whereas a refused file
  // gives 1.
  EXPECT_EQ(third.exitCode, 5);
  // The output breaks off after the blank line: the sentence about the saved file must not appear
  // when the rename has failed.
  EXPECT_EQ(third.out,
            "Brevlin Conversion from all previous versions to v3.00\n"
            "Reading in Old Configuration...Finished!\n"
            "Creating New Configuration file...Finished!\n"
            "\n");
  EXPECT_EQ(third.err,
            "brevconv: runtime error 5 (access denied) renaming BREVLIN.CFG to BREVLIN.OLD, "
            "which already exists\n");
  EXPECT_EQ(tree.ReadFile("brevlin.old"), kExample);
  EXPECT_EQ(tree.ReadFile("brevlin.cfg"), another);
  // The record is written in full before any rename is tried, so it is complete here although it
  // never took the place of BREVLIN.CFG. The answer "n" leaves the message byte unset.
  EXPECT_EQ(tree.ReadFile("brevlin.new"), Converted()
                                              .Text(cfg::kAnsiFileName, "C:\\NEW.ANS")
                                              .Text(cfg::kAsciiFileName, "C:\\NEW.TXT")
                                              .Byte(cfg::kBbsType, 10)
                                              .Address(2, 3, 4, 0)
                                              .bytes());
}

// On a terminal the steps stand on the screen below the title bar, a runtime
// error is printed under them, and the shell goes on below.
TEST_F(BrevconvProgramTest, OnATerminal) {
  if (!testsupport::TmuxSession::Available()) GTEST_SKIP() << "tmux is missing";
  const struct {
    const char* name;
    bool oldFileThere;  // BREVLIN.OLD is there before the run
    int exitCode;
    // Only as many cells as this text has are compared. The error message is longer than a row of
    // 80 columns, so the expectation stops after its first 77 characters, before the part that
    // wraps.
    std::u32string row9;  // the last line
  } cases[] = {
      {"converted", false, 0, U"Your old configuration file has been saved as BREVLIN.OLD."},
      {"BREVLIN.OLD in the way", true, 5,
       U"brevconv: runtime error 5 (access denied) renaming BREVLIN.CFG to BREVLIN.OLD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempTree dir;
    dir.WriteFile("BREVLIN.CFG", kExample);
    if (c.oldFileThere) dir.WriteFile("BREVLIN.OLD", "older");
    // After the program the shell prints its exit code and then the terminal's line mode; the
    // final sleep keeps the session open while the screen is read. The "--" lets grep take a
    // pattern that begins with a dash.
    testsupport::TmuxSession tmux(
        dir, "cd " + testsupport::ShellQuoted(dir.Root().string()) + " && " +
                 testsupport::ShellQuoted(testsupport::ProgramPath("brevconv").string()) +
                 "; echo \"EXIT=$?\"; stty -a | grep -o -- '-*icanon'; exec sleep 60");
    ASSERT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(c.exitCode) + "\n")) << tmux.Capture();
    // A terminal left in raw mode would print "-icanon". The line break right before the word
    // makes the wait match just the restored mode.
    ASSERT_TRUE(tmux.WaitFor("\nicanon")) << tmux.Capture();
    const std::vector<std::u32string> rows = tmux.Rows();
    const std::u32string expected[] = {
        U"┌───",
        U"│ Brevlin Conversion from all previous versions to v3.00",
        U"│",
        U"└───",
        U"",
        U"Reading in Old Configuration...Finished!",
        U"Creating New Configuration file...Finished!",
        U"",
        c.row9,
    };
    // Rows are counted from 1 as on the screen, hence the minus 1 for both arrays.
    for (int y = 1; y <= 9; ++y) {
      // An empty expectation is a whole empty row.
      const std::size_t length = expected[y - 1].empty() ? 80 : expected[y - 1].size();
      EXPECT_EQ(testsupport::At(rows[y - 1], 1, length), expected[y - 1]) << "row " << y << "\n"
                                                                          << tmux.Capture();
    }
    // The terminal is back on its normal screen, not the alternate one, and its cursor is visible.
    EXPECT_EQ(tmux.Display("#{alternate_on} #{cursor_flag}"), "0 1\n");
  }
}

// A runtime error after a step's text ("Creating New Configuration
// file...") stands on a line of its own, on a terminal as in plain output.
TEST_F(BrevconvProgramTest, ARuntimeErrorStandsOnALineOfItsOwn) {
  const std::string message = "brevconv: runtime error 5 (access denied) creating BREVLIN.NEW";
  tree.WriteFile("BREVLIN.CFG", kExample);
  // Blocks the creation of the new record without any injected fault, so the real program can be
  // tested. The failure changes nothing in the tree, so the terminal run below can use it again.
  tree.MakeDir("BREVLIN.NEW");  // a directory is never replaced by the new record
  const auto plain = Run();
  EXPECT_EQ(plain.exitCode, 5);
  // The line break after the dots is what puts the error on a new line when both streams go to one
  // place.
  EXPECT_EQ(plain.out,
            "Brevlin Conversion from all previous versions to v3.00\n"
            "Reading in Old Configuration...Finished!\n"
            "Creating New Configuration file...\n");
  EXPECT_EQ(plain.err, message + "\n");

  if (!testsupport::TmuxSession::Available()) GTEST_SKIP() << "tmux is missing";
  testsupport::TmuxSession tmux(
      tree, "cd " + testsupport::ShellQuoted(tree.Root().string()) + " && " +
                testsupport::ShellQuoted(testsupport::ProgramPath("brevconv").string()) +
                "; echo \"EXIT=$?\"; exec sleep 60");
  ASSERT_TRUE(tmux.WaitFor("EXIT=5\n")) << tmux.Capture();
  const std::vector<std::u32string> rows = tmux.Rows();
  // Indexes count from 0, so these are rows 7 to 9: the unfinished step, the error directly under
  // it, and then the shell's own output.
  EXPECT_EQ(rows[6], U"Creating New Configuration file...") << tmux.Capture();
  EXPECT_EQ(rows[7], std::u32string(message.begin(), message.end())) << tmux.Capture();
  EXPECT_EQ(rows[8], U"EXIT=5") << tmux.Capture();
  EXPECT_EQ(tree.ReadFile("BREVLIN.CFG"), kExample);
}

TEST_F(BrevconvProgramTest, HelpAndVersion) {
  const auto help = testsupport::RunProgram("brevconv", {"--help"}, tree.Root());
  EXPECT_EQ(help.exitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this checks the first
  // line and leaves the rest of the help free to change.
  EXPECT_EQ(help.out.rfind("Usage: brevconv\n", 0), 0u);
  const auto version = testsupport::RunProgram("brevconv", {"--version"}, tree.Root());
  EXPECT_EQ(version.out, "brevconv 3.00\n");
  const auto unknown = testsupport::RunProgram("brevconv", {"-v"}, tree.Root());
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, "brevconv: unknown argument '-v'; brevconv takes none (see --help)\n");
  // None of the three calls may create a file, not even the one with the unknown argument.
  EXPECT_TRUE(fs::is_empty(tree.Root()));
}

// Each failure ends the program where it happens and leaves BREVLIN.CFG as
// it was, or, once it is BREVLIN.OLD, both the old and the new file.
TEST(ConverterFailureTest, FailuresEndTheProgramAndLoseNoFile) {
  using testsupport::Op;
  namespace dos = platform::dos;
  // The record that kExample converts to, needed for the case in which BREVLIN.NEW is complete but
  // cannot be renamed.
  const std::string record = Converted()
                                 .Text(cfg::kAnsiFileName, "C:\\BBS\\STATS.ANS")
                                 .Text(cfg::kAsciiFileName, "C:\\BBS\\STATS.TXT")
                                 .Byte(cfg::kBbsType, 5)
                                 .Byte(cfg::kSendMessage, 1)
                                 .Address(1, 2, 3, 0)
                                 .bytes();
  const struct {
    const char* name;
    Op op;
    // Calls are counted per operation. Rename 1 turns BREVLIN.CFG into BREVLIN.OLD and rename 2
    // turns BREVLIN.NEW into BREVLIN.CFG, so a 2 here fails between the two and leaves no
    // BREVLIN.CFG at all.
    int n;  // the n-th call of op fails
    platform::DosError code;
    // The parentheses are escaped because the text is a pattern, not a literal string.
    const char* message;
    std::optional<std::string> newFile;  // what BREVLIN.NEW holds afterwards
    bool renamed;                        // BREVLIN.CFG has become BREVLIN.OLD
  } cases[] = {
      {"BREVLIN.NEW cannot be created", Op::CreateTemp, 1, dos::kAccessDenied,
       "runtime error 5 \\(access denied\\) creating BREVLIN.NEW", std::nullopt, false},
      {"the old file cannot be read", Op::Read, 1, dos::kDiskRead,
       "runtime error 100 \\(disk read error\\) reading BREVLIN.CFG", std::nullopt, false},
      // A full disk leaves no part of BREVLIN.NEW behind.
      {"the record cannot be written", Op::Write, 1, dos::kDiskWrite,
       "runtime error 101 \\(disk write error\\) writing BREVLIN.NEW", std::nullopt, false},
      {"the second rename fails", Op::Rename, 2, dos::kAccessDenied,
       "runtime error 5 \\(access denied\\) renaming BREVLIN.NEW to BREVLIN.CFG\n", record, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempTree tree;
    // ConvertConfiguration takes no path and works on the current directory, so that has to be the
    // case's own tree.
    testsupport::ScopedCurrentDir cwd(tree.Root());
    tree.WriteFile("BREVLIN.CFG", kExample);
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
        [&] {
          // Set up inside the lambda, after the source file was written, so that preparing the
          // case does not use up the counted calls. The fault has to be armed before the
          // conversion starts.
          testsupport::FaultInjectingEnv env(platform::CurrentEnv());
          platform::ScopedEnv scoped(env);
          env.FailNth(c.op, c.n, c.code);
          PlainConsole console;
          ConvertConfiguration(console);
        },
        c.code, c.message));
    // Whichever name it now has, the old text must be unchanged.
    EXPECT_EQ(tree.ReadFile(c.renamed ? "brevlin.old" : "BREVLIN.CFG"), kExample);
    EXPECT_EQ(tree.Exists("BREVLIN.CFG"), !c.renamed);
    EXPECT_EQ(tree.Exists("brevlin.new"), c.newFile.has_value());
    if (c.newFile) {
      EXPECT_EQ(tree.ReadFile("brevlin.new"), *c.newFile);
    }
  }
}

class ConverterScreenTest : public screentest::ScreenTest {
 protected:
  // The order of these two members matters: the tree must exist before its root can become the
  // current directory, and members are destroyed in reverse, so the directory is released before
  // the tree goes.
  testsupport::TempTree tree;
  testsupport::ScopedCurrentDir cwd{tree.Root()};
};

TEST_F(ConverterScreenTest, TitleBarAndProgressTexts) {
  tree.WriteFile("BREVLIN.CFG", kExample);
  ScreenConsole console;
  ConvertConfiguration(console);
  // The arguments are first column, row and last column. The box starts at column 1 of row 1 and
  // its lower right corner stands at column 78 of row 4, with a blank beside it.
  EXPECT_EQ(Chars(screen, 1, 1, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(Chars(screen, 78, 4, 79), "\xD9 ");
  EXPECT_EQ(Chars(screen, 3, 2, 56), "Brevlin Conversion from all previous versions to v3.00");
  // The high digit is the background and the low one the text: 3F is white on cyan in the title
  // bar, 07 the normal light grey on black below it.
  EXPECT_EQ(Attrs(screen, 3, 2, 3), "\x3F");
  EXPECT_EQ(Chars(screen, 1, 6, 40), "Reading in Old Configuration...Finished!");
  EXPECT_EQ(Attrs(screen, 1, 6, 1), "\x07");
  EXPECT_EQ(Chars(screen, 1, 7, 43), "Creating New Configuration file...Finished!");
  EXPECT_EQ(Chars(screen, 1, 8, 80), std::string(80, ' '));
  EXPECT_EQ(Chars(screen, 1, 9, 58), "Your old configuration file has been saved as BREVLIN.OLD.");
  EXPECT_EQ(Chars(screen, 1, 10, 80), std::string(80, ' '));
  EXPECT_EQ(Chars(screen, 1, 11, 60),
            "The message base and the node for Last Call are not set yet.");
  EXPECT_EQ(Chars(screen, 1, 12, 52), "Run brevset to choose the message base and the node.");
}

TEST_F(ConverterScreenTest, ConvertedFileShowsErrorsForTheFieldsLeftZero) {
  tree.WriteFile("BREVLIN.CFG", kExample);
  PlainConsole console;
  // Keeps the converter's progress lines out of the test's own output.
  testing::internal::CaptureStdout();
  ConvertConfiguration(console);
  testing::internal::GetCapturedStdout();
  // The keys are queued before the editor starts, as it reads them while it runs: four Downs,
  // Enter to open the message base screen, and two Escapes to leave.
  for (int i = 0; i < 4; ++i) keys.PressExtended(platform::key::kDown);
  keys.Press(platform::key::kEnter);
  keys.Press(platform::key::kEscape);
  keys.Press(platform::key::kEscape);
  // Starts out empty, so the address seen on the screen must come from the file just converted.
  stats::ConfigRecord record;
  setup::EditConfiguration(record);
  EXPECT_EQ(Chars(keys.seen[0], 12, 13, 36), "Node # for Last Call: 0  ");
  // Counted from 0, the sixth key is the first Escape, so this is the screen that Enter opened.
  const platform::TextScreen& base = keys.seen[5];
  EXPECT_EQ(Chars(base, 14, 14, 41), "Message Format      : ERROR!");
  EXPECT_EQ(Chars(base, 14, 16, 43), "Message Base Type   : ERROR!  ");
  EXPECT_EQ(Chars(base, 14, 19, 40), "Your Address        : 1:2/3");
  // A key left over would mean that the editor ended earlier than the sequence expects.
  EXPECT_TRUE(keys.Exhausted());
}

}  // namespace
}  // namespace convert
