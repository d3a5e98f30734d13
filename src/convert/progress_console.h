// Where the converter reports its steps: the text screen on a terminal (title
// bar and progress texts), or plain lines on standard output without one.
#pragma once

#include <string_view>

namespace convert {

class ProgressConsole {
 public:
  virtual ~ProgressConsole() = default;
  // The program's title; afterwards the progress texts follow.
  virtual void ShowTitle(std::string_view title) = 0;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteLine(std::string_view text) = 0;
};

// Clears the screen, draws the title bar, and writes the progress texts from
// row 6 in light grey on black.
class ScreenConsole final : public ProgressConsole {
 public:
  void ShowTitle(std::string_view title) override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
};

// The title and the texts as lines on standard output.
class PlainConsole final : public ProgressConsole {
 public:
  void ShowTitle(std::string_view title) override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
};

}  // namespace convert
