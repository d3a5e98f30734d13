// The PC text screen: 80 x 25 cells of (character, attribute) in video-memory
// order, the cursor, the text window and the current colour, with the text
// output operations of a DOS program. Code that draws shadows or saves
// regions reads and writes the cells directly.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  TextScreen();

  // Direct cell access, 1-based screen coordinates (column x, row y), like
  // video memory at (y - 1) * 160 + (x - 1) * 2.
  Cell& At(int x, int y);
  const Cell& At(int x, int y) const;
  // Cell by video-memory index 0..1999.
  Cell& CellAt(int index);
  const Cell& CellAt(int index) const;

  // Text output inside the window; coordinates are window-relative from 1.
  void GotoXY(int x, int y);
  int WhereX() const;
  int WhereY() const;
  void Write(std::string_view text);      // bytes are code page 437 glyphs; CR, LF, BS, BEL act
  void WriteLine(std::string_view text);  // text, then CR LF
  void ClrScr();                          // clears the window, cursor to 1,1
  void ClrEol();                          // clears to the end of the window row
  void Window(int x1, int y1, int x2, int y2);  // screen coordinates; ignored if invalid
  void TextColor(std::uint8_t colour);          // 0..15; +128 (any value above 15) blinks
  void TextBackground(std::uint8_t colour);     // 0..7
  std::uint8_t TextAttr() const { return textAttr_; }
  void SetTextAttr(std::uint8_t attr) { textAttr_ = attr; }

  // Window bounds in screen coordinates.
  int WindowLeft() const { return winX1_; }
  int WindowTop() const { return winY1_; }
  int WindowRight() const { return winX2_; }
  int WindowBottom() const { return winY2_; }

  // Cursor in screen coordinates, its visibility and shape (scan lines).
  int CursorX() const { return curX_; }
  int CursorY() const { return curY_; }
  void SetCursorScreenPos(int x, int y);
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  std::uint8_t CursorStart() const { return cursorStart_; }
  std::uint8_t CursorEnd() const { return cursorEnd_; }
  // Hidden when the start value has bit 5 set (20h) or start > end scan line.
  bool CursorVisible() const;

  // Scrolls the window contents up one row, blanking the last row.
  void ScrollUp();

  // The BIOS scroll and fill services on any rectangle of the screen (screen
  // coordinates), for drivers that work on the whole screen, not the window.
  void ScrollRegionUp(int x1, int y1, int x2, int y2, std::uint8_t blankAttr);
  void Fill(int x1, int y1, int x2, int y2, Cell cell);

  // Counts changes, so a terminal knows when to redraw.
  std::uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }

 private:
  void PutGlyph(std::uint8_t ch);
  void LineFeed();

  std::array<Cell, std::size_t{kColumns} * kRows> cells_{};
  int winX1_ = 1, winY1_ = 1, winX2_ = kColumns, winY2_ = kRows;
  int curX_ = 1, curY_ = 1;  // screen coordinates
  std::uint8_t textAttr_ = 0x07;
  std::uint8_t cursorStart_ = 6, cursorEnd_ = 7;
  std::uint64_t generation_ = 0;
};

// The process's one screen (its video memory).
TextScreen& Screen();

}  // namespace platform
