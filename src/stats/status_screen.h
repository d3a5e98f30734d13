// The generator's console: the start-up screen with its banner and the
// "Status Report" box, the status line every phase reports on, the fixed
// waits that let a person read it, and the end screen. Without a terminal on
// standard output (cron, pipes) nothing is drawn: each status text becomes one
// plain line and the waits are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stats {

// The fixed waits run only for a person watching a terminal: standard output
// is one and BREVLIN_NOWAIT is not 1.
bool FixedWaitsWanted();

// The banner drawn through the console's ANSI driver.
std::string BannerBytes();

class StatusScreen {
 public:
  enum class Output { kScreen, kPlainLines };

  StatusScreen(Output output, bool waits) : output_(output), waits_(waits) {}
  // Draws on the screen when standard output is a terminal, else plain lines.
  static StatusScreen ForStandardOutput();

  Output OutputKind() const { return output_; }

  void Wait(std::uint32_t milliseconds);
  // Clears the screen, hides the cursor, draws the banner and the version line.
  void ShowStartupScreen(std::string_view version);
  // The text at column 11, row 16, in white; the rest of the row is kept.
  void ShowStatus(std::string_view text);
  void Beep();
  // "FD.SYS Was Not Found" and the hint to set IM; the screen stays as it is.
  void ShowFdSysFailure();
  // Waits 2000 ms, clears the screen and shows the cursor again.
  void EndScreen();

 private:
  void SetCursorVisible(bool on);
  void PrintLine(std::string_view text);

  Output output_;
  bool waits_;
};

}  // namespace stats
