/*
 * Two pop-up boxes are tested: a message that closes by itself after a given time, and a yes/no
 * question that waits for an answering key. Each is gone or answered by the time its call returns,
 * so the tests look at copies of the screen, kept at the sleep for the message and at the key read
 * for the question.
 */
#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <functional>

#include "screen_test.h"

namespace screen {
namespace {

using platform::TextScreen;
using screentest::Attrs;
using screentest::Chars;
using screentest::Repeat;

class PromptsTest : public screentest::ScreenTest {};

TEST_F(PromptsTest, MessageBoxIsCentredOnTheTextAndClosesAfterItsTime) {
  const std::string text = "Cannot disable message creation when file creation is disabled.";
  ASSERT_EQ(text.size(), 63u);
  screentest::FillPattern(screen);
  // The patterned screen is copied first, so that a cell the box or its shadow fails to give back
  // shows up as a difference.
  const TextScreen before = screen;
  ShowMessage(text, 3000);
  // The time is checked through the recorded sleep; the ASSERT also guards the use of the screen
  // copy below.
  ASSERT_EQ(env.sleeps, std::vector<std::uint32_t>{3000});
  const TextScreen& shown = env.screens[0];
  EXPECT_EQ(Chars(shown, 6, 12, 74), "\xD5" + Repeat(0xCD, 67) + "\xB8");
  EXPECT_EQ(Chars(shown, 6, 13, 74), "\xB3 " + text + "   \xB3");
  EXPECT_EQ(Attrs(shown, 8, 13, 70), Repeat(0x0C, 63));
  EXPECT_EQ(Chars(shown, 6, 14, 74), "\xD4" + Repeat(0xCD, 67) + "\xBE");
  // The frame ends at column 74 and row 14, so these two cells lie in the shadow to its right and
  // below it.
  EXPECT_EQ(shown.At(75, 13).attr, 0x08);
  EXPECT_EQ(shown.At(7, 15).attr, 0x08);
  EXPECT_TRUE(screentest::SameCells(screen, before));
}

TEST_F(PromptsTest, YesNoBoxIsOneColumnWiderWithTheAnswerAfterTheQuestion) {
  keys.Type("y");
  EXPECT_TRUE(AskYesNo("Save Changes? "));
  const TextScreen& shown = keys.seen[0];
  EXPECT_EQ(Chars(shown, 30, 12, 51), "\xD5" + Repeat(0xCD, 20) + "\xB8");
  EXPECT_EQ(Chars(shown, 30, 13, 51), "\xB3 Save Changes? Yes  \xB3");
  // The 14 characters of the question fill columns 32 to 45, and the answer Yes is already shown
  // from 46 in its own colour before a key is read.
  EXPECT_EQ(Attrs(shown, 32, 13, 48), Repeat(0x0C, 14) + Repeat(0x0B, 3));
  EXPECT_EQ(Chars(shown, 30, 14, 51), "\xD4" + Repeat(0xCD, 20) + "\xBE");
  // Blank cells on both sides fix the frame at columns 30 to 51.
  EXPECT_EQ(shown.At(29, 12).ch, ' ');
  EXPECT_EQ(shown.At(52, 12).ch, ' ');
}

TEST_F(PromptsTest, YesNoAnswers) {
  const struct {
    const char* name;
    std::function<void(platform::ScriptedKeyboard&)> keys;
    bool answer;
  } cases[] = {
      {"y", [](auto& k) { k.Type("y"); }, true},
      {"Y", [](auto& k) { k.Type("Y"); }, true},
      {"Enter", [](auto& k) { k.Press(13); }, true},
      {"n", [](auto& k) { k.Type("n"); }, false},
      {"N", [](auto& k) { k.Type("N"); }, false},
      {"Esc", [](auto& k) { k.Press(27); }, false},
      {"other keys ignored",
       [](auto& k) {
         k.Type("xq ");
         k.Type("n");
       },
       false},
      // Scan codes 21 and 49 are the Y and N keys; as the second half of an
      // extended key they are no answer.
      {"extended keys ignored",
       [](auto& k) {
         k.PressExtended(21);
         // Taken as a plain character this would answer no, and the row expects yes.
         k.PressExtended('N');
         k.PressExtended(49);
         k.Type("y");
       },
       true},
  };
  for (const auto& c : cases) {
    platform::ScriptedKeyboard script;
    c.keys(script);
    platform::SetKeyboard(&script);
    EXPECT_EQ(AskYesNo("Save Changes? "), c.answer) << c.name;
    // Shows that the ignored keys were read and passed over, and that the answer came from the
    // last one.
    EXPECT_TRUE(script.Exhausted()) << c.name;
  }
}

}  // namespace
}  // namespace screen
