// A small program for the console's end-to-end test: it takes over the
// terminal (the alternate screen with the argument "alternate", else the
// normal screen), draws a double-lined box, hides the cursor, and shows the
// DOS codes of every key it reads as "Key N: codes" on row 6; b also sounds
// the generator's two-tone beep. It ends on q
// (giving the terminal back itself), x (leaving that to the exit handlers) or
// e (a runtime error). A second argument names a file that receives its
// process id.

#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

#include "platform/console_info.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"

namespace {

void DrawBox(platform::TextScreen& screen) {
  const int left = 2, top = 2, right = 40, bottom = 4;
  for (int x = left + 1; x < right; ++x) {
    screen.At(x, top) = platform::Cell{0xCD, 0x1F};
    screen.At(x, bottom) = platform::Cell{0xCD, 0x1F};
  }
  for (int y = top + 1; y < bottom; ++y) {
    screen.At(left, y) = platform::Cell{0xBA, 0x1F};
    screen.At(right, y) = platform::Cell{0xBA, 0x1F};
  }
  screen.At(left, top) = platform::Cell{0xC9, 0x1F};
  screen.At(right, top) = platform::Cell{0xBB, 0x1F};
  screen.At(left, bottom) = platform::Cell{0xC8, 0x1F};
  screen.At(right, bottom) = platform::Cell{0xBC, 0x1F};
  screen.GotoXY(4, 3);
  screen.TextColor(14);
  screen.TextBackground(1);
  screen.Write("Console probe \x01");
}

int Probe(int argc, char** argv) {
  const bool alternate = argc > 1 && std::string_view(argv[1]) == "alternate";
  if (argc > 2) std::ofstream(argv[2]) << getpid() << "\n";
  platform::SetProgramName("console_probe");

  platform::DetectVideo();
  platform::StartTerminal(alternate);
  platform::TextScreen& screen = platform::Screen();
  screen.TextBackground(0);
  screen.ClrScr();
  DrawBox(screen);
  platform::ShowCursor(false);
  screen.TextColor(7);
  screen.TextBackground(0);
  screen.GotoXY(2, 6);
  screen.Write("Ready");

  platform::Keyboard& keyboard = platform::CurrentKeyboard();
  for (int count = 1;; ++count) {
    const std::uint8_t code = keyboard.ReadKey();
    if (code == 'q') break;
    if (code == 'x') return 0;
    if (code == 'b') platform::PlayTones({{800, 150}, {600, 100}});
    if (code == 'e') {
      throw platform::RuntimeFailure(platform::dos::kDiskWrite, "writing", "C:\\PROBE.DAT");
    }
    std::string codes = std::to_string(code);
    if (code == 0) codes += " " + std::to_string(keyboard.ReadKey());
    screen.GotoXY(2, 6);
    screen.ClrEol();
    screen.Write("Key " + std::to_string(count) + ": " + codes);
  }
  platform::StopTerminal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunMain([&] { return Probe(argc, argv); });
}
