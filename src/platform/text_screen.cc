/*
 * Keeps the cells, window, cursor and colour in memory and sends nothing to a terminal itself.
 * Write splits its bytes into control actions and glyphs; a glyph takes the current attribute,
 * then the cursor advances, wrapping and scrolling inside the window. Positions are stored in
 * screen coordinates, which GotoXY, WhereX and WhereY convert from and to window ones. Writable
 * cell access and cursor moves raise the generation count, by which a reader notices that
 * something changed.
 */
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/speaker.h"

namespace platform {

TextScreen::TextScreen() { cells_.fill(Cell{}); }

// The column is not checked by itself: At(81, 1) gives index 80, the first cell of row 2. An index
// outside 0..1999 makes the array's at() throw.
Cell& TextScreen::At(int x, int y) { return CellAt((y - 1) * kColumns + (x - 1)); }

const Cell& TextScreen::At(int x, int y) const { return CellAt((y - 1) * kColumns + (x - 1)); }

Cell& TextScreen::CellAt(int index) {
  // A caller holding a writable cell may change it: count it as a change.
  Touch();
  return cells_.at(static_cast<std::size_t>(index));
}

const Cell& TextScreen::CellAt(int index) const {
  return cells_.at(static_cast<std::size_t>(index));
}

void TextScreen::GotoXY(int x, int y) {
  // Like Crt's GotoXY: a position outside the window is ignored.
  const int sx = winX1_ + x - 1;
  const int sy = winY1_ + y - 1;
  if (x < 1 || y < 1 || sx > winX2_ || sy > winY2_) return;
  SetCursorScreenPos(sx, sy);
}

int TextScreen::WhereX() const { return curX_ - winX1_ + 1; }

int TextScreen::WhereY() const { return curY_ - winY1_ + 1; }

void TextScreen::Write(std::string_view text) {
  for (char c : text) {
    switch (static_cast<std::uint8_t>(c)) {
      case 7:
        PlayTones({kBiosBell});
        break;
      case 8:
        // Backspace moves without erasing and stops at the window's left edge.
        if (curX_ > winX1_) SetCursorScreenPos(curX_ - 1, curY_);
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        SetCursorScreenPos(winX1_, curY_);
        break;
      default:
        PutGlyph(static_cast<std::uint8_t>(c));
        break;
    }
  }
}

void TextScreen::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextScreen::ClrScr() {
  Fill(winX1_, winY1_, winX2_, winY2_, Cell{' ', textAttr_});
  SetCursorScreenPos(winX1_, winY1_);
}

void TextScreen::ClrEol() { Fill(curX_, curY_, winX2_, curY_, Cell{' ', textAttr_}); }

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kColumns || y2 > kRows) return;
  winX1_ = x1;
  winY1_ = y1;
  winX2_ = x2;
  winY2_ = y2;
  SetCursorScreenPos(x1, y1);
}

void TextScreen::TextColor(std::uint8_t colour) {
  // Any value above 15 means blinking, as Crt's TextColor takes Colour + Blink.
  std::uint8_t foreground = colour & 0x0F;
  if (colour > 0x0F) foreground |= 0x80;
  // The mask keeps only the background, so a colour of 0..15 also ends blinking. With 1Fh set,
  // colour 8Eh gives 9Eh.
  textAttr_ = static_cast<std::uint8_t>((textAttr_ & 0x70) | foreground);
}

void TextScreen::TextBackground(std::uint8_t colour) {
  textAttr_ = static_cast<std::uint8_t>((textAttr_ & 0x8F) | ((colour & 0x07) << 4));
}

// Limits to the screen, not the window, so the cursor can be placed outside the window.
void TextScreen::SetCursorScreenPos(int x, int y) {
  // The hardware cursor cannot leave the screen.
  curX_ = std::clamp(x, 1, kColumns);
  curY_ = std::clamp(y, 1, kRows);
  Touch();
}

void TextScreen::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
  Touch();
}

bool TextScreen::CursorVisible() const {
  return (cursorStart_ & 0x20) == 0 && cursorStart_ <= cursorEnd_;
}

void TextScreen::ScrollUp() { ScrollRegionUp(winX1_, winY1_, winX2_, winY2_, textAttr_); }

void TextScreen::ScrollRegionUp(int x1, int y1, int x2, int y2, std::uint8_t blankAttr) {
  for (int y = y1; y < y2; ++y) {
    // Going from the top down, each row is copied before it is overwritten. A region of one row is
    // only blanked.
    for (int x = x1; x <= x2; ++x) At(x, y) = At(x, y + 1);
  }
  Fill(x1, y2, x2, y2, Cell{' ', blankAttr});
}

void TextScreen::Fill(int x1, int y1, int x2, int y2, Cell cell) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) At(x, y) = cell;
  }
}

void TextScreen::PutGlyph(std::uint8_t ch) {
  At(curX_, curY_) = Cell{ch, textAttr_};
  if (curX_ + 1 > winX2_) {
    // Writing into the last column wraps at once, and scrolls on the last row.
    SetCursorScreenPos(winX1_, curY_);
    LineFeed();
  } else {
    SetCursorScreenPos(curX_ + 1, curY_);
  }
}

// Keeps the column; returning to the left edge takes a CR, or the wrap in PutGlyph.
void TextScreen::LineFeed() {
  if (curY_ + 1 > winY2_) {
    ScrollUp();
    SetCursorScreenPos(curX_, winY2_);
  } else {
    SetCursorScreenPos(curX_, curY_ + 1);
  }
}

TextScreen& Screen() {
  static TextScreen screen;
  return screen;
}

}  // namespace platform
