// Reading the keyboard the way the setup screens do: an extended key is read
// as one key with its scan code.
#pragma once

#include <cstdint>

namespace screen {

struct KeyPress {
  bool extended = false;  // code is a scan code (the key came as 0, scan)
  std::uint8_t code = 0;
  bool Is(std::uint8_t character) const { return !extended && code == character; }
  bool IsExtended(std::uint8_t scan) const { return extended && code == scan; }
};

KeyPress ReadKeyPress();

// Throws away every key already waiting (at most a BIOS type-ahead buffer full).
void DiscardWaitingKeys();

}  // namespace screen
