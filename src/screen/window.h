// Framed windows that save the cells beneath them (and beneath their shadow)
// and give them back when they close. Windows nest and close in the reverse
// order of opening.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/saved_region.h"

namespace screen {

// Saves x1..x2+1, y1..y2+1 into the area, clears the window in fg on bg, draws
// the frame and leaves the text window set to its inside (the whole rectangle
// for style 0).
void OpenWindow(SavedRegion& area, int x1, int y1, int x2, int y2, std::uint8_t fg, std::uint8_t bg,
                int style, std::string_view title, bool shadow);

void CloseWindow(const SavedRegion& area);

// A window as every screen of the setup program has it: cyan on black, frame
// style 8, with shadow. Opened by the constructor; the caller closes it.
class SetupWindow {
 public:
  SetupWindow(int x1, int y1, int x2, int y2, std::string title = {});
  SetupWindow(const SetupWindow&) = delete;
  SetupWindow& operator=(const SetupWindow&) = delete;

  // The frame in dark grey while a sub-window is open over this one, in cyan
  // again afterwards; both leave the text window on the inside.
  void ShowInactive();
  void ShowActive();
  void Close();

 private:
  int x1_, y1_, x2_, y2_;
  std::string title_;
  SavedRegion area_;
};

}  // namespace screen
