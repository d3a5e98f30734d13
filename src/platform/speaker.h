// The PC speaker. A tone sequence becomes one terminal bell; without a
// terminal it is silent.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

struct Tone {
  std::uint16_t hertz;
  std::uint16_t milliseconds;
};

void PlayTones(std::initializer_list<Tone> tones);

// What the BIOS sounds when a BEL (7) is written to the screen.
inline constexpr Tone kBiosBell{896, 500};

}  // namespace platform
