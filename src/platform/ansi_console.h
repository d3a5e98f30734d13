// The console's ANSI driver: bytes a program writes to standard output are
// interpreted into the TextScreen (cursor moves, save and restore, clear,
// colours, line wrap); every other byte is a code page 437 glyph in a cell.
// Like ANSI.SYS it works on the whole screen, keeps its own colours and
// shares the hardware cursor with the ordinary text output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace platform {

class AnsiConsole {
 public:
  explicit AnsiConsole(TextScreen& screen) : screen_(screen) {}
  // Sequences may be split across calls.
  void Write(std::string_view bytes);

 private:
  void Control(std::uint8_t byte);
  void Execute(std::string_view params, char final);
  void SelectGraphics(std::string_view params);
  void PutGlyph(std::uint8_t ch);
  void LineFeed();
  std::uint8_t Attribute() const;

  TextScreen& screen_;
  std::string pending_;  // an escape sequence not yet complete
  int savedX_ = 1, savedY_ = 1;
  bool wrap_ = true;
  // Graphics rendition; colours in ANSI order (0 black, 1 red, ... 7 white).
  std::uint8_t foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
};

}  // namespace platform
