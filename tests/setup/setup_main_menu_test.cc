/*
 * Tests of the setup program's main menu, driven by a scripted keyboard and judged by what is on
 * the text screen. Each test queues its keys first and then calls RunSetup(), which returns once
 * the menu is left. A key read adds a snapshot to seen, so seen[i] is the screen just before key
 * i+1 is taken, with the effect of the earlier keys already drawn. Screen positions count from 1
 * and ranges include both ends.
 */
#include "setup/setup_main_menu.h"

#include <gtest/gtest.h>

#include "../screen/screen_test.h"
#include "../support/temp_tree.h"
#include "platform/keyboard.h"

namespace setup {
namespace {

namespace key = platform::key;
using platform::TextScreen;
using screentest::Attrs;
using screentest::Chars;
using screentest::Repeat;

class SetupMainMenuTest : public screentest::ScreenTest {
 protected:
  // tree must stay above cwd, which is initialised from tree.Root(). Members are destroyed in
  // reverse, so cwd goes before tree does.
  testsupport::TempTree tree;
  testsupport::ScopedCurrentDir cwd{tree.Root()};
  testsupport::ScopedVariable colour{"NO_COLOR", nullptr};
};

bool ShowsAbout(const TextScreen& screen) {
  return Chars(screen, 1, 25, 28) == "Press any key to continue...";
}

TEST_F(SetupMainMenuTest, BackgroundTitleBarAndMenu) {
  keys.Press(key::kEscape);
  RunSetup();
  const TextScreen& shown = keys.seen[0];
  EXPECT_EQ(Chars(shown, 1, 6, 80), Repeat(0xB0, 79) + " ");
  EXPECT_EQ(Attrs(shown, 1, 6, 1), "\x07");
  EXPECT_EQ(Chars(shown, 1, 24, 80), Repeat(0xB0, 79) + " ");
  // The panel's frame takes columns 1 to 78. Column 79 still shows the background in this row
  // because the shadow starts one row down.
  EXPECT_EQ(Chars(shown, 1, 1, 79), "\xDA" + Repeat(0xC4, 76) + "\xBF\xB0");
  EXPECT_EQ(Chars(shown, 1, 2, 24), "\xB3 Brevlin Setup v3.00   ");
  EXPECT_EQ(Attrs(shown, 3, 2, 21), Repeat(0x3F, 19));
  EXPECT_EQ(Attrs(shown, 79, 2, 79), "\x08");  // the panel's shadow
  EXPECT_EQ(Chars(shown, 29, 10, 51), "\xD5\xCD\xB5 Brevlin \xC6" + Repeat(0xCD, 9) + "\xB8");
  EXPECT_EQ(Chars(shown, 31, 12, 49), "Edit Current Config");
  EXPECT_EQ(Attrs(shown, 31, 12, 49), Repeat(0x1F, 19));
  EXPECT_EQ(Chars(shown, 31, 13, 49), "About Brevlin      ");
  EXPECT_EQ(Attrs(shown, 31, 13, 49), Repeat(0x07, 19));
  EXPECT_EQ(Chars(shown, 1, 25, 48), "Esc=Exit Edit your current Brevlin configuration");
  EXPECT_EQ(Attrs(shown, 52, 11, 52), "\x08");  // the menu's shadow
}

TEST_F(SetupMainMenuTest, LeavingGivesBackTheScreenAndTheCursor) {
  screentest::FillPattern(screen);
  screen.SetCursorScreenPos(17, 9);
  const TextScreen before = screen;
  keys.PressExtended(key::kDown);
  keys.PressExtended(key::kDown);  // wraps to the first entry
  keys.Press(key::kEscape);
  RunSetup();
  // seen[2] is taken at the Esc, after both Downs: with two entries the selection is back on the
  // first.
  EXPECT_EQ(Chars(keys.seen[2], 31, 12, 31), "E");
  EXPECT_EQ(Attrs(keys.seen[2], 31, 12, 31), "\x1F");
  EXPECT_TRUE(screentest::SameCells(screen, before));
  // The cursor started at column 17 of row 9: the row is kept, the column goes back to 1.
  EXPECT_EQ(screen.CursorX(), 1);
  EXPECT_EQ(screen.CursorY(), 9);
  EXPECT_EQ(screen.TextAttr(), 0x07);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorStart(), 6);
  EXPECT_EQ(screen.CursorEnd(), 7);
  EXPECT_TRUE(keys.seen[0].CursorVisible() == false) << "hidden while the program runs";
}

TEST_F(SetupMainMenuTest, AboutSwallowsTheKeysTypedAhead) {
  keys.PressExtended(key::kDown);
  keys.Press(key::kEnter);
  keys.Type("x");
  // Typed ahead: without being swallowed they would open the About screen again.
  keys.Press(key::kEnter);
  keys.Press(key::kEnter);
  RunSetup();  // the script runs out: Esc
  int opened = 0;
  for (std::size_t i = 0; i < keys.seen.size(); ++i) {
    // Several reads in a row may find the same About screen, so only a snapshot whose predecessor
    // lacks it counts as an opening.
    if (ShowsAbout(keys.seen[i]) && (i == 0 || !ShowsAbout(keys.seen[i - 1]))) ++opened;
  }
  EXPECT_EQ(opened, 1);
  const TextScreen& about = keys.seen[2];
  EXPECT_EQ(Attrs(about, 1, 25, 1), "\x0E");
  EXPECT_EQ(Chars(about, 5, 8, 23), "\xD5\xCD\xB5 About Brevlin \xC6");
  EXPECT_EQ(Chars(about, 7, 10, 51), "              Brevlin - The Brevlin Generator");
  EXPECT_EQ(Chars(about, 7, 11, 45), "                           Version 3.00");
  EXPECT_EQ(Attrs(about, 21, 10, 21), "\x0E");
  const TextScreen& back = keys.seen.back();
  // The nine spaces matter: this hint has 39 characters and the first entry's has 48, so leftovers
  // of the longer one would show here.
  EXPECT_EQ(Chars(back, 1, 25, 48), "Esc=Exit Show information about Brevlin" + Repeat(' ', 9));
  EXPECT_EQ(Attrs(back, 29, 10, 29), "\x03");
}

// The terminal's keyboard once its input has ended (a closed pipe, a hang-up):
// Esc on every read, and always a key waiting. It stops offering keys after
// many reads, so that a program that keeps reading fails the test instead of
// hanging it.
class EndingKeyboard : public screentest::WatchingKeyboard {
 public:
  static constexpr int kGivesUpAfter = 1000;
  std::uint8_t ReadKey() override {
    // Tested before the base class reads, so the read that takes the last scripted key is not
    // counted.
    if (Exhausted()) ++readsAfterEnd;
    return WatchingKeyboard::ReadKey();
  }
  bool KeyPressed() override { return !Exhausted() || readsAfterEnd < kGivesUpAfter; }
  int readsAfterEnd = 0;
};

TEST_F(SetupMainMenuTest, AboutEndsWhenInputHasEnded) {
  EndingKeyboard ending;
  ending.PressExtended(key::kDown);
  ending.Press(key::kEnter);
  platform::SetKeyboard(&ending);
  RunSetup();
  EXPECT_TRUE(ShowsAbout(ending.seen[2]));
  // A loop that discards keys while KeyPressed() is true would run until the count reaches 1000,
  // and fail here.
  EXPECT_LT(ending.readsAfterEnd, EndingKeyboard::kGivesUpAfter)
      << "kept discarding the Esc that ended input stands for";
  EXPECT_TRUE(screen.CursorVisible());
}

TEST_F(SetupMainMenuTest, NoToTheCreationQuestionReturnsToAnActiveMenu) {
  keys.Press(key::kEnter);
  keys.Type("n");
  keys.Press(key::kEscape);
  RunSetup();
  // ASSERT ends the test when the count is wrong, so the indices below exist: 0 is the menu, 1 the
  // question, 2 the menu again.
  ASSERT_EQ(keys.seen.size(), 3u);
  EXPECT_EQ(Attrs(keys.seen[1], 29, 10, 31), "\x08\x08\x08");  // inactive under the question
  EXPECT_EQ(Attrs(keys.seen[2], 29, 10, 31), "\x03\x03\x03");
  EXPECT_EQ(Attrs(keys.seen[2], 32, 10, 32), "\x1E");
  EXPECT_EQ(Chars(keys.seen[2], 16, 13, 20), Repeat(0xB0, 5)) << "the question box is gone";
  EXPECT_FALSE(tree.Exists("brevlin.cfg"));
}

}  // namespace
}  // namespace setup
