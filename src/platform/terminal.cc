#include "platform/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/terminal_size.h"
#include "platform/text_screen.h"

namespace platform {
namespace {

constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
constexpr std::string_view kWrapOff = "\x1b[?7l";
// Colours reset, line wrap on, the terminal's own cursor shape, cursor shown.
constexpr std::string_view kRestore = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

// The signals that end a program unless it catches them: the terminal is
// given back, then the program ends as the signal would have ended it.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What a signal handler may touch, all set before `active` is.
volatile std::sig_atomic_t active = 0;
volatile std::sig_atomic_t alternate = 0;
volatile std::sig_atomic_t haveSavedModes = 0;
// Set by a handler: the terminal's contents are not what was last drawn (it
// was resized, or the program was stopped and continued).
volatile std::sig_atomic_t redrawPending = 0;
termios savedModes{};
struct sigaction previousActions[NSIG] {};

std::optional<ScreenRenderer> renderer;
std::uint64_t presentedGeneration = 0;
bool sizeMessageShown = false;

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

// Takes the terminal (raw input, alternate screen, no line wrap) and gives
// it back; both async-signal-safe (write and tcsetattr only).
void TakeTerminal() {
  EnterRawInput();
  if (alternate) WriteOut(kEnterAlternate);
  WriteOut(kWrapOff);
}

void GiveTerminalBack() {
  WriteOut(kRestore);
  if (alternate) WriteOut(kLeaveAlternate);
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

void RestoreTerminal() {
  if (!active) return;
  active = 0;
  GiveTerminalBack();
}

void OnEndingSignal(int sig) {
  RestoreTerminal();
  sigaction(sig, &previousActions[sig], nullptr);
  raise(sig);
}

// SIGTSTP (kill -TSTP, a job control stop): the terminal is given back
// before the program stops, and taken again when it is continued.
void OnStop(int sig) {
  const int savedErrno = errno;
  if (active) GiveTerminalBack();
  struct sigaction ours {};
  sigaction(sig, &previousActions[sig], &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  // The signal is blocked while its handler runs: let it through now.
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);
  // Continued.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(sig, &ours, nullptr);
  if (active) {
    TakeTerminal();
    redrawPending = 1;
  }
  errno = savedErrno;
}

void OnRedrawSignal(int) { redrawPending = 1; }

void CatchSignal(int sig, void (*handler)(int)) {
  sigaction(sig, nullptr, &previousActions[sig]);
  // A program started to ignore a signal keeps ignoring it.
  if (previousActions[sig].sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void SaveInputModes() {
  haveSavedModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedModes) == 0;
}

// The screen shows 80 x 25 cells at the top left of the terminal; one of 24
// rows shows it without its row 24 (ScreenRenderer).
constexpr int kFewestRows = TextScreen::kRows - 1;

bool Fits(const TerminalDimensions& size) {
  return size.columns >= TextScreen::kColumns && size.rows >= kFewestRows;
}

// The cursor movement to `text` centred on the row, and the text.
std::string Centred(std::string_view text, int row, int columns) {
  const int width = static_cast<int>(text.size());
  const int column = columns > width ? (columns - width) / 2 + 1 : 1;
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + std::string(text);
}

// In place of the screen, in the middle of a terminal too small for it; on
// two lines when one does not fit across.
void DrawSizeMessage(const TerminalDimensions& size) {
  const std::string need = ProgramName() + " needs a terminal of at least " +
                           std::to_string(TextScreen::kColumns) + " columns and " +
                           std::to_string(kFewestRows) + " rows;";
  const std::string have = "this one is " + std::to_string(size.columns) + "x" +
                           std::to_string(size.rows) + "; Esc quits";
  const int row = (size.rows + 1) / 2;
  std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
  if (static_cast<int>(need.size() + 1 + have.size()) <= size.columns) {
    out += Centred(need + " " + have, row, size.columns);
  } else {
    out += Centred(need, row, size.columns) + Centred(have, row + 1, size.columns);
  }
  WriteOut(out);
  sizeMessageShown = true;
}

// Draws the whole screen afresh, or the size message while it cannot fit.
void Redraw() {
  redrawPending = 0;
  const TerminalDimensions size = TerminalSize();
  if (alternate && !Fits(size)) {
    DrawSizeMessage(size);
    return;
  }
  sizeMessageShown = false;
  renderer.emplace(CurrentVideoMode() == kMonochromeTextMode,
                   alternate ? std::min(size.rows, TextScreen::kRows) : TextScreen::kRows);
  presentedGeneration = Screen().Generation();
  WriteOut(renderer->Render(Screen()));
}

// The first row below everything the screen shows (a cell that is not blank
// on black) and below the cursor's line when the cursor stands after text.
int RowAfterTheScreen(const TextScreen& screen) {
  int last = screen.CursorX() > 1 ? screen.CursorY() : screen.CursorY() - 1;
  for (int y = TextScreen::kRows; y > last; --y) {
    for (int x = 1; x <= TextScreen::kColumns; ++x) {
      const Cell cell = screen.At(x, y);
      if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & 0x70) != 0) {
        last = y;
        break;
      }
    }
  }
  return last + 1;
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
    for (const int sig : kEndingSignals) CatchSignal(sig, OnEndingSignal);
    CatchSignal(SIGTSTP, OnStop);
    CatchSignal(SIGCONT, OnRedrawSignal);
    CatchSignal(SIGWINCH, OnRedrawSignal);
  }
  alternate = alternateScreen;
  SaveInputModes();
  renderer.emplace(CurrentVideoMode() == kMonochromeTextMode);
  // From here on a signal gives back what there is to give back.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  active = 1;
  TakeTerminal();
  redrawPending = 0;
  Redraw();
}

bool TerminalActive() { return active != 0; }

bool TerminalTooSmall() { return active && sizeMessageShown; }

bool WaitUntilTerminalFits() {
  if (!active) return true;
  // SIGWINCH stays blocked except while waiting, so that a resize between
  // the look at the size and the wait cannot be missed.
  sigset_t resize, waiting;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  sigprocmask(SIG_BLOCK, &resize, &waiting);
  sigdelset(&waiting, SIGWINCH);
  bool fits = true;
  while (active && sizeMessageShown) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int events = ppoll(&ready, 1, nullptr, &waiting);
    if (events < 0 && errno == EINTR) {
      if (redrawPending) Redraw();
      continue;
    }
    char bytes[64];
    const ssize_t n = events > 0 ? read(STDIN_FILENO, bytes, sizeof bytes) : 0;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Esc alone, or the end of input, gives up.
    if (n <= 0 || (n == 1 && bytes[0] == '\x1b')) {
      fits = false;
      break;
    }
  }
  sigprocmask(SIG_UNBLOCK, &resize, nullptr);
  return fits;
}

void PresentScreen() {
  if (!active) return;
  if (redrawPending) {
    Redraw();
    return;
  }
  if (sizeMessageShown || Screen().Generation() == presentedGeneration) return;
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
    // The shell, or a message, goes on on a line of its own below what the
    // program showed; past the last row, the terminal scrolls up one line.
    const TextScreen& screen = Screen();
    const int row = RowAfterTheScreen(screen);
    if (row <= TextScreen::kRows) {
      WriteOut("\x1b[" + std::to_string(row) + ";1H");
    } else {
      WriteOut("\x1b[" + std::to_string(TextScreen::kRows) + ";1H\r\n");
    }
  }
  RestoreTerminal();
}

void StopTerminalKeepingCursor() {
  const bool hidden = active && !alternate && !Screen().CursorVisible();
  StopTerminal();
  if (hidden) WriteOut(kHideCursor);
}

}  // namespace platform
