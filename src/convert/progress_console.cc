#include "convert/progress_console.h"

#include <cstdio>

#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "platform/text_colours.h"
#include "platform/text_screen.h"
#include "screen/frame.h"

namespace convert {

namespace {
using platform::colour::kBlack, platform::colour::kCyan, platform::colour::kLightGrey,
    platform::colour::kLightCyan, platform::colour::kWhite;

// A step's text printed without its line end yet ("Creating New
// Configuration file..."): a runtime error ends the line first, so that its
// message stands on a line of its own.
bool lineOpen = false;

void EndOpenLine() {
  if (lineOpen) std::fputc('\n', stdout);
  lineOpen = false;
}

void Print(std::string_view text) {
  static const bool registered = (platform::AtRuntimeError(EndOpenLine), true);
  (void)registered;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!text.empty()) lineOpen = text.back() != '\n';
  // Each step shows as soon as it is done, also when a later one fails.
  std::fflush(stdout);
}
}  // namespace

void ScreenConsole::ShowTitle(std::string_view title) {
  platform::TextScreen& screen = platform::Screen();
  screen.ClrScr();
  screen::DrawPanel(1, 1, 78, 4, kCyan, kBlack, kLightCyan);
  screen.GotoXY(3, 2);
  screen.TextColor(kWhite);
  screen.TextBackground(kCyan);
  screen.Write(title);
  screen.GotoXY(1, 6);
  screen.TextColor(kLightGrey);
  screen.TextBackground(kBlack);
  platform::PresentScreen();
}

void ScreenConsole::Write(std::string_view text) {
  platform::Screen().Write(text);
  platform::PresentScreen();
}

void ScreenConsole::WriteLine(std::string_view text) {
  platform::Screen().WriteLine(text);
  platform::PresentScreen();
}

void PlainConsole::ShowTitle(std::string_view title) {
  Print(title);
  Print("\n");
}

void PlainConsole::Write(std::string_view text) { Print(text); }

void PlainConsole::WriteLine(std::string_view text) {
  Print(text);
  Print("\n");
}

}  // namespace convert
