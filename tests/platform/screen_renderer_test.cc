/*
 * Pins down the exact bytes a ScreenRenderer returns for a TextScreen. The first Render on a
 * renderer paints the whole screen; later calls return only what differs from the call before, so
 * tests of updates make one Render first and drop or check its result. Cells and cursor positions
 * are given column first, while the expected escape sequences put the row first. The cursor is
 * compared apart from the cells, and CursorLookOf is also tested without a renderer.
 */
#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Cell;
using platform::CursorLook;
using platform::ScreenRenderer;
using platform::TextScreen;

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The bytes a renderer sends after the first draw for one changed cell at
// column 40, row 12, with the cursor hidden (so no cursor move follows).
std::string UpdateOfOneCell(bool monochrome, Cell cell) {
  TextScreen screen;
  screen.SetCursorShape(0x20, 0);
  ScreenRenderer renderer(monochrome);
  // This result is dropped; the call gives the second Render a state to compare with. A cell equal
  // to the blank already there would yield an empty string.
  renderer.Render(screen);
  screen.At(40, 12) = cell;
  return renderer.Render(screen);
}

TEST(ScreenRendererTest, FirstDrawClearsAndPaintsEveryCellThenPlacesTheCursor) {
  TextScreen screen;
  screen.At(1, 1) = Cell{0xC9, 0x1F};  // double top-left corner, white on blue
  screen.At(2, 1) = Cell{'A', 0x1F};
  screen.At(80, 25) = Cell{0xB0, 0x8E};  // light shade, blinking yellow on black
  screen.SetCursorScreenPos(5, 3);

  std::string expected = "\x1b[0m\x1b[2J";
  // 0x1F splits into foreground 15 (97) and background 1 (44), sent once for both cells. The
  // literal is broken before the A because a hex escape would otherwise take it as a further
  // digit.
  expected +=
      "\x1b[1;1H\x1b[0;97;44m\xe2\x95\x94"
      "A\x1b[0;37;40m" +
      Spaces(78);
  // Each row starts with its own move, but no colour is sent: attribute 0x07 still holds from the
  // blanks of row 1.
  for (int row = 2; row <= 24; ++row)
    expected += "\x1b[" + std::to_string(row) + ";1H" + Spaces(80);
  // 0x8E is blink (5), background 0 (40) and foreground 14 (93).
  expected += "\x1b[25;1H" + Spaces(79) + "\x1b[0;93;40;5m\xe2\x96\x91";
  expected += "\x1b[3;5H\x1b[3 q\x1b[?25h";  // normal cursor: a blinking underline

  ScreenRenderer renderer(false);
  EXPECT_EQ(renderer.Render(screen), expected);
}

// On a terminal of 24 rows the screen's row 24 is left out and row 25 is
// drawn in the terminal's last row, the cursor with it.
TEST(ScreenRendererTest, ATwentyFourRowTerminalShowsTheLastRowInPlaceOfRow24) {
  TextScreen screen;
  screen.At(1, 24) = Cell{'x', 0x07};
  screen.At(1, 25) = Cell{'H', 0x07};
  screen.SetCursorScreenPos(2, 25);
  ScreenRenderer renderer(false, 24);
  const std::string out = renderer.Render(screen);
  EXPECT_EQ(out.find('x'), std::string::npos) << "row 24 is not drawn";
  // The first H ends the move sequence, the second is the cell's letter.
  EXPECT_NE(out.find("\x1b[24;1HH"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("\x1b[24;2H\x1b[3 q\x1b[?25h")) << out;
  screen.At(2, 25) = Cell{'e', 0x07};
  // The colour is sent again although the first draw ended in 0x07. Drawing column 2 leaves the
  // terminal's cursor in column 3, hence the closing move.
  EXPECT_EQ(renderer.Render(screen), "\x1b[24;2H\x1b[0;37;40me\x1b[24;2H");
}

TEST(ScreenRendererTest, AnUpdateSendsOnlyTheChangedCellAndPutsTheCursorBack) {
  TextScreen screen;
  screen.SetCursorScreenPos(5, 3);
  ScreenRenderer renderer(false);
  renderer.Render(screen);
  EXPECT_EQ(renderer.Render(screen), "") << "nothing changed, nothing sent";

  screen.At(40, 12) = Cell{0xB3, 0x01};
  // Only the position is restored; the cursor's style and visibility have not changed, so they are
  // not repeated.
  EXPECT_EQ(renderer.Render(screen), "\x1b[12;40H\x1b[0;34;40m\xe2\x94\x82\x1b[3;5H");

  screen.At(40, 12) = Cell{0xB3, 0x01};  // written again, but the same
  EXPECT_EQ(renderer.Render(screen), "");
}

TEST(ScreenRendererTest, NeighbouringChangesShareOneMoveAndOneColourChange) {
  TextScreen screen;
  screen.SetCursorShape(0x20, 0);
  ScreenRenderer renderer(false);
  renderer.Render(screen);
  screen.At(10, 2) = Cell{'a', 0x1E};
  screen.At(11, 2) = Cell{'b', 0x1E};
  screen.At(12, 2) = Cell{'c', 0x07};
  // Column 13 stays unchanged, so d needs a move of its own but no new colour.
  screen.At(14, 2) = Cell{'d', 0x07};
  screen.At(1, 3) = Cell{'e', 0x07};
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[2;10H\x1b[0;93;44mab\x1b[0;37;40mc\x1b[2;14Hd\x1b[3;1He");
}

TEST(ScreenRendererTest, AttributesBecomeSixteenColourSgrWithBlink) {
  struct Case {
    std::uint8_t attr;
    std::string sgr;
  };
  // The low four bits choose the foreground, the next three the background, and the top bit adds 5
  // for blink. Blue and red trade places between the two numberings: 1 becomes 34 and 4 becomes
  // 31. So 0x94 gives 31, 44 and 5.
  const Case cases[] = {
      {0x07, "0;37;40"}, {0x00, "0;30;40"}, {0x01, "0;34;40"}, {0x02, "0;32;40"},
      {0x03, "0;36;40"}, {0x04, "0;31;40"}, {0x05, "0;35;40"}, {0x06, "0;33;40"},
      {0x08, "0;90;40"}, {0x09, "0;94;40"}, {0x0A, "0;92;40"}, {0x0B, "0;96;40"},
      {0x0C, "0;91;40"}, {0x0D, "0;95;40"}, {0x0E, "0;93;40"}, {0x0F, "0;97;40"},
      {0x10, "0;30;44"}, {0x20, "0;30;42"}, {0x30, "0;30;46"}, {0x40, "0;30;41"},
      {0x50, "0;30;45"}, {0x60, "0;30;43"}, {0x70, "0;30;47"}, {0x94, "0;31;44;5"},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the number; a uint8_t would be streamed as a character.
    EXPECT_EQ(UpdateOfOneCell(false, Cell{'x', c.attr}), "\x1b[12;40H\x1b[" + c.sgr + "mx")
        << int(c.attr);
  }
}

TEST(ScreenRendererTest, MonochromeShowsNoColoursOnlyWhatTheAdapterShows) {
  struct Case {
    std::uint8_t attr;
    std::string sgr;
  };
  // The codes are 1 bold, 2 faint, 4 underline, 5 blink and 7 reverse, after a 0 that clears the
  // previous look. Coloured backgrounds vanish: 0x3B keeps only the bold of its bright foreground.
  const Case cases[] = {
      {0x07, "0"},
      {0x0F, "0;1"},
      {0x70, "0;7"},
      {0x78, "0;1;7"},
      {0x01, "0;4"},
      {0x09, "0;1;4"},
      {0x87, "0;5"},
      {0x1F, "0;1"},
      {0x3B, "0;1"},
      // Cells the adapter would blank, such as a shadow over text, are faint.
      {0x00, "0;2"},
      {0x08, "0;2"},
      {0x88, "0;2;5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateOfOneCell(true, Cell{'x', c.attr}), "\x1b[12;40H\x1b[" + c.sgr + "mx")
        << int(c.attr);
  }
}

TEST(ScreenRendererTest, CellsShowTheirCodePage437Glyphs) {
  struct Case {
    std::uint8_t ch;
    std::string utf8;
  };
  // Codes below 0x20 must arrive as glyphs, since a raw 0x1B would start an escape sequence. Code
  // 0x00 looks like the blank it replaces yet is still sent, so cells are compared by their stored
  // value and not by their glyph.
  const Case cases[] = {
      {0x00, " "},
      {0x01, "\xe2\x98\xba"},  // smiling face
      {0x10, "\xe2\x96\xba"},  // right-pointing pointer
      {0x1B, "\xe2\x86\x90"},  // leftwards arrow
      {0x7F, "\xe2\x8c\x82"},  // house
      {0x82, "\xc3\xa9"},
      {0xC4, "\xe2\x94\x80"},
      {0xCD, "\xe2\x95\x90"},
      {0xDB, "\xe2\x96\x88"},
      {0xDF, "\xe2\x96\x80"},
      {0xFE, "\xe2\x96\xa0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateOfOneCell(false, Cell{c.ch, 0x07}), "\x1b[12;40H\x1b[0;37;40m" + c.utf8)
        << int(c.ch);
  }
}

TEST(ScreenRendererTest, CursorShapesBecomeTheTerminalsCursorStyles) {
  struct Case {
    std::uint8_t start, end;
    CursorLook look;
  };
  // Two neighbouring scan lines make an underline at either cell height, while 4 to 7 and 8 to 13
  // make a block. A start after the end, as in 9 to 0, hides the cursor.
  const Case cases[] = {
      {6, 7, CursorLook::kUnderline}, {12, 13, CursorLook::kUnderline},
      {7, 8, CursorLook::kUnderline}, {4, 7, CursorLook::kBlock},
      {8, 13, CursorLook::kBlock},    {0x20, 0, CursorLook::kHidden},
      {9, 0, CursorLook::kHidden},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.SetCursorShape(c.start, c.end);
    EXPECT_EQ(platform::CursorLookOf(screen), c.look) << int(c.start) << "-" << int(c.end);
  }
}

TEST(ScreenRendererTest, CursorChangesAloneSendOnlyTheCursor) {
  TextScreen screen;
  screen.SetCursorScreenPos(5, 3);
  ScreenRenderer renderer(false);
  renderer.Render(screen);

  screen.SetCursorScreenPos(24, 10);
  EXPECT_EQ(renderer.Render(screen), "\x1b[10;24H");
  screen.SetCursorShape(4, 7);
  // A new shape sends the style and the show sequence without a move, as the position is
  // unchanged.
  EXPECT_EQ(renderer.Render(screen), "\x1b[1 q\x1b[?25h");
  screen.SetCursorShape(0x20, 0);
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l");
  // While hidden, drawing moves the terminal's cursor away; showing it again
  // puts it back where the screen has it.
  screen.At(1, 1) = Cell{'z', 0x07};
  EXPECT_EQ(renderer.Render(screen), "\x1b[1;1H\x1b[0;37;40mz");
  screen.SetCursorShape(6, 7);
  // The terminal's cursor was left after the z in row 1, so the move to column 24, row 10 is
  // needed although the screen's own position never changed.
  EXPECT_EQ(renderer.Render(screen), "\x1b[10;24H\x1b[3 q\x1b[?25h");
}

TEST(ScreenRendererTest, AHiddenCursorIsHiddenFromTheFirstDraw) {
  TextScreen screen;
  screen.SetCursorShape(0x20, 0);
  ScreenRenderer renderer(false);
  const std::string out = renderer.Render(screen);
  // The hide sequence follows the last row's blanks directly: a hidden cursor gets neither a move
  // nor a style.
  EXPECT_TRUE(out.ends_with(Spaces(80) + "\x1b[?25l")) << out.substr(out.size() - 20);
}

}  // namespace
