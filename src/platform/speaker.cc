#include "platform/speaker.h"

#include "platform/terminal.h"

namespace platform {

// A terminal has no speaker to tune: whatever the tones, the user hears one
// bell, and nothing when no terminal is shown.
void PlayTones(std::initializer_list<Tone> tones) {
  if (tones.size() != 0) RingBell();
}

}  // namespace platform
