#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ScriptedKeyboard;
namespace key = platform::key;

TEST(ScriptedKeyboardTest, GivesTheScriptAsDosKeyCodesThenEsc) {
  ScriptedKeyboard keyboard;
  keyboard.Type("Y\r");
  keyboard.PressExtended(key::kDown);
  keyboard.Press(key::kCtrlP);
  std::vector<int> codes;
  while (keyboard.KeyPressed()) codes.push_back(keyboard.ReadKey());
  EXPECT_EQ(codes, (std::vector<int>{'Y', key::kEnter, 0, key::kDown, key::kCtrlP}));
  EXPECT_TRUE(keyboard.Exhausted());
  // A program still asking cannot hang: every further key is Esc.
  EXPECT_EQ(keyboard.ReadKey(), key::kEscape);
  EXPECT_EQ(keyboard.ReadKey(), key::kEscape);
  EXPECT_FALSE(keyboard.KeyPressed());
}

TEST(ScriptedKeyboardTest, StandsInForTheTerminalsKeyboardUntilTakenAway) {
  ScriptedKeyboard keyboard;
  keyboard.Type("n");
  platform::SetKeyboard(&keyboard);
  EXPECT_EQ(&platform::CurrentKeyboard(), &keyboard);
  EXPECT_EQ(platform::CurrentKeyboard().ReadKey(), 'n');
  platform::SetKeyboard(nullptr);
  EXPECT_NE(&platform::CurrentKeyboard(), &keyboard);
}

}  // namespace
