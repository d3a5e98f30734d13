// Turns the bytes a terminal sends for keys into the key codes a DOS program
// reads: a character code, or 0 followed by the scan code of an extended key.
// It knows the sequences of xterm, VT220, the linux console and tmux/screen;
// UTF-8 characters become code page 437 ('?' when it has none). Sequences it
// does not know are swallowed whole.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

class KeyDecoder {
 public:
  // Bytes as read from the terminal; a sequence may be split across calls.
  void Feed(std::string_view bytes);
  // No further byte came within the Esc timeout: what is held is taken as
  // typed (a lone ESC is the Esc key).
  void Flush();
  // Bytes are held that may be the start of a longer sequence.
  bool Holding() const { return !held_.empty(); }
  // How many: a sequence that never ends is dropped, so this stays small.
  std::size_t HeldBytes() const { return held_.size(); }
  bool HasKey() const { return !keys_.empty(); }
  // The next key code; only when HasKey().
  std::uint8_t NextKey();

 private:
  void Decode();
  // Decodes the key at the start of held_ and returns the bytes it took, or
  // 0 when the bytes so far may still grow into a longer sequence.
  std::size_t DecodeOne(std::string_view bytes);
  // The same, for the bytes from an ESC: a sequence the terminal sends for a
  // key (whole, or held until it is), else the Esc key.
  std::size_t DecodeEscape(std::string_view bytes);
  std::size_t DecodeLinuxFunctionKey(std::string_view bytes);
  // ESC [ or ESC O, parameter bytes and a final byte; a sequence of no key
  // known, or with private parameters, is taken and gives no key.
  std::size_t DecodeSequence(std::string_view bytes);
  // A UTF-8 character, as its code page 437 byte.
  std::size_t DecodeUtf8(std::string_view bytes);
  void Extended(std::uint8_t scan);

  std::string held_;
  std::deque<std::uint8_t> keys_;
};

}  // namespace platform
