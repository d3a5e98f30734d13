#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/key_decoder.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// An ESC with nothing after it for this long is the Esc key, not the start
// of a sequence.
constexpr int kEscTimeoutMs = 50;

// The keyboard of the terminal on standard input, in raw mode.
class TerminalKeyboard : public Keyboard {
 public:
  std::uint8_t ReadKey() override {
    while (true) {
      // Whatever the program drew is shown before it waits, and drawn again
      // after a signal has interrupted the wait (a resize, a stop).
      PresentScreen();
      if (!decoder_.HasKey()) {
        const Input input = ReadInput(decoder_.Holding() ? kEscTimeoutMs : -1);
        if (input == Input::kArrived) continue;
        decoder_.Flush();  // nothing more is coming: what is held stands alone
        // Input has ended (end of file, hang-up): Esc, so that every screen
        // of the program can still be left.
        if (input == Input::kEnded && !decoder_.HasKey()) return key::kEscape;
        if (!decoder_.HasKey()) continue;
      }
      const std::uint8_t code = decoder_.NextKey();
      // Keys typed while the terminal is too small to show the screen would
      // act unseen; they are dropped (an extended key whole), but for Esc,
      // which the size message offers: it quits the program, nothing saved.
      if (TerminalTooSmall()) {
        if (code == key::kEscape) {
          StopTerminal();
          throw QuitRequested{};
        }
        if (code == 0 && decoder_.HasKey()) decoder_.NextKey();
        continue;
      }
      return code;
    }
  }

  bool KeyPressed() override {
    PresentScreen();
    Input input = Input::kArrived;
    while (!decoder_.HasKey() && input == Input::kArrived) input = ReadInput(0);
    if (!decoder_.HasKey() && decoder_.Holding() && input == Input::kNothing) {
      input = ReadInput(kEscTimeoutMs);
    }
    if (!decoder_.HasKey() && input != Input::kArrived) decoder_.Flush();
    // Keys that ReadKey would drop are not waiting.
    if (TerminalTooSmall()) {
      while (decoder_.HasKey()) decoder_.NextKey();
    }
    return decoder_.HasKey() || input == Input::kEnded;
  }

 private:
  enum class Input { kArrived, kNothing, kEnded };

  // Waits up to `timeoutMs` (-1: no limit) for input and feeds it to the
  // decoder. An interruption counts as arrived, so the caller looks again.
  Input ReadInput(int timeoutMs) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int events = poll(&ready, 1, timeoutMs);
    if (events == 0) return Input::kNothing;
    if (events < 0) return errno == EINTR ? Input::kArrived : Input::kEnded;
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      return Input::kArrived;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN) ? Input::kArrived : Input::kEnded;
  }

  KeyDecoder decoder_;
};

Keyboard* chosen = nullptr;

}  // namespace

void ScriptedKeyboard::Type(std::string_view chars) {
  for (char c : chars) pending_.push_back(static_cast<std::uint8_t>(c));
}

void ScriptedKeyboard::Press(std::uint8_t code) { pending_.push_back(code); }

void ScriptedKeyboard::PressExtended(std::uint8_t scan) {
  pending_.push_back(0);
  pending_.push_back(scan);
}

std::uint8_t ScriptedKeyboard::ReadKey() {
  if (pending_.empty()) return key::kEscape;
  const std::uint8_t code = pending_.front();
  pending_.pop_front();
  return code;
}

bool ScriptedKeyboard::KeyPressed() { return !pending_.empty(); }

Keyboard& CurrentKeyboard() {
  static TerminalKeyboard terminal;
  return chosen ? *chosen : terminal;
}

void SetKeyboard(Keyboard* keyboard) { chosen = keyboard; }

}  // namespace platform
