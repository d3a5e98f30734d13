// Keyboard input as a DOS program reads it: ReadKey gives a character code,
// or 0 followed (on the next call) by the scan code of an extended key.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

namespace platform {

namespace key {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlP = 16;
inline constexpr std::uint8_t kEscape = 27;
// Scan codes that follow a 0.
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until a key is there. Extended keys arrive as 0, then the scan code.
  virtual std::uint8_t ReadKey() = 0;
  // A key (or the second half of an extended key) is waiting.
  virtual bool KeyPressed() = 0;
};

// Keys given in advance, for tests. Reading past the script ends yields Esc,
// so a test whose script runs out cannot hang.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  void Type(std::string_view chars);      // plain characters
  void Press(std::uint8_t code);          // one character code
  void PressExtended(std::uint8_t scan);  // 0, then scan
  std::uint8_t ReadKey() override;
  bool KeyPressed() override;
  bool Exhausted() const { return pending_.empty(); }

 private:
  std::deque<std::uint8_t> pending_;
};

// The keyboard in force: the terminal's, or a test's.
Keyboard& CurrentKeyboard();
void SetKeyboard(Keyboard* keyboard);  // nullptr = the terminal's

}  // namespace platform
