/*
 * Checks how AnsiConsole turns a stream of bytes into characters, colours and cursor moves on a
 * TextScreen. Each test puts a console over a fresh screen, writes bytes to it and reads cells or
 * the cursor back from the screen. One test draws a whole banner and compares it region by region;
 * the others take one kind of behaviour at a time. Tests with a case table build a new screen and
 * console per case, so no colour, saved position or half-read sequence passes from one case to the
 * next. Columns and rows count from 1, up to 80 and 25.
 */
#include "platform/ansi_console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::AnsiConsole;
using platform::Cell;
using platform::TextScreen;

// Kept as a string of its own because a \x escape takes in every hex digit after it: "\x1b"
// directly followed by A or B in one literal would be read as a single, longer number.
const std::string kEsc = "\x1b";
// Both bytes are needed to start a new row, since a line feed alone keeps the column.
const std::string kCrLf = "\r\n";

// A negative n would become a huge size_t, which std::string refuses with length_error; the calls
// here pass positive counts.
std::string Times(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// Expects every cell of row y from x1 to x2 to be `cell`.
void ExpectRun(const TextScreen& screen, int y, int x1, int x2, Cell cell) {
  // Both ends are included, so 2 to 72 checks 71 cells; with x1 greater than x2 nothing is
  // checked.
  for (int x = x1; x <= x2; ++x) {
    EXPECT_EQ(screen.At(x, y), cell) << "column " << x << ", row " << y;
  }
}

// Expects the bytes of `text` in row y from column x1 on, one cell per byte, all in the attribute
// `attr`.
void ExpectText(const TextScreen& screen, int y, int x1, const std::string& text,
                std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int x = x1 + static_cast<int>(i);
    // The cast keeps bytes above 0x7F as they are, since a plain char may be signed: '\xDC' has to
    // compare as 0xDC, not as a negative number.
    EXPECT_EQ(screen.At(x, y), (Cell{static_cast<std::uint8_t>(text[i]), attr}))
        << "column " << x << ", row " << y;
  }
}

// The generator's start-up banner, piece by piece, each piece ended by CR LF,
// a long row split with ESC[s / ESC[u.
std::string Banner() {
  const char hLine = '\xC4', vLine = '\xB3', block = '\xDB', upperHalf = '\xDF';
  std::string b;
  // Clearing sends the cursor home, so the line end that follows leaves row 1 blank and starts the
  // frame on row 2.
  b += kEsc + "[?7h" + kEsc + "[40m" + kEsc + "[2J" + kCrLf;
  // Title frame, rows 2 to 12.
  b += kEsc + "[0;34m\xDA" + Times(40, hLine) + kEsc + "[s" + kCrLf;
  // The corner and 40 lines filled columns 1 to 41, so the position was saved at column 42.
  // Restoring it undoes the line end, and 31 more lines reach column 72, with the corner in 73.
  b += kEsc + "[u" + Times(31, hLine) + "\xBF" + kCrLf;
  for (int row = 3; row <= 7; ++row) {
    // The widths must add up to the frame: bar in 1, blank in 2, glyphs in 3 to 8, 64 blanks in 9
    // to 72, bar in 73 and shadow in 74.
    b += kEsc + "[0;34m" + vLine + " " + kEsc + "[1;36m\xDC\xDD\xDE\xDF" + kEsc + "[46m\xDF\xDC" +
         kEsc + "[40m" + Times(64, ' ') + kEsc + "[0;34m" + vLine + kEsc + "[1;30m" + block + kCrLf;
  }
  for (int row = 8; row <= 10; ++row) {
    // The cursor stands at column 2 after the left bar, and 71 steps right bring it to 73. The
    // cells stepped over are not written and keep what the clearing gave them.
    b += kEsc + "[0;34m" + vLine + kEsc + "[71C" + vLine + kEsc + "[1;30m" + block + kCrLf;
  }
  b += kEsc + "[0;34m\xC0" + Times(71, hLine) + "\xD9" + kEsc + "[1;30m" + block + kCrLf;
  // No colour is set here: the row takes the dark grey left by the shadow block that ended the row
  // above, as a line end does not reset colours.
  b += " " + Times(73, upperHalf) + kCrLf;
  b += kCrLf;  // row 13 stays empty
  // Status box, rows 14 to 18.
  b += kEsc + "[0;34m       \xDA" + Times(20, hLine) + kEsc + "[1m[ " + kEsc +
       "[36mStatus Report " + kEsc + "[34m]" + kEsc + "[0;34m" + Times(20, hLine) + "\xBF" + kCrLf;
  for (int row = 15; row <= 16; ++row) {
    b += kEsc + "[0;34m       " + vLine + kEsc + "[57C" + vLine + kEsc + "[1;30m" + block + kCrLf;
  }
  b += kEsc + "[0;34m       \xC0" + Times(57, hLine) + "\xD9" + kEsc + "[1;30m" + block + kCrLf;
  b += "        " + Times(59, upperHalf) + kCrLf;
  b += kEsc + "[0m";
  return b;
}

// The expected columns follow from the run lengths in Banner(), so a change to one has to be made
// in the other as well.
TEST(AnsiConsoleTest, DrawsTheGeneratorBannerOnItsCellsAndColours) {
  TextScreen screen;
  // A filler that the banner never uses makes a cell missed by the clearing show up as a wrong
  // character and a wrong colour.
  screen.Fill(1, 1, 80, 25, Cell{'#', 0x4E});  // what was on the screen before
  AnsiConsole console(screen);
  console.Write(Banner());

  // The low four bits are the foreground, with 8 as the bright bit, and the next three the
  // background: bright cyan is 8 + 3 = 0x0B, and on cyan 0x3B.
  const std::uint8_t blue = 0x01, darkGrey = 0x08, brightBlue = 0x09, brightCyan = 0x0B;
  ExpectRun(screen, 1, 1, 80, Cell{' ', 0x07});
  // Title frame.
  EXPECT_EQ(screen.At(1, 2), (Cell{0xDA, blue}));
  ExpectRun(screen, 2, 2, 72, Cell{0xC4, blue});
  EXPECT_EQ(screen.At(73, 2), (Cell{0xBF, blue}));
  ExpectRun(screen, 2, 74, 80, Cell{' ', 0x07});
  for (int y = 3; y <= 10; ++y) {
    EXPECT_EQ(screen.At(1, y), (Cell{0xB3, blue})) << "row " << y;
    EXPECT_EQ(screen.At(73, y), (Cell{0xB3, blue})) << "row " << y;
    EXPECT_EQ(screen.At(74, y), (Cell{0xDB, darkGrey})) << "row " << y;
  }
  for (int y = 3; y <= 7; ++y) {
    ExpectText(screen, y, 3, "\xDC\xDD\xDE\xDF", brightCyan);
    ExpectText(screen, y, 7, "\xDF\xDC", 0x3B);  // bright cyan on cyan
    // ESC[40m changes only the background, so these blanks still carry the bright cyan foreground.
    ExpectRun(screen, y, 9, 72, Cell{' ', brightCyan});
  }
  for (int y = 8; y <= 10; ++y) ExpectRun(screen, y, 2, 72, Cell{' ', 0x07});
  EXPECT_EQ(screen.At(1, 11), (Cell{0xC0, blue}));
  ExpectRun(screen, 11, 2, 72, Cell{0xC4, blue});
  EXPECT_EQ(screen.At(73, 11), (Cell{0xD9, blue}));
  EXPECT_EQ(screen.At(74, 11), (Cell{0xDB, darkGrey}));
  EXPECT_EQ(screen.At(1, 12).ch, ' ');
  ExpectRun(screen, 12, 2, 74, Cell{0xDF, darkGrey});
  ExpectRun(screen, 13, 1, 80, Cell{' ', 0x07});
  // Status box with its caption.
  EXPECT_EQ(screen.At(8, 14), (Cell{0xDA, blue}));
  ExpectRun(screen, 14, 9, 28, Cell{0xC4, blue});
  ExpectText(screen, 14, 29, "[ ", brightBlue);
  ExpectText(screen, 14, 31, "Status Report ", brightCyan);
  ExpectText(screen, 14, 45, "]", brightBlue);
  ExpectRun(screen, 14, 46, 65, Cell{0xC4, blue});
  EXPECT_EQ(screen.At(66, 14), (Cell{0xBF, blue}));
  for (int y = 15; y <= 16; ++y) {
    EXPECT_EQ(screen.At(8, y), (Cell{0xB3, blue}));
    ExpectRun(screen, y, 9, 65, Cell{' ', 0x07});
    EXPECT_EQ(screen.At(66, y), (Cell{0xB3, blue}));
    EXPECT_EQ(screen.At(67, y), (Cell{0xDB, darkGrey}));
  }
  EXPECT_EQ(screen.At(8, 17), (Cell{0xC0, blue}));
  ExpectRun(screen, 17, 9, 65, Cell{0xC4, blue});
  EXPECT_EQ(screen.At(66, 17), (Cell{0xD9, blue}));
  EXPECT_EQ(screen.At(67, 17), (Cell{0xDB, darkGrey}));
  // These blanks were printed, so they have the shadow's colour, unlike the untouched cells of row
  // 19.
  ExpectRun(screen, 18, 1, 8, Cell{' ', darkGrey});
  ExpectRun(screen, 18, 9, 67, Cell{0xDF, darkGrey});
  ExpectRun(screen, 19, 1, 80, Cell{' ', 0x07});
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 19);
}

TEST(AnsiConsoleTest, GraphicsRenditionGivesThePcAttribute) {
  struct Case {
    std::string sequences;
    std::uint8_t attr;
  };
  // ANSI and the PC number colours differently: red is 1 in ANSI but 4 in the attribute, so 41;33
  // gives 0x46. In 1;33;44;7 the foreground 6 and background 1 change places, and bold adds 8,
  // giving 0x69.
  const Case cases[] = {
      {"", 0x07},
      {"[0;34m", 0x01},  // blue frames
      {"[1;30m", 0x08},  // dark grey shadow
      {"[1;36m", 0x0B},
      {"[1;36m\x1b[30m", 0x08},  // black shown dark grey while bold is on
      {"[1;36m\x1b[46m", 0x3B},
      {"[1;37;40m", 0x0F},
      {"[0;36;37m", 0x07},     // reset, cyan, then white
      {"[1;37m\x1b[m", 0x07},  // an empty list resets
      {"[31m", 0x04},
      {"[32m", 0x02},
      {"[33m", 0x06},
      {"[35m", 0x05},
      {"[41;33m", 0x46},
      {"[44m", 0x17},
      {"[5;31m", 0x84},
      {"[7m", 0x70},
      {"[1;33;44;7m", 0x69},  // reverse swaps the colours, bold stays bright
      {"[38;2;255m", 0x07},   // codes outside the driver's set change nothing
  };
  for (const Case& c : cases) {
    TextScreen screen;
    AnsiConsole console(screen);
    // The first sequence of a case gets its ESC here, while later ones in the same string bring
    // their own. The empty case prints only the x and so shows the starting colour.
    console.Write((c.sequences.empty() ? "" : kEsc + c.sequences) + "x");
    EXPECT_EQ(screen.At(1, 1), (Cell{'x', c.attr})) << c.sequences;
  }
}

TEST(AnsiConsoleTest, CursorSequencesMoveWithinTheScreen) {
  struct Case {
    std::string sequence;
    int x, y;  // from column 10, row 5
  };
  // Missing or zero positions count as 1, and moves stop at the edge: 30 rows down from row 5 ends
  // on row 25, not 35.
  const Case cases[] = {
      {"[12;40H", 40, 12}, {"[12;40f", 40, 12},   {"[H", 1, 1},    {"[7H", 1, 7},
      {"[;7H", 7, 1},      {"[99;99H", 80, 25},   {"[0;0H", 1, 1}, {"[A", 10, 4},
      {"[3A", 10, 2},      {"[9A", 10, 1},        {"[B", 10, 6},   {"[30B", 10, 25},
      {"[C", 11, 5},       {"[42C", 52, 5},       {"[99C", 80, 5}, {"[D", 9, 5},
      {"[20D", 1, 5},      {"[1;5H\x1b[u", 1, 1},  // nothing saved yet: home
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.SetCursorScreenPos(10, 5);
    AnsiConsole console(screen);
    console.Write(kEsc + c.sequence);
    EXPECT_EQ(screen.CursorX(), c.x) << c.sequence;
    EXPECT_EQ(screen.CursorY(), c.y) << c.sequence;
  }
}

TEST(AnsiConsoleTest, SaveAndRestoreContinueARowAcrossALineEnd) {
  // The display files split long rows this way.
  TextScreen screen;
  AnsiConsole console(screen);
  console.Write(kEsc + "[0;34m\xDA" + Times(55, '\xC4') + kEsc + "[s" + kCrLf);
  // The second write resumes at column 57, so 20 lines end in column 76 and the corner falls in
  // 77, still in the blue set by the first write.
  console.Write(kEsc + "[u" + Times(20, '\xC4') + "\xBF" + kEsc + "[2;1H\xB3" + kCrLf);
  EXPECT_EQ(screen.At(1, 1), (Cell{0xDA, 0x01}));
  ExpectRun(screen, 1, 2, 76, Cell{0xC4, 0x01});
  EXPECT_EQ(screen.At(77, 1), (Cell{0xBF, 0x01}));
  EXPECT_EQ(screen.At(1, 2), (Cell{0xB3, 0x01}));
  EXPECT_EQ(screen.CursorY(), 3);
}

TEST(AnsiConsoleTest, ClearingUsesTheWholeScreenAndTheCurrentColours) {
  TextScreen screen;
  screen.Fill(1, 1, 80, 25, Cell{'#', 0x07});
  screen.Window(10, 10, 20, 12);  // the ordinary text output's window plays no part
  AnsiConsole console(screen);
  console.Write(kEsc + "[44m" + kEsc + "[2J");
  ExpectRun(screen, 1, 1, 80, Cell{' ', 0x17});
  ExpectRun(screen, 25, 1, 80, Cell{' ', 0x17});
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 1);

  // Only the part from the cursor to the row's end may be erased, so columns 1 to 74 must keep the
  // filler; the cursor stays at 75.
  screen.Fill(1, 3, 80, 3, Cell{'#', 0x07});
  console.Write(kEsc + "[3;75H" + kEsc + "[0m" + kEsc + "[K");
  ExpectRun(screen, 3, 1, 74, Cell{'#', 0x07});
  ExpectRun(screen, 3, 75, 80, Cell{' ', 0x07});
  EXPECT_EQ(screen.CursorX(), 75);
  EXPECT_EQ(screen.At(1, 4).ch, ' ');

  screen.Fill(1, 5, 80, 5, Cell{'#', 0x07});
  console.Write(kEsc + "[5;1H" + kEsc + "[J" + kEsc + "[1J");  // only 2J clears
  ExpectRun(screen, 5, 1, 80, Cell{'#', 0x07});
}

TEST(AnsiConsoleTest, LineWrapOnContinuesOnTheNextRowAndScrollsAtTheBottom) {
  TextScreen screen;
  AnsiConsole console(screen);
  // No ESC[?7h comes first, so this also shows that wrapping is on from the start.
  console.Write(kEsc + "[1;79Habc");
  EXPECT_EQ(screen.At(79, 1).ch, 'a');
  EXPECT_EQ(screen.At(80, 1).ch, 'b');
  EXPECT_EQ(screen.At(1, 2).ch, 'c');

  // Writing the last cell scrolls at once, without waiting for another character: "top" leaves the
  // screen, the c from row 2 moves to row 1 and X to row 24. The new bottom row is blank in the
  // current colours, 0x47.
  console.Write(kEsc + "[1;1Htop" + kEsc + "[25;80H" + kEsc + "[41mX");
  EXPECT_EQ(screen.At(1, 1).ch, 'c') << "the screen scrolled up one row";
  EXPECT_EQ(screen.At(80, 24), (Cell{'X', 0x47}));
  ExpectRun(screen, 25, 1, 80, Cell{' ', 0x47});
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 25);
}

TEST(AnsiConsoleTest, LineWrapOffOverwritesTheLastColumn) {
  TextScreen screen;
  AnsiConsole console(screen);
  // With wrapping off the cursor stays in column 80, so b is written there and c replaces it.
  console.Write(kEsc + "[?7l" + kEsc + "[1;79Habc");
  EXPECT_EQ(screen.At(79, 1).ch, 'a');
  EXPECT_EQ(screen.At(80, 1).ch, 'c');
  EXPECT_EQ(screen.At(1, 2).ch, ' ');
  EXPECT_EQ(screen.CursorX(), 80);
  console.Write(kEsc + "[?7h" + kEsc + "[2;80Hde");
  EXPECT_EQ(screen.At(80, 2).ch, 'd');
  EXPECT_EQ(screen.At(1, 3).ch, 'e');
}

TEST(AnsiConsoleTest, ControlBytesAct) {
  struct Case {
    std::string bytes;
    std::string row;  // columns 1 to 20 of row 2 afterwards
    int x, y;
  };
  // A backspace moves without erasing and stops at column 1, and the bell takes no column. A tab
  // from column 3 fills up to 8, so c lands in 9 and the cursor ends at 10.
  const Case cases[] = {
      {"abc\rX", "Xbc", 2, 2},
      {"abc\nX", "abc", 5, 3},  // line feed keeps the column
      {"abc\b\bX", "aXc", 3, 2},
      {"\bX", "X", 2, 2},
      {"ab\tc", "ab      c", 10, 2},  // a tab is blanks up to the next eighth column
      {"abcdefgh\tc", "abcdefgh        c", 18, 2},
      {"a\ab", "ab", 3, 2},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    // Dots tell the blanks a tab writes from cells it would merely have skipped.
    screen.Fill(1, 1, 80, 25, Cell{'.', 0x07});
    screen.SetCursorScreenPos(1, 2);
    AnsiConsole console(screen);
    console.Write(c.bytes);
    std::string row;
    for (int x = 1; x <= static_cast<int>(c.row.size()); ++x)
      row += static_cast<char>(screen.At(x, 2).ch);
    EXPECT_EQ(row, c.row) << c.bytes;
    EXPECT_EQ(screen.CursorX(), c.x) << c.bytes;
    EXPECT_EQ(screen.CursorY(), c.y) << c.bytes;
  }
}

TEST(AnsiConsoleTest, SequencesSplitAcrossWritesStillAct) {
  TextScreen screen;
  AnsiConsole console(screen);
  const std::string bytes = kEsc + "[1;36m" + kEsc + "[12;40HA";
  // One byte per call forces the console to keep an unfinished sequence, and the colour already
  // set, between calls.
  for (char c : bytes) console.Write(std::string(1, c));
  EXPECT_EQ(screen.At(40, 12), (Cell{'A', 0x0B}));
}

TEST(AnsiConsoleTest, UnknownOrBrokenSequencesShowNothingOfThemselves) {
  struct Case {
    std::string bytes;
    std::string shown;  // row 1 from column 1
  };
  // In the last case 62 of the 100 digits vanish along with ESC and [, 64 bytes in all; the other
  // 38 and the m appear as plain text.
  const Case cases[] = {
      {kEsc + "[5nAB", "AB"},    // unknown final: swallowed
      {kEsc + "[?25lAB", "AB"},  // unknown private mode
      {kEsc + "[12\rAB", "AB"},  // broken off by CR, which still acts
      {kEsc + "AB",
       "\x1b"
       "AB"},  // ESC not followed by [ is a glyph
      {kEsc + "[" + Times(100, '1') + "mAB", Times(38, '1') + "mAB"},  // too long: text
  };
  for (const Case& c : cases) {
    TextScreen screen;
    AnsiConsole console(screen);
    console.Write(c.bytes);
    std::string row;
    for (int x = 1; x <= static_cast<int>(c.shown.size()); ++x)
      row += static_cast<char>(screen.At(x, 1).ch);
    EXPECT_EQ(row, c.shown);
  }
}

}  // namespace
