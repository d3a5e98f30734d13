// The generator's console: the start-up screen with its banner and the
// "Status Report" box, the status line every phase reports on, the fixed
// waits that let a person read it, and the end screen. Without a terminal on
// standard output (cron, pipes) nothing is drawn: each status text becomes one
// plain line and the waits are skipped. Quiet (brevlin --quiet, for cron)
// prints nothing on standard output at all; what went wrong goes to stderr.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// The fixed waits run only for a person watching a terminal: standard output
// is one and BREVLIN_NOWAIT is not 1.
bool FixedWaitsWanted();

// The banner drawn through the console's ANSI driver.
std::string BannerBytes();

class StatusScreen {
 public:
  enum class Output { kScreen, kPlainLines, kQuiet };

  StatusScreen(Output output, bool waits) : output_(output), waits_(waits) {}
  // Draws on the screen when standard output is a terminal, else plain lines.
  static StatusScreen ForStandardOutput();
  static StatusScreen Quiet() { return StatusScreen(Output::kQuiet, false); }

  // Takes the terminal over to draw on (its normal screen); nothing for plain
  // lines.
  void TakeTerminal();
  // Gives the terminal back with the last screen standing as the run left it,
  // cursor included, then prints the stderr lines held back for it.
  void ReleaseTerminal();

  void Wait(std::uint32_t milliseconds);
  // Clears the screen, hides the cursor, draws the banner and the version line.
  void ShowStartupScreen(std::string_view version);
  // The text at column 11, row 16, in white; the rest of the row is kept.
  void ShowStatus(std::string_view text);
  // "FD.SYS Was Not Found" and the hint to set IM; the screen stays as it is,
  // with the cursor shown below it.
  void ShowFdSysFailure();
  // Waits 2000 ms, clears the screen and shows the cursor again.
  void EndScreen();
  // When `dosPath` cannot even be looked for because its drive is not mapped
  // (DOS error 15), tells the sysop on stderr which variable maps the drive.
  // While the terminal is taken the line waits for its release, so that the
  // screen neither hides it nor is spoilt by it.
  void AdviseIfDriveUnmapped(std::string_view dosPath);
  // One line "brevlin: " + text on stderr; held back, as the advice is, while
  // the terminal is taken.
  // A line of what the run did, for a sysop at a terminal: once the status
  // screen is gone, the summary stands on the normal screen. Nothing without
  // a terminal (the status lines say it) or with --quiet.
  void Summarize(std::string_view text);
  void TellOnStderr(std::string_view text);
  // Warns on stderr when the file or directory `path` names is also there in
  // another spelling of its name (see platform::FindTwinSpelling).
  void WarnOfTwinSpelling(std::string_view path);

 private:
  // 800 Hz for 150 ms, then 600 Hz for 100 ms.
  void Beep();
  void SetCursorVisible(bool on);
  void PrintLine(std::string_view text, std::FILE* stream = stdout);
  void PrintOnStderr(std::string line);

  Output output_;
  bool waits_;
  std::vector<std::string> heldLines_;
  std::vector<std::string> summary_;
};

}  // namespace stats
