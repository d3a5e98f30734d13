// A copy of a rectangle of screen cells, so a window can give back what lay
// beneath it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_screen.h"

namespace screen {

struct SavedRegion {
  // Cells row by row, left to right, as many as the rectangle holds.
  std::array<platform::Cell,
             std::size_t{platform::TextScreen::kColumns} * platform::TextScreen::kRows>
      cells{};
  std::uint8_t x1 = 1, y1 = 1, x2 = 0, y2 = 0;
};

// Copies the cells of the rectangle (screen coordinates) into the area. Parts
// of the rectangle off the screen are left out.
void SaveRegion(SavedRegion& area, int x1, int y1, int x2, int y2);

// Puts the saved cells back, then sets the text window to the whole screen and
// the colours to yellow on black.
void RestoreRegion(const SavedRegion& area);

}  // namespace screen
