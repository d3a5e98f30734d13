/*
 * Colour codes embedded in text are checked from the parser up: one code becomes a screen
 * attribute, codes take no room when text is measured or fitted to a width, and writing applies
 * them as it goes. Something that merely resembles a code is measured and written as plain
 * characters.
 */
#include "screen/coded_text.h"

#include <gtest/gtest.h>

#include "screen_test.h"

namespace screen {
namespace {

TEST(ColourCodeTest, Attributes) {
  const struct {
    // Two digits of foreground, then one of background: %141% is 14 + 1 * 16 = 0x1E. A foreground
    // from 16 to 31 blinks, so %317% is 15 + 7 * 16 + 128 = 0xFF.
    const char* text;
    int attribute;  // -1: not a colour code
  } cases[] = {
      {"%070%", 0x07}, {"%141%", 0x1E}, {"%201%", 148},  // blinking red on blue: 16 + 4 + 128
      {"%159%", 0x0F},                                   // background 9 becomes black
      {"%158%", 0x0F}, {"%407%", 0x77},                  // foreground above 31 becomes light grey
      {"%317%", 0xFF}, {"%1x2%", -1},   {"%99%", -1},   {"%0700", -1},
  };
  for (const auto& c : cases) {
    const auto attribute = ColourCodeAt(c.text, 0);
    EXPECT_EQ(attribute ? *attribute : -1, c.attribute) << c.text;
  }
}

TEST(ColourCodeTest, VisibleLengthAndFitText) {
  // %1x2% is no code, so its five characters count: 2 + 5 = 7.
  EXPECT_EQ(VisibleLength("%070%AB%1x2%"), 7u);
  EXPECT_EQ(VisibleLength("%070%%141%"), 0u);
  EXPECT_EQ(VisibleLength("100%"), 4u);
  const struct {
    const char* text;
    std::size_t width;
    const char* fitted;
  } cases[] = {
      {"%070%ABCDEFG", 5, "%070%ABCDE"}, {"AB", 4, "AB  "}, {"%141%AB", 4, "%141%AB  "},
      {"ABCDE%141%", 5, "ABCDE"},  // a code after the cut is dropped
      {"ABC%141%DE", 5, "ABC%141%DE"},   {"", 3, "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(FitText(c.text, c.width), c.fitted) << c.text;
}

class WriteCodedTest : public screentest::ScreenTest {};

TEST_F(WriteCodedTest, SwitchesColourAtCodesAndWritesTheRestUnchanged) {
  screen.SetTextAttr(0x03);
  screen.GotoXY(1, 1);
  WriteCoded("Hi%141%there");
  EXPECT_EQ(screentest::Chars(screen, 1, 1, 8), "Hithere ");
  // Two cells keep the old colour and five take the new one; the code itself fills none.
  EXPECT_EQ(screentest::Attrs(screen, 1, 1, 7), "\x03\x03\x1E\x1E\x1E\x1E\x1E");
  // The colour of the last code stays set for later writing.
  EXPECT_EQ(screen.TextAttr(), 0x1E);

  screen.SetTextAttr(0x07);
  screen.GotoXY(1, 2);
  WriteCoded("%99% and 100%");
  EXPECT_EQ(screentest::Chars(screen, 1, 2, 13), "%99% and 100%");
  EXPECT_EQ(screentest::Attrs(screen, 1, 2, 13), screentest::Repeat(0x07, 13));
}

}  // namespace
}  // namespace screen
