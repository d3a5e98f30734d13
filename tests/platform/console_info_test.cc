/*
 * Checks that NO_COLOR decides the video mode, segment and colour flag, and that each cursor
 * routine leaves the expected start and end lines in the shared screen. Both tests change the
 * process-wide console and screen objects, so each ends by setting them again for whatever runs
 * next.
 */
#include "platform/console_info.h"

#include <gtest/gtest.h>

#include "platform/text_screen.h"
#include "support/temp_tree.h"

namespace {

using testsupport::ScopedVariable;

struct Shape {
  int start, end;
  bool operator==(const Shape&) const = default;
};

Shape CursorShape() {
  return Shape{platform::Screen().CursorStart(), platform::Screen().CursorEnd()};
}

TEST(ConsoleInfoTest, NoColorSelectsTheMonochromeModeAndItsVideoSegment) {
  {
    ScopedVariable colour("NO_COLOR", nullptr);
    platform::DetectVideo();
    EXPECT_EQ(platform::CurrentVideoMode(), 3);
    EXPECT_EQ(platform::CurrentVideoSegment(), 0xB800);
    EXPECT_TRUE(platform::Console().IsColour);
  }
  {
    ScopedVariable mono("NO_COLOR", "1");
    // Asked before DetectVideo runs again, so the segment must come from the variable itself,
    // while the mode and IsColour below are checked only after a new detection.
    EXPECT_EQ(platform::CurrentVideoSegment(), 0xB000) << "read afresh on every call";
    platform::DetectVideo();
    EXPECT_EQ(platform::CurrentVideoMode(), 7);
    EXPECT_FALSE(platform::Console().IsColour);
  }
  // Runs once both scoped values are gone, so the monochrome result does not linger in the console
  // record.
  platform::DetectVideo();
}

TEST(ConsoleInfoTest, CursorShapesFollowTheScreenInUse) {
  struct Case {
    const char* what;
    bool colour;
    void (*apply)();
    Shape shape;
  };
  // ShowCursor(true) expects 6, 7 in either mode, whereas UseNormalCursor expects 12, 13 in
  // monochrome.
  const Case cases[] = {
      {"insert, colour", true, platform::UseInsertCursor, {4, 7}},
      {"normal, colour", true, platform::UseNormalCursor, {6, 7}},
      {"insert, monochrome", false, platform::UseInsertCursor, {8, 13}},
      {"normal, monochrome", false, platform::UseNormalCursor, {12, 13}},
      {"shown, colour", true, [] { platform::ShowCursor(true); }, {6, 7}},
      {"shown, monochrome", false, [] { platform::ShowCursor(true); }, {6, 7}},
      {"hidden", true, [] { platform::ShowCursor(false); }, {0x20, 0}},
      {"0, 0 hides", true, [] { platform::SetCursorShape(0, 0); }, {0x20, 0}},
      {"a one-line cursor", true, [] { platform::SetCursorShape(7, 7); }, {7, 7}},
      {"the generator's own shape", true, [] { platform::SetCursorShape(7, 8); }, {7, 8}},
  };
  for (const Case& c : cases) {
    platform::Console().IsColour = c.colour;
    // No case expects 1, 2, so a routine that leaves the shape untouched fails its row.
    platform::Screen().SetCursorShape(1, 2);
    c.apply();
    EXPECT_EQ(CursorShape(), c.shape) << c.what;
  }
  platform::Console().IsColour = true;
  platform::ShowCursor(true);
}

}  // namespace
