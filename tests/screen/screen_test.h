// Screen tests of the setup program: the process's screen starts blank, keys
// come from a script, and waits are recorded instead of slept. The keyboard
// keeps a copy of the screen each time the program waits for a key, so a test
// can look at a window that is closed again by the time the call returns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/fault_env.h"
#include "platform/console_info.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace screentest {

class WatchingKeyboard : public platform::ScriptedKeyboard {
 public:
  std::uint8_t ReadKey() override {
    if (!inExtendedKey_) seen.push_back(platform::Screen());
    const std::uint8_t code = platform::ScriptedKeyboard::ReadKey();
    inExtendedKey_ = !inExtendedKey_ && code == 0;
    return code;
  }
  // The screen before each key (an extended key counts once).
  std::vector<platform::TextScreen> seen;

 private:
  bool inExtendedKey_ = false;
};

// Records each wait and the screen as it stood during it.
class WaitWatchingEnv : public testsupport::ForwardingEnv {
 public:
  WaitWatchingEnv() : ForwardingEnv(platform::HostEnv()) {}
  void SleepMs(std::uint32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    screens.push_back(platform::Screen());
  }
  std::vector<std::uint32_t> sleeps;
  std::vector<platform::TextScreen> screens;
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : scopedEnv_(env) {
    platform::Screen() = platform::TextScreen();
    platform::Console().IsColour = true;
    platform::SetKeyboard(&keys);
  }
  ~ScreenTest() override { platform::SetKeyboard(nullptr); }

  platform::TextScreen& screen = platform::Screen();
  WatchingKeyboard keys;
  WaitWatchingEnv env;

 private:
  platform::ScopedEnv scopedEnv_;
};

// The characters of row y from column x1 to x2.
inline std::string Chars(const platform::TextScreen& screen, int x1, int y, int x2) {
  std::string text;
  for (int x = x1; x <= x2; ++x) text += static_cast<char>(screen.At(x, y).ch);
  return text;
}

// The attributes of row y from column x1 to x2, one byte each.
inline std::string Attrs(const platform::TextScreen& screen, int x1, int y, int x2) {
  std::string attrs;
  for (int x = x1; x <= x2; ++x) attrs += static_cast<char>(screen.At(x, y).attr);
  return attrs;
}

inline std::string Repeat(std::uint8_t byte, std::size_t n) {
  return std::string(n, static_cast<char>(byte));
}

// Whether two screens hold the same cells; names the first that differs.
inline ::testing::AssertionResult SameCells(const platform::TextScreen& actual,
                                            const platform::TextScreen& expected) {
  for (int i = 0; i < platform::TextScreen::kColumns * platform::TextScreen::kRows; ++i) {
    if (!(actual.CellAt(i) == expected.CellAt(i))) {
      return ::testing::AssertionFailure()
             << "column " << i % platform::TextScreen::kColumns + 1 << ", row "
             << i / platform::TextScreen::kColumns + 1 << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// Fills the screen with a pattern no window draws, so every cell a window
// changes or gives back can be told apart.
inline void FillPattern(platform::TextScreen& screen) {
  for (int i = 0; i < platform::TextScreen::kColumns * platform::TextScreen::kRows; ++i) {
    screen.CellAt(i) = platform::Cell{static_cast<std::uint8_t>('A' + i % 26),
                                      static_cast<std::uint8_t>(0x10 + i % 0x60)};
  }
}

}  // namespace screentest
