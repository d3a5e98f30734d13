#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

// Puts the read end of a pipe on standard input for the scope of one test;
// the test writes the terminal's bytes into the other end.
class PipedStdin {
 public:
  PipedStdin() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    saved_ = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    writeEnd_ = ends[1];
  }
  ~PipedStdin() {
    Close();
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  void Send(std::string_view bytes) {
    EXPECT_EQ(write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Close() {
    if (writeEnd_ >= 0) close(writeEnd_);
    writeEnd_ = -1;
  }

 private:
  int saved_ = -1;
  int writeEnd_ = -1;
};

TEST(TerminalKeyboardTest, DecodesWhatTheTerminalSendsAndGivesEscOnceInputHasEnded) {
  PipedStdin input;
  platform::SetKeyboard(nullptr);
  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  EXPECT_FALSE(keyboard.KeyPressed());

  input.Send("a\x1b[1;5D\xc3\xa9");
  EXPECT_TRUE(keyboard.KeyPressed());
  std::vector<int> codes;
  for (int i = 0; i < 4; ++i) codes.push_back(keyboard.ReadKey());
  EXPECT_EQ(codes, (std::vector<int>{'a', 0, key::kCtrlLeft, 0x82}));

  // A lone ESC and nothing after it, the pipe still open: once the short wait
  // for the rest of a sequence has passed, it is the Esc key.
  input.Send("\x1b");
  EXPECT_EQ(keyboard.ReadKey(), key::kEscape);

  input.Send("b");
  input.Close();
  EXPECT_EQ(keyboard.ReadKey(), 'b');
  // Input has ended (the terminal hung up): Esc from now on, so that every
  // screen can still be left, rather than waiting for ever.
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), key::kEscape);
  EXPECT_EQ(keyboard.ReadKey(), key::kEscape);
}

}  // namespace
