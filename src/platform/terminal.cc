#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console_info.h"
#include "platform/runtime_error.h"
#include "platform/screen_renderer.h"
#include "platform/text_screen.h"

namespace platform {
namespace {

constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
constexpr std::string_view kWrapOff = "\x1b[?7l";
// Colours reset, line wrap on, the terminal's own cursor shape, cursor shown.
constexpr std::string_view kRestore = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

// What a signal handler may touch, all set before `active` is.
volatile std::sig_atomic_t active = 0;
volatile std::sig_atomic_t alternate = 0;
volatile std::sig_atomic_t haveSavedModes = 0;
termios savedModes{};
struct sigaction previousInt {};
struct sigaction previousTerm {};

std::optional<ScreenRenderer> renderer;
std::uint64_t presentedGeneration = 0;

// Writes everything, retrying after interruptions; a terminal that cannot be
// written to has nobody to tell.
void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Gives the terminal back; async-signal-safe (write, tcsetattr only).
void RestoreTerminal() {
  if (!active) return;
  active = 0;
  WriteOut(kRestore);
  if (alternate) WriteOut(kLeaveAlternate);
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

void OnSignal(int sig) {
  RestoreTerminal();
  // Then end as the signal would have ended the program without us.
  sigaction(sig, sig == SIGINT ? &previousInt : &previousTerm, nullptr);
  raise(sig);
}

void CatchSignal(int sig, struct sigaction& previous) {
  sigaction(sig, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;  // a program started to ignore it keeps ignoring it
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void SaveInputModes() {
  haveSavedModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedModes) == 0;
}

void EnterRawInput() {
  if (!haveSavedModes) return;
  termios raw = savedModes;
  // Keys one by one, unechoed and untranslated (Enter arrives as CR). Ctrl+C
  // still interrupts; Ctrl+Z and Ctrl+\ arrive as keys, as under DOS.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

}  // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void StartTerminal(bool alternateScreen) {
  if (active || !StdoutIsTerminal()) return;
  static bool cleanupsRegistered = false;
  if (!cleanupsRegistered) {
    cleanupsRegistered = true;
    std::atexit(StopTerminal);
    AtRuntimeError(StopTerminal);
    CatchSignal(SIGINT, previousInt);
    CatchSignal(SIGTERM, previousTerm);
  }
  alternate = alternateScreen;
  SaveInputModes();
  renderer.emplace(CurrentVideoMode() == kMonochromeTextMode);
  // From here on a signal gives back what there is to give back.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  active = 1;
  EnterRawInput();
  if (alternate) WriteOut(kEnterAlternate);
  WriteOut(kWrapOff);
  presentedGeneration = Screen().Generation();
  WriteOut(renderer->Render(Screen()));
}

bool TerminalActive() { return active != 0; }

void PresentScreen() {
  if (!active || Screen().Generation() == presentedGeneration) return;
  presentedGeneration = Screen().Generation();
  WriteOut(renderer->Render(Screen()));
}

void RingBell() {
  if (active) WriteOut("\a");
}

void StopTerminal() {
  if (!active) return;
  PresentScreen();
  if (!alternate) {
    // The shell goes on where the program's output stopped.
    const TextScreen& screen = Screen();
    WriteOut("\x1b[" + std::to_string(screen.CursorY()) + ";" + std::to_string(screen.CursorX()) +
             "H");
  }
  RestoreTerminal();
}

void StopTerminalKeepingCursor() {
  const bool hidden = active && !alternate && !Screen().CursorVisible();
  StopTerminal();
  if (hidden) WriteOut(kHideCursor);
}

}  // namespace platform
