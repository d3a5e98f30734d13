/*
 * Checks an in-memory text screen of 80 by 25 cells, each a character byte and a colour attribute,
 * with a cursor, a current colour and a window. Write puts text at the cursor in the current
 * colour, and wrapping, scrolling and clearing stay inside the window. Two kinds of coordinates
 * are in use, both counted from 1: At, CursorX and CursorY refer to the screen, while GotoXY,
 * WhereX and WhereY refer to the window. With a window whose corner is at column 11, WhereX 20 is
 * CursorX 30.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace {

using platform::Cell;
using platform::TextScreen;

// The characters of screen row `y` from column x1 to x2.
std::string RowText(const TextScreen& screen, int y, int x1 = 1, int x2 = TextScreen::kColumns) {
  // Both columns are included and are screen columns, whatever the window is. Bytes are copied as
  // they are, so glyphs compare by their code page 437 value.
  std::string text;
  for (int x = x1; x <= x2; ++x) text += static_cast<char>(screen.At(x, y).ch);
  return text;
}

void ExpectWindow(const TextScreen& screen, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(screen.WindowLeft(), x1);
  EXPECT_EQ(screen.WindowTop(), y1);
  EXPECT_EQ(screen.WindowRight(), x2);
  EXPECT_EQ(screen.WindowBottom(), y2);
}

TEST(TextScreenTest, StartsBlankLightGreyOnBlackWithTheWholeScreenAsWindow) {
  TextScreen screen;
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', 0x07}));
  ExpectWindow(screen, 1, 1, 80, 25);
  EXPECT_EQ(screen.TextAttr(), 0x07);
}

TEST(TextScreenTest, CellsAreInVideoMemoryOrder) {
  TextScreen screen;
  // Column x, row y is byte (y - 1) * 160 + (x - 1) * 2 of video memory: cell
  // (y - 1) * 80 + (x - 1).
  screen.At(3, 2) = Cell{'A', 0x1E};
  // Row 2, column 3 is 1 * 80 + 2 = 82: CellAt counts from 0, At from 1.
  EXPECT_EQ(screen.CellAt(82), (Cell{'A', 0x1E}));
  // The last of the 2000 cells, written through one accessor and read back through the other.
  screen.CellAt(1999) = Cell{'Z', 0x70};
  EXPECT_EQ(screen.At(80, 25), (Cell{'Z', 0x70}));
}

TEST(TextScreenTest, WritePutsGlyphsInTheCurrentColourAndAdvances) {
  TextScreen screen;
  screen.GotoXY(3, 8);
  screen.TextColor(7);
  screen.Write("Version Number ");
  screen.TextColor(3);
  screen.Write("- ");
  screen.TextColor(15);
  screen.Write("3.00");
  EXPECT_EQ(RowText(screen, 8, 3, 23), "Version Number - 3.00");
  EXPECT_EQ(screen.At(3, 8).attr, 0x07);
  // "Version Number " is 15 characters and takes columns 3 to 17, so "- " starts at 18 and "3.00"
  // at 20, leaving the cursor at 24.
  EXPECT_EQ(screen.At(18, 8).attr, 0x03);
  EXPECT_EQ(screen.At(20, 8).attr, 0x0F);
  EXPECT_EQ(screen.WhereX(), 24);
  EXPECT_EQ(screen.WhereY(), 8);
}

TEST(TextScreenTest, EveryByteOtherThanTheControlsIsAGlyph) {
  TextScreen screen;
  // The length has to be given because the text begins with a NUL. Tab (0x09) and ESC (0x1B) each
  // fill one cell like any other byte, so seven bytes leave the cursor at column 8.
  screen.Write(std::string("\x00\x01\x09\x1b\x7f\xdb\xff", 7));
  const std::string expected("\x00\x01\x09\x1b\x7f\xdb\xff", 7);
  EXPECT_EQ(RowText(screen, 1, 1, 7), expected);
  EXPECT_EQ(screen.WhereX(), 8);
}

TEST(TextScreenTest, ControlCharactersMoveTheCursorInsideTheWindow) {
  struct Case {
    const char* name;
    std::string text;
    int x, y;         // window-relative cursor afterwards
    std::string row;  // the window's first row, from its first column
  };
  // In "abc\b\bX" the cursor goes from 4 back to 2, X replaces the b, and the cursor ends at 3.
  const Case cases[] = {
      {"carriage return goes to the window's first column", "abc\r", 1, 1, "abc"},
      {"line feed goes down, keeping the column", "abc\n", 4, 2, "abc"},
      {"CR LF starts the next row", "abc\r\n", 1, 2, "abc"},
      {"backspace moves back without erasing", "abc\b\bX", 3, 1, "aXc"},
      {"backspace stops at the window's left edge", "\b\bX", 2, 1, "X  "},
      {"bell shows nothing and does not move the cursor", "ab\a", 3, 1, "ab "},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    // The window starts away from the screen's corner, so a control that worked on screen columns
    // instead of window columns would show up.
    screen.Window(11, 5, 30, 10);
    screen.Write(c.text);
    EXPECT_EQ(screen.WhereX(), c.x) << c.name;
    EXPECT_EQ(screen.WhereY(), c.y) << c.name;
    EXPECT_EQ(RowText(screen, 5, 11, 13), c.row) << c.name;
  }
}

TEST(TextScreenTest, WriteLineEndsTheLine) {
  TextScreen screen;
  screen.GotoXY(11, 16);
  screen.WriteLine("Reading LASTCALL.IM     ");
  EXPECT_EQ(RowText(screen, 16, 11, 34), "Reading LASTCALL.IM     ");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 17);
}

TEST(TextScreenTest, AShortStatusTextLeavesTheEndOfALongerOneStanding) {
  TextScreen screen;
  screen.GotoXY(11, 16);
  screen.WriteLine("Creating ASCII Display File");
  screen.GotoXY(11, 16);
  screen.WriteLine("Message Saved");
  // "Message Saved" covers the first 13 of the 27 characters; ending the line does not erase the
  // rest of the row.
  EXPECT_EQ(RowText(screen, 16, 11, 37), "Message SavedI Display File");
}

TEST(TextScreenTest, TextPastTheLastColumnWrapsOntoTheNextRow) {
  // "Unable to open " and a long area identifier from column 11 of row 16.
  TextScreen screen;
  screen.GotoXY(11, 16);
  // 15 + 55 = 70 characters fill columns 11 to 80, so "ABCDEF" begins row 17 and leaves the cursor
  // at column 7.
  const std::string text = "Unable to open " + std::string(55, 'J') + "ABCDEF";
  screen.Write(text);
  EXPECT_EQ(RowText(screen, 16, 71, 80), "JJJJJJJJJJ");
  EXPECT_EQ(RowText(screen, 17, 1, 7), "ABCDEF ");
  EXPECT_EQ(screen.WhereX(), 7);
  EXPECT_EQ(screen.WhereY(), 17);
}

TEST(TextScreenTest, TheCursorCannotLeaveTheScreen) {
  TextScreen screen;
  // Positions off the screen are moved to the nearest edge here, whereas GotoXY ignores a position
  // outside the window.
  screen.SetCursorScreenPos(90, 30);
  EXPECT_EQ(screen.CursorX(), 80);
  EXPECT_EQ(screen.CursorY(), 25);
  screen.SetCursorScreenPos(-4, 0);
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 1);
  screen.SetCursorScreenPos(81, 1);
  screen.Write("Z");  // lands in the last column, not in the next row's first cell
  EXPECT_EQ(screen.At(80, 1).ch, 'Z');
  EXPECT_EQ(screen.At(1, 2).ch, ' ');
}

TEST(TextScreenTest, WritingTheLastCellOfTheWindowScrollsTheWindowAtOnce) {
  TextScreen screen;
  screen.At(1, 1) = Cell{'X', 0x07};   // outside the window: never moves
  screen.At(10, 3) = Cell{'Y', 0x07};  // outside, right of it
  screen.Window(2, 2, 5, 3);           // 4 columns, 2 rows
  screen.TextBackground(1);
  // "abcd" fills the first row and "efgh" the second. The scroll comes with the h itself and does
  // not wait for a ninth character, so the last cell of a window cannot stay filled by Write.
  screen.Write("abcdefgh");
  // "abcd" scrolled off the top when "h" filled the last cell.
  EXPECT_EQ(RowText(screen, 2, 2, 5), "efgh");
  EXPECT_EQ(RowText(screen, 3, 2, 5), "    ");
  // Background 1 and the default foreground 7 give 0x17.
  EXPECT_EQ(screen.At(2, 3).attr, 0x17) << "the new row is blanked in the current colour";
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.At(1, 1).ch, 'X');
  EXPECT_EQ(screen.At(10, 3).ch, 'Y');
  // The cells next to the window, on its left and right, must not receive any of the scrolled
  // text.
  EXPECT_EQ(screen.At(1, 2).ch, ' ');
  EXPECT_EQ(screen.At(6, 2).ch, ' ');
}

TEST(TextScreenTest, LineFeedOnTheLastRowScrollsTheWindow) {
  TextScreen screen;
  screen.Window(1, 24, 80, 25);
  screen.WriteLine("first");
  // "second" goes into the window's last row, and its line feed then scrolls: "first" is lost,
  // "second" moves up to row 24 and row 25 is blank.
  screen.WriteLine("second");
  EXPECT_EQ(RowText(screen, 24, 1, 6), "second");
  EXPECT_EQ(RowText(screen, 25, 1, 6), "      ");
  EXPECT_EQ(screen.WhereY(), 2);
}

TEST(TextScreenTest, GotoXYIsWindowRelativeAndIgnoresPositionsOutsideTheWindow) {
  TextScreen screen;
  screen.Window(11, 5, 30, 10);
  EXPECT_EQ(screen.CursorX(), 11) << "a new window puts the cursor in its corner";
  EXPECT_EQ(screen.CursorY(), 5);
  // The window is 20 columns by 6 rows, so this is its last cell and still allowed.
  screen.GotoXY(20, 6);
  EXPECT_EQ(screen.CursorX(), 30);
  EXPECT_EQ(screen.CursorY(), 10);
  EXPECT_EQ(screen.WhereX(), 20);
  EXPECT_EQ(screen.WhereY(), 6);
  // Each pair is one step outside on one side: right, bottom, left and top. The cursor has to stay
  // where it was rather than move to the edge.
  for (auto [x, y] : {std::pair{21, 1}, {1, 7}, {0, 1}, {1, 0}}) {
    screen.GotoXY(x, y);
    EXPECT_EQ(screen.WhereX(), 20) << x << "," << y;
    EXPECT_EQ(screen.WhereY(), 6) << x << "," << y;
  }
}

TEST(TextScreenTest, AnInvalidWindowIsIgnored) {
  TextScreen screen;
  screen.Window(2, 3, 40, 20);
  screen.GotoXY(5, 5);
  // Each case breaks one rule: left below 1, right above 80, bottom above 25, right before left,
  // bottom before top.
  for (auto [x1, y1, x2, y2] :
       {std::tuple{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 10, 80, 9}}) {
    screen.Window(x1, y1, x2, y2);
    ExpectWindow(screen, 2, 3, 40, 20);
    // An accepted window would have put the cursor in its corner, so the unchanged column shows
    // that nothing was taken over.
    EXPECT_EQ(screen.WhereX(), 5);
  }
}

TEST(TextScreenTest, ClearingTouchesOnlyTheWindowInTheCurrentColour) {
  TextScreen screen;
  // A character and colour that clearing does not produce, so a cell wiped outside the window is
  // noticed.
  screen.Fill(1, 1, 80, 25, Cell{'#', 0x4F});
  screen.Window(3, 4, 6, 5);
  screen.TextColor(14);
  screen.TextBackground(1);
  screen.ClrScr();
  // Foreground 14 and background 1 give 0x1E.
  EXPECT_EQ(screen.At(3, 4), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.At(6, 5), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.At(2, 4).ch, '#');
  EXPECT_EQ(screen.At(7, 5).ch, '#');
  EXPECT_EQ(screen.At(3, 6).ch, '#');
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);

  screen.Window(1, 10, 80, 12);
  // Row 2 of a window that starts at row 10 is screen row 11.
  screen.GotoXY(75, 2);
  screen.TextBackground(0);
  screen.ClrEol();
  // Clearing starts at the cursor's own cell: column 74 keeps its '#', and 75 to 80 are blanked.
  EXPECT_EQ(RowText(screen, 11, 74, 80), "#      ");
  EXPECT_EQ(screen.At(75, 11).attr, 0x0E);
  EXPECT_EQ(screen.At(75, 12).ch, '#');
  EXPECT_EQ(screen.WhereX(), 75) << "the cursor stays";
}

TEST(TextScreenTest, ColoursSetForegroundBlinkAndBackgroundApart) {
  struct Case {
    std::uint8_t start;
    bool foreground;  // TextColor, else TextBackground
    std::uint8_t colour;
    std::uint8_t attr;
  };
  // TextColor replaces foreground and blink: 20 leaves colour 4 and blinks, so 0x17 becomes 0x94.
  // TextBackground replaces only bits 4 to 6: 3 turns 0x9C into 0xBC, and 9 is cut to 1, giving
  // 0x17.
  const Case cases[] = {
      {0x07, true, 15, 0x0F},      {0x17, true, 12, 0x1C},
      {0x17, true, 4 + 128, 0x94},  // Blink added to a colour
      {0x17, true, 20, 0x94},       // any value above 15 blinks
      {0x9C, true, 3, 0x13},        // a plain colour ends blinking
      {0x9C, false, 3, 0xBC},       // the background keeps foreground and blink
      {0x07, false, 9, 0x17},       // only 3 bits of background
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.SetTextAttr(c.start);
    if (c.foreground) {
      screen.TextColor(c.colour);
    } else {
      screen.TextBackground(c.colour);
    }
    EXPECT_EQ(screen.TextAttr(), c.attr) << int(c.start) << " " << int(c.colour);
  }
}

TEST(TextScreenTest, CursorVisibilityFollowsTheScanLines) {
  struct Case {
    std::uint8_t start, end;
    bool visible;
  };
  const Case cases[] = {
      {6, 7, true},     {4, 7, true},     {12, 13, true},
      {7, 8, true},     {0x20, 0, false},  // bit 5 of the start line hides
      {0x26, 7, false}, {9, 0, false},     // start below end
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.SetCursorShape(c.start, c.end);
    EXPECT_EQ(screen.CursorVisible(), c.visible) << int(c.start) << "-" << int(c.end);
  }
}

TEST(TextScreenTest, EveryChangeCountsAsAGeneration) {
  TextScreen screen;
  std::uint64_t last = screen.Generation();
  // Takes over the new count each time, so a call answers only for what happened since the one
  // before.
  const auto changed = [&] {
    const bool result = screen.Generation() != last;
    last = screen.Generation();
    return result;
  };
  screen.Write("a");
  EXPECT_TRUE(changed());
  screen.GotoXY(5, 5);
  EXPECT_TRUE(changed());
  screen.SetCursorShape(0x20, 0);
  EXPECT_TRUE(changed());
  // The attribute is set through what At returns, not by a drawing method, and has to count as a
  // change too.
  screen.At(1, 1).attr = 0x70;
  EXPECT_TRUE(changed());
}

}  // namespace
