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

void DiscardWaitingKeys() {
  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  while (keyboard.KeyPressed()) keyboard.ReadKey();
}

void Pause(std::uint32_t milliseconds) {
  platform::PresentScreen();
  platform::CurrentEnv().SleepMs(milliseconds);
}

}  // namespace setup
