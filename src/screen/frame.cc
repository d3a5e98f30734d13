/*
 * Draws window frames, shadows and the raised panel straight onto the screen in whole-screen
 * coordinates. DrawFrame and RedrawFrame differ only in the title colours they hand to
 * DrawFrameWithTitleColours, which draws the edges, sets in the title, casts the shadow and
 * finally narrows the text window to the inside. Each drawing routine first widens the text window
 * to the full screen, since GotoXY counts from the window's corner. Callers therefore find a
 * different text window in force afterwards.
 */
#include "screen/frame.h"

#include <algorithm>
#include <string>

#include "platform/text_colours.h"
#include "platform/text_screen.h"

namespace screen {

namespace {

using platform::TextScreen;

struct FrameChars {
  char vertical, horizontal, topLeft, topRight, bottomLeft, bottomRight;
};

FrameChars CharsOfStyle(int style) {
  // The codes are passed as unsigned char because those above 127 do not fit a signed char; the
  // cast happens in one place.
  auto all = [](unsigned char ch) {
    const char c = static_cast<char>(ch);
    return FrameChars{c, c, c, c, c, c};
  };
  auto chars = [](unsigned char v, unsigned char h, unsigned char tl, unsigned char tr,
                  unsigned char bl, unsigned char br) {
    return FrameChars{static_cast<char>(v),  static_cast<char>(h),  static_cast<char>(tl),
                      static_cast<char>(tr), static_cast<char>(bl), static_cast<char>(br)};
  };
  switch (style) {
    case 1:
      return chars(179, 196, 218, 191, 192, 217);
    case 2:
      return chars(186, 205, 201, 187, 200, 188);
    case 3:
      return all(176);
    case 4:
      return all(177);
    case 5:
      return all(178);
    case 6:
      return all(219);
    case 7:
      return chars(186, 196, 214, 183, 211, 189);
    case 8:
      return chars(179, 205, 213, 184, 212, 190);
    default:
      return all(' ');
  }
}

// GotoXY is relative to the text window, so x and y are screen coordinates only while the whole
// screen is the window.
void Put(int x, int y, std::string_view text) {
  TextScreen& screen = platform::Screen();
  screen.GotoXY(x, y);
  screen.Write(text);
}

void SetColours(std::uint8_t fg, std::uint8_t bg) {
  platform::Screen().TextColor(fg);
  platform::Screen().TextBackground(bg);
}

void SetWindowForStyle(int style, int x1, int y1, int x2, int y2) {
  if (style == 0) {
    platform::Screen().Window(x1, y1, x2, y2);
  } else {
    // A frame from (28, 11) to (52, 15) leaves the window (29, 12) to (51, 14), so later output
    // cannot start on the border.
    platform::Screen().Window(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  }
}

void DrawFrameWithTitleColours(int style, int x1, int y1, int x2, int y2, std::string_view title,
                               std::uint8_t fg, std::uint8_t bg, bool shadow, std::uint8_t titleFg,
                               std::uint8_t titleBg) {
  TextScreen& screen = platform::Screen();
  screen.Window(1, 1, TextScreen::kColumns, TextScreen::kRows);
  const FrameChars c = CharsOfStyle(style);
  // Columns between the corners: x1 = 28 and x2 = 52 give 23, which makes 25 with both corners.
  // Without the floor of 0, a negative difference would become a huge unsigned length.
  const auto inner = static_cast<std::size_t>(std::max(0, x2 - x1 - 1));
  SetColours(fg, bg);
  Put(x1, y1, c.topLeft + std::string(inner, c.horizontal) + c.topRight);
  // Only the two edge columns are written in these rows, which is what lets RedrawFrame leave the
  // window's contents alone.
  for (int y = y1 + 1; y < y2; ++y) {
    Put(x1, y, std::string(1, c.vertical));
    Put(x2, y, std::string(1, c.vertical));
  }
  Put(x1, y2, c.bottomLeft + std::string(inner, c.horizontal) + c.bottomRight);
  if (!title.empty()) {
    // The title takes its own length plus four cells from x1 + 2 on and is not shortened, so the
    // frame must be wide enough for it. The frame colours return for the closing character and
    // stay in force for the caller.
    Put(x1 + 2, y1, "\xB5");
    SetColours(titleFg, titleBg);
    screen.Write(" " + std::string(title) + " ");
    SetColours(fg, bg);
    screen.Write("\xC6");
  }
  if (shadow) CastShadow(x1, y1, x2, y2);
  SetWindowForStyle(style, x1, y1, x2, y2);
}

void DarkenCell(int x, int y) {
  // Shadows of windows at the screen edge fall off the screen.
  if (x < 1 || x > TextScreen::kColumns || y < 1 || y > TextScreen::kRows) return;
  platform::Screen().At(x, y).attr = 0x08;
}

}  // namespace

void DrawFrame(int style, int x1, int y1, int x2, int y2, std::string_view title, std::uint8_t fg,
               std::uint8_t bg, bool shadow) {
  DrawFrameWithTitleColours(style, x1, y1, x2, y2, title, fg, bg, shadow, 14, 1);
}

// An active window gets the same title colours as DrawFrame gives, so it looks as it did when it
// was opened.
void RedrawFrame(int style, int x1, int y1, int x2, int y2, std::string_view title, std::uint8_t fg,
                 std::uint8_t bg, bool shadow, bool active) {
  DrawFrameWithTitleColours(style, x1, y1, x2, y2, title, fg, bg, shadow, active ? 14 : 7,
                            active ? 1 : 0);
}

void CastShadow(int x1, int y1, int x2, int y2) {
  // For a box from (10, 5) to (20, 8) this darkens column 21 in rows 6 to 9, then row 9 in columns
  // 11 to 21. The shared corner is set twice to the same value.
  for (int y = y1 + 1; y <= y2 + 1; ++y) DarkenCell(x2 + 1, y);
  for (int x = x1 + 1; x <= x2 + 1; ++x) DarkenCell(x, y2 + 1);
}

void DrawPanel(int x1, int y1, int x2, int y2, std::uint8_t bg, std::uint8_t upperColour,
               std::uint8_t lowerColour) {
  TextScreen& screen = platform::Screen();
  screen.Window(1, 1, TextScreen::kColumns, TextScreen::kRows);
  const auto inner = static_cast<std::size_t>(std::max(0, x2 - x1 - 1));
  SetColours(upperColour, bg);
  Put(x1, y1, "\xDA" + std::string(inner, '\xC4'));
  // Each edge pair is written in two steps: Put leaves the cursor just after its text, so after
  // the colour change Write carries on in column x2.
  screen.TextColor(lowerColour);
  screen.Write("\xBF");
  for (int y = y1 + 1; y < y2; ++y) {
    screen.TextColor(upperColour);
    Put(x1, y, "\xB3" + std::string(inner, ' '));
    screen.TextColor(lowerColour);
    screen.Write("\xB3");
  }
  screen.TextColor(upperColour);
  Put(x1, y2, "\xC0");
  screen.TextColor(lowerColour);
  screen.Write(std::string(inner, '\xC4') + "\xD9");
  CastShadow(x1, y1, x2, y2);
  // Only the text colour is reset: the background is still bg and the text window still the whole
  // screen.
  screen.TextColor(platform::colour::kLightGrey);
}

}  // namespace screen
