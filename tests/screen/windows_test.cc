/*
 * Checks cell by cell how regions, frames, windows and panels are drawn and given back. The
 * drawing functions take no screen argument: they work on the process's one screen, which the
 * fixture's `screen` refers to and which is blanked before each test. Tests of giving back fill it
 * with a pattern, copy it, draw or clear, and compare with the copy. The DrawFrame and DrawPanel
 * tests start from a screen of 'x', so that untouched cells show.
 */
#include <gtest/gtest.h>

#include "screen/frame.h"
#include "screen/saved_region.h"
#include "screen/window.h"
#include "screen_test.h"

namespace screen {
namespace {

using platform::TextScreen;
using screentest::Attrs;
using screentest::Chars;
using screentest::Repeat;

class WindowsTest : public screentest::ScreenTest {};

TEST_F(WindowsTest, RestoreRegionGivesBackEveryCell) {
  screentest::FillPattern(screen);
  // This must be a copy: `screen` is a reference to the live screen, and a second reference would
  // change with it and make the comparison pass whatever happened.
  const TextScreen before = screen;
  SavedRegion area;
  SaveRegion(area, 1, 1, 80, 25);
  screen.TextBackground(1);
  screen.ClrScr();
  screen.Window(10, 10, 20, 12);
  RestoreRegion(area);
  EXPECT_TRUE(screentest::SameCells(screen, before));
  // Restoring must also undo the small text window set above and leave attribute 0x0E, not the
  // blue background used for clearing.
  EXPECT_EQ(screen.WindowLeft(), 1);
  EXPECT_EQ(screen.WindowBottom(), 25);
  EXPECT_EQ(screen.TextAttr(), 0x0E);
}

TEST_F(WindowsTest, RegionPastTheScreenEdgeKeepsTheCellsThatExist) {
  screentest::FillPattern(screen);
  const TextScreen before = screen;
  SavedRegion area;
  // The region reaches one column and one row past the 80x25 screen.
  SaveRegion(area, 70, 20, 81, 26);
  screen.ClrScr();
  RestoreRegion(area);
  for (int y = 20; y <= 25; ++y) {
    for (int x = 70; x <= 80; ++x) EXPECT_EQ(screen.At(x, y), before.At(x, y)) << x << "," << y;
  }
  // Column 81 of row 20 would be this cell if cells were addressed in one run. ClrScr left it
  // blank, so a wrapped restore would show as the pattern's letter 'O'.
  EXPECT_EQ(screen.At(1, 21).ch, ' ');  // nothing wrapped onto the next row
}

TEST_F(WindowsTest, FrameWithTitleAndShadowCellByCell) {
  screen.Fill(1, 1, 80, 25, platform::Cell{'x', 0x17});
  DrawFrame(8, 10, 5, 30, 9, "Test", 3, 0, true);
  // Top edge: corner, one line, the title between its two joints, the line on.
  EXPECT_EQ(Chars(screen, 10, 5, 30), "\xD5\xCD\xB5 Test \xC6" + Repeat(0xCD, 10) + "\xB8");
  // Frame cells are 0x03, colour 3 on 0; the title and the blank on each side of it, six cells,
  // are 0x1E.
  EXPECT_EQ(Attrs(screen, 10, 5, 30),
            "\x03\x03\x03" + Repeat(0x1E, 6) + "\x03" + Repeat(0x03, 10) + "\x03");
  for (int y = 6; y <= 8; ++y) {
    EXPECT_EQ(Chars(screen, 10, y, 10), "\xB3");
    EXPECT_EQ(Chars(screen, 30, y, 30), "\xB3");
    EXPECT_EQ(Attrs(screen, 30, y, 30), "\x03");
    EXPECT_EQ(Chars(screen, 11, y, 29), Repeat('x', 19)) << "the inside is not touched";
  }
  EXPECT_EQ(Chars(screen, 10, 9, 30), "\xD4" + Repeat(0xCD, 19) + "\xBE");
  // The shadow darkens the cells right of and below the frame; their
  // characters stay.
  EXPECT_EQ(Attrs(screen, 31, 5, 31), "\x17");
  // The shadow is the frame moved one cell right and down: column 31 from row 6, and row 10 from
  // column 11. So (31,5) and (10,10) keep 0x17.
  for (int y = 6; y <= 10; ++y) EXPECT_EQ(Attrs(screen, 31, y, 32), "\x08\x17") << y;
  EXPECT_EQ(Attrs(screen, 10, 10, 32), "\x17" + Repeat(0x08, 21) + "\x17");
  EXPECT_EQ(Chars(screen, 10, 10, 32), Repeat('x', 23));
  // The text window is the inside of the frame.
  EXPECT_EQ(screen.WindowLeft(), 11);
  EXPECT_EQ(screen.WindowTop(), 6);
  EXPECT_EQ(screen.WindowRight(), 29);
  EXPECT_EQ(screen.WindowBottom(), 8);
}

TEST_F(WindowsTest, FrameStyles) {
  const struct {
    int style;
    const char* corners;  // top-left, top-right, bottom-left, bottom-right
    char horizontal, vertical;
  } cases[] = {
      {1, "\xDA\xBF\xC0\xD9", '\xC4', '\xB3'},
      {2, "\xC9\xBB\xC8\xBC", '\xCD', '\xBA'},
      {3, "\xB0\xB0\xB0\xB0", '\xB0', '\xB0'},
      {4, "\xB1\xB1\xB1\xB1", '\xB1', '\xB1'},
      {5, "\xB2\xB2\xB2\xB2", '\xB2', '\xB2'},
      {6, "\xDB\xDB\xDB\xDB", '\xDB', '\xDB'},
      {7, "\xD6\xB7\xD3\xBD", '\xC4', '\xBA'},
      {8, "\xD5\xB8\xD4\xBE", '\xCD', '\xB3'},
      {9, "    ", ' ', ' '},
  };
  for (const auto& c : cases) {
    // Refilled for each style, so that nothing of the previous frame remains and the blanks of
    // style 9 can be told from cells never drawn.
    screen.Fill(1, 1, 80, 25, platform::Cell{'x', 0x07});
    DrawFrame(c.style, 2, 2, 5, 4, "", 7, 0, false);
    const std::string corners = {
        static_cast<char>(screen.At(2, 2).ch), static_cast<char>(screen.At(5, 2).ch),
        static_cast<char>(screen.At(2, 4).ch), static_cast<char>(screen.At(5, 4).ch)};
    EXPECT_EQ(corners, c.corners) << "style " << c.style;
    // The cast is needed where char is signed: '\xC4' would be negative there and never equal the
    // unsigned screen character.
    EXPECT_EQ(screen.At(3, 2).ch, static_cast<std::uint8_t>(c.horizontal)) << c.style;
    EXPECT_EQ(screen.At(4, 4).ch, static_cast<std::uint8_t>(c.horizontal)) << c.style;
    EXPECT_EQ(screen.At(2, 3).ch, static_cast<std::uint8_t>(c.vertical)) << c.style;
    EXPECT_EQ(screen.At(5, 3).ch, static_cast<std::uint8_t>(c.vertical)) << c.style;
  }
}

TEST_F(WindowsTest, RedrawFrameShowsTheTitleActiveOrInactive) {
  SavedRegion area;
  OpenWindow(area, 10, 5, 30, 9, 3, 0, 8, "Menu", true);
  // Positions count from the window's inside, which starts at (11,6), so the text lands at (12,7).
  screen.GotoXY(2, 2);
  screen.Write("inside");
  // The last argument is the active state: the title turns 0x07 when false and 0x1E when true,
  // while the text inside must survive both redraws.
  RedrawFrame(8, 10, 5, 30, 9, "Menu", 8, 0, true, false);
  EXPECT_EQ(Attrs(screen, 10, 5, 20), "\x08\x08\x08" + Repeat(0x07, 6) + "\x08\x08");
  EXPECT_EQ(Attrs(screen, 10, 7, 10), "\x08");
  EXPECT_EQ(Chars(screen, 12, 7, 17), "inside");
  RedrawFrame(8, 10, 5, 30, 9, "Menu", 3, 0, true, true);
  EXPECT_EQ(Attrs(screen, 10, 5, 20), "\x03\x03\x03" + Repeat(0x1E, 6) + "\x03\x03");
  EXPECT_EQ(screen.WindowLeft(), 11);
  EXPECT_EQ(screen.WindowTop(), 6);
}

TEST_F(WindowsTest, OpenAndCloseWindowGiveBackTheScreenWithTheShadowCells) {
  screentest::FillPattern(screen);
  const TextScreen before = screen;
  SavedRegion area;
  OpenWindow(area, 10, 5, 30, 9, 3, 0, 8, "Test", true);
  EXPECT_EQ(Chars(screen, 11, 7, 29), Repeat(' ', 19));
  EXPECT_EQ(Attrs(screen, 11, 7, 29), Repeat(0x03, 19));
  // The shadow's corner lies outside the frame, so closing must give back one column and one row
  // more than the frame covers.
  EXPECT_EQ(screen.At(31, 10).attr, 0x08);
  CloseWindow(area);
  EXPECT_TRUE(screentest::SameCells(screen, before));
}

TEST_F(WindowsTest, WindowAtTheScreenEdgeLosesOnlyTheShadowOffTheScreen) {
  screentest::FillPattern(screen);
  const TextScreen before = screen;
  SavedRegion area;
  OpenWindow(area, 60, 10, 80, 15, 3, 0, 8, "", true);
  // The shadow column would be column 81: in video memory, column 1 of the
  // next row.
  for (int y = 11; y <= 16; ++y) EXPECT_EQ(screen.At(1, y), before.At(1, y)) << y;
  CloseWindow(area);
  EXPECT_TRUE(screentest::SameCells(screen, before));
}

TEST_F(WindowsTest, PanelCellByCell) {
  screen.Fill(1, 1, 80, 25, platform::Cell{'x', 0x07});
  // The colours come in the opposite order to DrawFrame's: 3, 0 means black on colour 3 here,
  // 0x30, and 11 is the foreground of the right and bottom edges, 0x3B.
  DrawPanel(1, 1, 6, 4, 3, 0, 11);
  EXPECT_EQ(Chars(screen, 1, 1, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Attrs(screen, 1, 1, 7), "\x30\x30\x30\x30\x30\x3B\x07");
  for (int y = 2; y <= 3; ++y) {
    // Unlike DrawFrame, the panel blanks its inside.
    EXPECT_EQ(Chars(screen, 1, y, 7), "\xB3    \xB3x");
    EXPECT_EQ(Attrs(screen, 1, y, 7), "\x30\x30\x30\x30\x30\x3B\x08");
  }
  EXPECT_EQ(Chars(screen, 1, 4, 7), "\xC0\xC4\xC4\xC4\xC4\xD9x");
  EXPECT_EQ(Attrs(screen, 1, 4, 7), "\x30\x3B\x3B\x3B\x3B\x3B\x08");
  EXPECT_EQ(Attrs(screen, 1, 5, 8), "\x07" + Repeat(0x08, 6) + "\x07");
  // The attribute left for later writing keeps the panel's background 3, with foreground 7.
  EXPECT_EQ(screen.TextAttr(), 0x37);
}

}  // namespace
}  // namespace screen
