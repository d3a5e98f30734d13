// The console's ANSI driver: bytes a program writes to standard output are
// interpreted into the TextScreen (cursor moves, save and restore, clear,
// colours, line wrap); every other byte is a code page 437 glyph in a cell.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace platform {

class AnsiConsole {
 public:
  explicit AnsiConsole(TextScreen& screen) : screen_(screen) {}
  void Write(std::string_view bytes);

 private:
  TextScreen& screen_;
  std::string pending_;  // an escape sequence not yet complete
  int savedX_ = 1, savedY_ = 1;
  bool wrap_ = true;
};

}  // namespace platform
