// Turns the TextScreen into terminal output: code page 437 glyphs as UTF-8,
// attributes as 16-colour SGR with blink (a monochrome adapter's underline,
// intensity and reverse in video mode 7), the cursor's position, visibility
// and shape. It keeps a copy of what it last drew and sends only the cells
// that changed since.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace platform {

// How a terminal can show the PC's cursor shapes.
enum class CursorLook { kHidden, kUnderline, kBlock };

CursorLook CursorLookOf(const TextScreen& screen);

class ScreenRenderer {
 public:
  // `rows`: the terminal's rows. On a terminal of 24 (the common default of
  // terminal emulators) the screen's row 24 is left out and its last row,
  // where the programs keep their help line, is drawn in the terminal's
  // last; every window and field lies above.
  explicit ScreenRenderer(bool monochrome, int rows = TextScreen::kRows)
      : monochrome_(monochrome), rows_(rows) {}

  // The bytes that bring the terminal from what was last drawn to `screen`.
  // The first call clears the terminal and draws every cell; later calls
  // send only what changed, and nothing when nothing did.
  std::string Render(const TextScreen& screen);

 private:
  std::string Attributes(std::uint8_t attr) const;
  std::string Glyph(Cell cell) const;

  // The terminal's row of the screen's row `y`; 0 for a row not drawn.
  int TerminalRow(int y) const;

  bool monochrome_;
  int rows_;
  bool drawn_ = false;
  std::array<Cell, std::size_t{TextScreen::kColumns} * TextScreen::kRows> shown_{};
  // Where the terminal's cursor stands (0 before the first draw); past the
  // last column after a glyph there.
  int terminalX_ = 0, terminalY_ = 0;
  CursorLook cursor_ = CursorLook::kHidden;
};

}  // namespace platform
