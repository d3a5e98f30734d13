/*
 * Opens windows that can be taken away again, by pairing a saved copy of the cells beneath with a
 * frame drawn over them. SetupWindow keeps that copy with its bounds and title, so it can redraw
 * its frame as active or inactive and finally close itself.
 */
#include "screen/window.h"

#include <utility>

#include "platform/text_colours.h"
#include "platform/text_screen.h"
#include "screen/frame.h"

namespace screen {

namespace {
using platform::colour::kCyan, platform::colour::kBlack, platform::colour::kDarkGrey;
}  // namespace

void OpenWindow(SavedRegion& area, int x1, int y1, int x2, int y2, std::uint8_t fg, std::uint8_t bg,
                int style, std::string_view title, bool shadow) {
  // The copy must come before the clearing. It reaches one column and one row further than the
  // window, because the shadow darkens those cells too.
  SaveRegion(area, x1, y1, x2 + 1, y2 + 1);
  platform::TextScreen& screen = platform::Screen();
  screen.Window(x1, y1, x2, y2);
  screen.TextColor(fg);
  screen.TextBackground(bg);
  screen.ClrScr();
  // Drawn last, so that the text window ends up as the inside of the frame with fg and bg in
  // force.
  DrawFrame(style, x1, y1, x2, y2, title, fg, bg, shadow);
}

void CloseWindow(const SavedRegion& area) { RestoreRegion(area); }

SetupWindow::SetupWindow(int x1, int y1, int x2, int y2, std::string title)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2), title_(std::move(title)) {
  OpenWindow(area_, x1_, y1_, x2_, y2_, kCyan, kBlack, kWindowStyle, title_, true);
}

void SetupWindow::ShowInactive() {
  RedrawFrame(kWindowStyle, x1_, y1_, x2_, y2_, title_, kDarkGrey, kBlack, true, false);
}

void SetupWindow::ShowActive() {
  RedrawFrame(kWindowStyle, x1_, y1_, x2_, y2_, title_, kCyan, kBlack, true, true);
}

void SetupWindow::Close() { CloseWindow(area_); }

}  // namespace screen
