/*
 * Copies a rectangle of screen cells out and back, so that whatever is drawn over it can be
 * removed. Both functions walk the rectangle in the same row order with a running index, which is
 * how a cell finds its place again without a stored position. Overlapping regions must be restored
 * in the reverse order of saving, or cells of a closed window reappear.
 */
#include "screen/saved_region.h"

#include <algorithm>

#include "platform/text_colours.h"

namespace screen {

using platform::TextScreen;

void SaveRegion(SavedRegion& area, int x1, int y1, int x2, int y2) {
  // A window's shadow may reach past the screen edge; those cells do not exist.
  area.x1 = static_cast<std::uint8_t>(std::clamp(x1, 1, TextScreen::kColumns));
  area.y1 = static_cast<std::uint8_t>(std::clamp(y1, 1, TextScreen::kRows));
  // The lower limit is 0, not 1, so that a rectangle wholly left of the screen ends before it
  // starts and the loops copy nothing.
  area.x2 = static_cast<std::uint8_t>(std::clamp(x2, 0, TextScreen::kColumns));
  area.y2 = static_cast<std::uint8_t>(std::clamp(y2, 0, TextScreen::kRows));
  const TextScreen& screen = platform::Screen();
  std::size_t n = 0;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) area.cells[n++] = screen.At(x, y);
  }
}

void RestoreRegion(const SavedRegion& area) {
  TextScreen& screen = platform::Screen();
  std::size_t n = 0;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) screen.At(x, y) = area.cells[n++];
  }
  screen.Window(1, 1, TextScreen::kColumns, TextScreen::kRows);
  screen.TextColor(platform::colour::kYellow);
  screen.TextBackground(platform::colour::kBlack);
}

}  // namespace screen
