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
  explicit ScreenRenderer(bool monochrome) : monochrome_(monochrome) {}

  // The bytes that bring the terminal from what was last drawn to `screen`.
  // The first call clears the terminal and draws every cell; later calls
  // send only what changed, and nothing when nothing did.
  std::string Render(const TextScreen& screen);

 private:
  std::string Attributes(std::uint8_t attr) const;
  std::string Glyph(Cell cell) const;

  bool monochrome_;
  bool drawn_ = false;
  std::array<Cell, TextScreen::kColumns * TextScreen::kRows> shown_{};
  // Where the terminal's cursor stands (0 before the first draw); past the
  // last column after a glyph there.
  int terminalX_ = 0, terminalY_ = 0;
  CursorLook cursor_ = CursorLook::kHidden;
};

}  // namespace platform
