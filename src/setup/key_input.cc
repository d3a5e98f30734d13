#include "setup/key_input.h"

#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace setup {

KeyPress ReadKeyPress() {
  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  const std::uint8_t first = keyboard.ReadKey();
  if (first != 0) return KeyPress{false, first};
  return KeyPress{true, keyboard.ReadKey()};
}

// The BIOS holds at most 15 keys typed ahead, so no more can be waiting. The
// bound also ends the discarding once input has ended, where the keyboard
// offers an Esc for ever.
constexpr int kTypeAheadKeys = 15;

void DiscardWaitingKeys() {
  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  for (int n = 0; n < kTypeAheadKeys && keyboard.KeyPressed(); ++n) ReadKeyPress();
}

void Pause(std::uint32_t milliseconds) {
  platform::PresentScreen();
  platform::CurrentEnv().SleepMs(milliseconds);
}

}  // namespace setup
