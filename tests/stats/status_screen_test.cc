/*
 * Drives a StatusScreen and reads the result back cell by cell from the shared platform Screen(),
 * whose columns and rows count from 1. The fixture gives each test a blank screen and installs a
 * fake clock as the current environment, so a test can ask which waits were requested. The tests
 * for output without a terminal capture stdout instead and check that the grid stayed blank. The
 * last test covers the decision whether to wait at all.
 */
#include "stats/status_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "support/fault_env.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using platform::Screen;
using testsupport::FakeClockEnv;

// Attributes: foreground + 16 * background.
constexpr std::uint8_t kBlue = 0x01, kBrightBlue = 0x09, kDarkGrey = 0x08, kBrightCyan = 0x0B,
                       kCyan = 0x03, kLightGrey = 0x07, kWhite = 0x0F, kLightRed = 0x0C;

// Reads characters only; colours need their own check. The bytes stay as the screen holds them, so
// a shadow cell compares equal to "\xDF".
std::string Text(int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(Screen().At(x + i, y).ch);
  return text;
}

// Both ends are included, so x1 == x2 checks a single cell, as the corners and side edges do.
// EXPECT rather than ASSERT lets a shifted frame report every wrong cell in one run.
void ExpectRun(int x1, int x2, int y, std::uint8_t ch, std::uint8_t attr) {
  for (int x = x1; x <= x2; ++x) {
    EXPECT_EQ(Screen().At(x, y).ch, ch) << "column " << x << " row " << y;
    EXPECT_EQ(Screen().At(x, y).attr, attr) << "column " << x << " row " << y;
  }
}

class StatusScreenTest : public ::testing::Test {
 protected:
  // The fake clock wraps the environment that was current before it, then scoped_ installs the
  // clock. Members are built in declaration order and destroyed in reverse, so clock_ must stay
  // declared before scoped_, which refers to it.
  StatusScreenTest() : clock_(platform::CurrentEnv()), scoped_(clock_) {
    // The screen outlives a single test; without a new one, cells drawn by an earlier test could
    // satisfy or break the checks here.
    Screen() = platform::TextScreen();
  }
  FakeClockEnv clock_;
  platform::ScopedEnv scoped_;
  // The second argument turns the waits on, which the EndScreen test needs in order to see its
  // pause.
  StatusScreen screen_{StatusScreen::Output::kScreen, true};
};

// The frame covers columns 1 to 73 and rows 2 to 11. Its shadow lies one column right and one row
// down, so it begins at row 3 in column 74 and at column 2 in row 12.
TEST_F(StatusScreenTest, StartupScreenDrawsTheTitleFrameWithItsShadow) {
  screen_.ShowStartupScreen("3.00");
  EXPECT_EQ(Screen().At(1, 2).ch, 0xDA);
  ExpectRun(2, 72, 2, 0xC4, kBlue);
  EXPECT_EQ(Screen().At(73, 2).ch, 0xBF);
  for (int y = 3; y <= 10; ++y) {
    ExpectRun(1, 1, y, 0xB3, kBlue);
    ExpectRun(73, 73, y, 0xB3, kBlue);
    ExpectRun(74, 74, y, 0xDB, kDarkGrey);
  }
  ExpectRun(1, 1, 11, 0xC0, kBlue);
  ExpectRun(2, 72, 11, 0xC4, kBlue);
  ExpectRun(73, 73, 11, 0xD9, kBlue);
  ExpectRun(74, 74, 11, 0xDB, kDarkGrey);
  EXPECT_EQ(Screen().At(1, 12).ch, ' ');
  ExpectRun(2, 74, 12, 0xDF, kDarkGrey);
  // The rows directly above and below must be blank, which catches a frame drawn one row too high
  // or too low.
  EXPECT_EQ(Text(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(1, 13, 80), std::string(80, ' '));
}

TEST_F(StatusScreenTest, StartupScreenWritesTheNameInLargeLettersInsideTheFrame) {
  screen_.ShowStartupScreen("3.00");
  const std::set<std::uint8_t> halfBlocks = {' ', 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
  int lit = 0;
  for (int y = 3; y <= 7; ++y) {
    for (int x = 2; x <= 72; ++x) {
      const platform::Cell cell = Screen().At(x, y);
      EXPECT_TRUE(halfBlocks.count(cell.ch)) << "column " << x << " row " << y;
      if (cell.ch == ' ') continue;
      ++lit;
      // The low four bits are the foreground, the high four the background: 0x0B is bright cyan on
      // black, 0x3B bright cyan on cyan, and both are accepted.
      EXPECT_EQ(cell.attr & 0x0F, kBrightCyan) << "column " << x << " row " << y;
      EXPECT_TRUE(cell.attr >> 4 == 0 || cell.attr >> 4 == 3) << "column " << x << " row " << y;
    }
  }
  // Blank cells pass the loop above, so without this count an empty frame would pass too.
  EXPECT_GT(lit, 100);
  // Row 8 is left out because the version line stands there.
  for (int y = 9; y <= 10; ++y) EXPECT_EQ(Text(2, y, 71), std::string(71, ' ')) << y;
}

// The inside of the box is 57 columns wide, 9 to 65: 20 line cells, the 17 characters of the
// title, then 20 line cells again.
TEST_F(StatusScreenTest, StartupScreenDrawsTheStatusBoxAndTheVersionLine) {
  screen_.ShowStartupScreen("3.00");
  ExpectRun(8, 8, 14, 0xDA, kBlue);
  ExpectRun(9, 28, 14, 0xC4, kBlue);
  EXPECT_EQ(Text(29, 14, 17), "[ Status Report ]");
  EXPECT_EQ(Screen().At(29, 14).attr, kBrightBlue);
  // Column 31 is the first letter after "[ "; the brackets at 29 and 45 have the frame's brighter
  // blue instead.
  EXPECT_EQ(Screen().At(31, 14).attr, kBrightCyan);
  EXPECT_EQ(Screen().At(45, 14).attr, kBrightBlue);
  ExpectRun(46, 65, 14, 0xC4, kBlue);
  ExpectRun(66, 66, 14, 0xBF, kBlue);
  for (int y = 15; y <= 16; ++y) {
    ExpectRun(8, 8, y, 0xB3, kBlue);
    EXPECT_EQ(Text(9, y, 57), std::string(57, ' '));
    ExpectRun(66, 66, y, 0xB3, kBlue);
  }
  ExpectRun(8, 8, 17, 0xC0, kBlue);
  ExpectRun(9, 65, 17, 0xC4, kBlue);
  ExpectRun(66, 66, 17, 0xD9, kBlue);
  for (int y = 15; y <= 17; ++y) ExpectRun(67, 67, y, 0xDB, kDarkGrey);
  ExpectRun(9, 67, 18, 0xDF, kDarkGrey);
  EXPECT_EQ(Screen().At(8, 18).ch, ' ');

  EXPECT_EQ(Text(3, 8, 21), "Version Number - 3.00");
  ExpectRun(3, 3, 8, 'V', kLightGrey);
  ExpectRun(18, 18, 8, '-', kCyan);
  ExpectRun(20, 20, 8, '3', kWhite);
  EXPECT_FALSE(Screen().CursorVisible());
  EXPECT_TRUE(clock_.Sleeps().empty());
}

TEST_F(StatusScreenTest, StatusTextsOverwriteOnlyAsFarAsTheyReach) {
  screen_.ShowStartupScreen("3.00");
  screen_.ShowStatus("Creating ASCII Display File");
  screen_.ShowStatus("Message Saved");
  // The first text has 27 characters and the second 13, so the last 14 of the first, "I Display
  // File", remain. Padded to 24 characters below, the same text leaves just "ile".
  EXPECT_EQ(Text(11, 16, 27), "Message SavedI Display File");
  EXPECT_EQ(Screen().At(11, 16).attr, kWhite);
  EXPECT_EQ(Screen().CursorX(), 1);
  EXPECT_EQ(Screen().CursorY(), 17);
  screen_.ShowStatus("Message Saved           ");
  EXPECT_EQ(Text(11, 16, 27), "Message Saved           ile");
}

TEST_F(StatusScreenTest, ALongStatusTextRunsPastTheBoxOntoTheNextRow) {
  screen_.ShowStartupScreen("3.00");
  const std::string area = "JC:\\" + std::string(127 - 3, 'P');  // 128 characters
  screen_.ShowStatus("Unable to open " + area);
  // Columns 11 to 80 hold the first 70 characters, row 17 the other 73.
  EXPECT_EQ(Text(11, 16, 70), ("Unable to open " + area).substr(0, 70));
  // "Unable to open " takes 15 of the 70 columns, so 55 characters of the area fit on row 16 and
  // 128 - 55 = 73 go to row 17.
  EXPECT_EQ(Text(1, 17, 73), area.substr(55));
  EXPECT_EQ(Text(9, 18, 3), "\xDF\xDF\xDF");  // the shadow below stays
  EXPECT_EQ(Screen().CursorX(), 1);
  EXPECT_EQ(Screen().CursorY(), 18);
}

// The screen stands as the run leaves it, and the cursor is given back on the
// row below the hint.
TEST_F(StatusScreenTest, FdSysFailureLeavesItsLinesAndShowsTheCursorBelowThem) {
  screen_.ShowStartupScreen("3.00");
  screen_.ShowFdSysFailure();
  EXPECT_EQ(Text(11, 16, 20), "FD.SYS Was Not Found");
  ExpectRun(3, 3, 21, 0xFE, kLightRed);
  const std::string hint = "You must add SET IM=[Intermail Directory] to your autoexec.bat";
  EXPECT_EQ(Text(5, 21, static_cast<int>(hint.size())), hint);
  EXPECT_EQ(Screen().At(5, 21).attr, kWhite);
  EXPECT_EQ(Screen().At(1, 2).ch, 0xDA);  // the screen stays
  EXPECT_TRUE(Screen().CursorVisible());
  EXPECT_EQ(Screen().CursorY(), 22);
}

TEST_F(StatusScreenTest, EndScreenWaitsThenClearsAndShowsTheCursor) {
  screen_.ShowStartupScreen("3.00");
  screen_.EndScreen();
  // Comparing the whole list also fails on a second wait, not just on a wrong length.
  EXPECT_EQ(clock_.Sleeps(), std::vector<std::uint32_t>{2000});
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Text(1, y, 80), std::string(80, ' ')) << y;
  // Text() cannot see colours: a screen cleared to blanks on a coloured background would pass the
  // loop above.
  EXPECT_EQ(Screen().At(1, 1).attr >> 4, 0);
  EXPECT_TRUE(Screen().CursorVisible());
}

// The constructor's flag governs both a direct Wait and the pause inside EndScreen.
TEST_F(StatusScreenTest, WaitsAreSkippedWhenTurnedOff) {
  StatusScreen unpaced(StatusScreen::Output::kScreen, false);
  unpaced.Wait(700);
  unpaced.EndScreen();
  EXPECT_TRUE(clock_.Sleeps().empty());
}

TEST_F(StatusScreenTest, WithoutATerminalTextsArePlainLinesAndNothingIsDrawn) {
  StatusScreen plain(StatusScreen::Output::kPlainLines, false);
  ::testing::internal::CaptureStdout();
  plain.ShowStartupScreen("3.00");
  plain.ShowStatus("Reading LASTCALL.IM     ");
  plain.ShowStatus("Unable to open FC:\\NO\\AREA");
  plain.ShowFdSysFailure();
  plain.EndScreen();
  // Starting and ending print nothing, and the blanks that pad a status text on the screen are
  // dropped from its line.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Reading LASTCALL.IM\n"
            "Unable to open FC:\\NO\\AREA\n"
            "FD.SYS Was Not Found\n"
            "You must add SET IM=[Intermail Directory] to your autoexec.bat\n");
  EXPECT_EQ(Text(1, 2, 80), std::string(80, ' '));
  EXPECT_EQ(Text(11, 16, 20), std::string(20, ' '));
}

// A configured path is printed in a status text: its escape sequences and
// bells are shown, never acted on, and its letters come out as UTF-8.
TEST_F(StatusScreenTest, PlainLinesShowControlBytesOfAPathAsPictures) {
  StatusScreen plain(StatusScreen::Output::kPlainLines, false);
  ::testing::internal::CaptureStdout();
  // The literal is split after \x1B because "c" is a hex digit and would otherwise be read as part
  // of the escape.
  plain.ShowStatus(
      "Unable to open FC:\\\x1B[2J\x1B"
      "c\x07M\x84RZ");
  // 0x1B becomes U+241B and 0x07 becomes U+2407, the Unicode pictures for these controls; 0x84 is
  // a-umlaut in CP437, hence C3 A4.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Unable to open FC:\\\xE2\x90\x9B[2J\xE2\x90\x9B"
            "c\xE2\x90\x87M\xC3\xA4RZ\n");
}

TEST(FixedWaits, OnlyForATerminalAndNotWithNoWait) {
  {
    // The inner block ends this setting before the variable is set again below.
    testsupport::ScopedVariable noWait("BREVLIN_NOWAIT", "1");
    EXPECT_FALSE(FixedWaitsWanted());
  }
  testsupport::ScopedVariable noWait("BREVLIN_NOWAIT", "0");
  // "0" counts as not set, so the answer depends on stdout alone; comparing with
  // StdoutIsTerminal() lets the test pass both under ctest and by hand.
  EXPECT_EQ(FixedWaitsWanted(), platform::StdoutIsTerminal());
}

}  // namespace
}  // namespace stats
