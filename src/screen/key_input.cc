#include "screen/key_input.h"

#include "platform/keyboard.h"

namespace screen {

KeyPress ReadKeyPress() {
  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  const std::uint8_t first = keyboard.ReadKey();
  if (first != 0) return KeyPress{false, first};
  return KeyPress{true, keyboard.ReadKey()};
}

namespace {
// The BIOS holds at most 15 keys typed ahead, so no more can be waiting. The
// bound also ends the discarding once input has ended, where the keyboard
// offers an Esc for ever.
constexpr int kTypeAheadKeys = 15;
}  // namespace

void DiscardWaitingKeys() {
  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  for (int n = 0; n < kTypeAheadKeys && keyboard.KeyPressed(); ++n) ReadKeyPress();
}

}  // namespace screen
