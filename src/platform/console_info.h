// The console set-up of the setup program and the converter: whether the
// screen is colour or monochrome, where its video memory lies, and the shape
// and visibility of the hardware cursor (the cursor of Screen()).
//
// The video mode is 7 (monochrome) when the environment variable NO_COLOR is
// set, else 3 (80 x 25 colour text).
#pragma once

#include <cstdint>

namespace platform {

struct ConsoleInfo {
  bool IsColour = true;  // false in video mode 7
};

// The program's one instance, filled by DetectVideo.
ConsoleInfo& Console();

inline constexpr std::uint8_t kColourTextMode = 3;
inline constexpr std::uint8_t kMonochromeTextMode = 7;
inline constexpr std::uint16_t kColourVideoSegment = 0xB800;
inline constexpr std::uint16_t kMonochromeVideoSegment = 0xB000;

// The current video mode, read afresh each time (the BIOS data area's byte).
std::uint8_t CurrentVideoMode();

// Sets Console().IsColour from the current video mode; called once at start.
void DetectVideo();

// B000h in video mode 7, B800h otherwise.
std::uint16_t CurrentVideoSegment();

// On: scan lines 6 to 7 (on either screen). Off: hidden (start value 20h).
void ShowCursor(bool on);

// Start and end scan line; both 0 hides the cursor instead.
void SetCursorShape(std::uint8_t start, std::uint8_t end);

// The insert-mode and the normal (overwrite-mode) shape of the screen in use.
void UseInsertCursor();
void UseNormalCursor();

}  // namespace platform
