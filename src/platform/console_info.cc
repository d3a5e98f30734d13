/*
 * Chooses colour or monochrome text mode from the NO_COLOR environment variable and gives the
 * screen's cursor a matching shape. DetectVideo stores the choice in the shared ConsoleInfo, where
 * the insert and normal cursors read it, so it must run before them for their shape to follow the
 * environment.
 */
#include "platform/console_info.h"

#include "platform/env.h"
#include "platform/text_screen.h"

namespace platform {
namespace {

// As the high byte over an end line of 0, this makes the 2000h of a hidden cursor.
constexpr std::uint8_t kHiddenStart = 0x20;

struct CursorLines {
  std::uint8_t start, end;
};

// Shapes by screen: a colour character cell has 8 scan lines, a monochrome
// one 14.
constexpr CursorLines kNormalColour{6, 7}, kNormalMonochrome{12, 13};
constexpr CursorLines kInsertColour{4, 7}, kInsertMonochrome{8, 13};
constexpr CursorLines kShown{6, 7};

void Apply(CursorLines lines) { SetCursorShape(lines.start, lines.end); }

}  // namespace

ConsoleInfo& Console() {
  static ConsoleInfo info;
  return info;
}

std::uint8_t CurrentVideoMode() {
  return CurrentEnv().GetVariable("NO_COLOR") ? kMonochromeTextMode : kColourTextMode;
}

void DetectVideo() { Console().IsColour = CurrentVideoMode() != kMonochromeTextMode; }

std::uint16_t CurrentVideoSegment() {
  // Looks the mode up afresh rather than reading IsColour, so the two can differ if NO_COLOR
  // changes after DetectVideo.
  return CurrentVideoMode() == kMonochromeTextMode ? kMonochromeVideoSegment : kColourVideoSegment;
}

void ShowCursor(bool on) {
  if (on) {
    Apply(kShown);
  } else {
    Screen().SetCursorShape(kHiddenStart, 0);
  }
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) {
  if (start == 0 && end == 0) {
    // 0, 0 is the hidden cursor (2000h), not a one-line cursor at line 0.
    Screen().SetCursorShape(kHiddenStart, 0);
  } else {
    Screen().SetCursorShape(start, end);
  }
}

void UseInsertCursor() { Apply(Console().IsColour ? kInsertColour : kInsertMonochrome); }

void UseNormalCursor() { Apply(Console().IsColour ? kNormalColour : kNormalMonochrome); }

}  // namespace platform
