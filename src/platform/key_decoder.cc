#include "platform/key_decoder.h"

#include <vector>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kCtrlAt = 3;  // Ctrl+2 gives 0, 3 on the PC
// A sequence still unfinished after this many bytes is no key; it is dropped
// rather than held without limit.
constexpr std::size_t kLongestSequence = 32;
// F1-F10 in the VT220 numbering of ESC [ n ~ (16 is not used).
constexpr std::uint8_t kVt220FunctionKeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameter(char c) { return c >= 0x20 && c <= 0x3F; }
bool IsContinuation(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers{0};
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 1000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// xterm's modifier parameter is 1 + (1 shift, 2 alt, 4 ctrl).
bool HasCtrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

// The scan code of a cursor or editing key named by a final letter, with Ctrl
// for the keys that have a Ctrl code of their own; 0 for other letters.
std::uint8_t CursorKey(char final, bool ctrl) {
  switch (final) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return ctrl ? key::kCtrlRight : key::kRight;
    case 'D':
      return ctrl ? key::kCtrlLeft : key::kLeft;
    case 'H':
      return ctrl ? kCtrlHome : key::kHome;
    case 'F':
      return ctrl ? key::kCtrlEnd : key::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(key::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// ESC [ n ~ keys.
std::uint8_t TildeKey(int n, bool ctrl) {
  switch (n) {
    case 1:
    case 7:
      return ctrl ? kCtrlHome : key::kHome;
    case 2:
      return key::kIns;
    case 3:
      return key::kDel;
    case 4:
    case 8:
      return ctrl ? key::kCtrlEnd : key::kEnd;
    case 5:
      return key::kPgUp;
    case 6:
      return key::kPgDn;
    default:
      break;
  }
  for (std::size_t i = 0; i < std::size(kVt220FunctionKeys); ++i) {
    if (kVt220FunctionKeys[i] == n) return static_cast<std::uint8_t>(key::kF1 + i);
  }
  return 0;
}

// The scan code of a sequence with numeric parameters n and its final byte,
// after ESC O (SS3) or ESC [ (CSI); 0 for a sequence of no key known.
std::uint8_t SequenceScan(char introducer, const std::vector<int>& n, char final) {
  if (introducer == 'O') return CursorKey(final, HasCtrl(n.back()));
  const bool ctrl = n.size() > 1 && HasCtrl(n[1]);
  return final == '~' ? TildeKey(n[0], ctrl) : CursorKey(final, ctrl);
}

// The length of the UTF-8 sequence a lead byte begins; 1 for a byte that
// cannot begin one.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  Decode();
}

void KeyDecoder::Flush() {
  while (!held_.empty()) {
    // The first byte stands alone: ESC is the Esc key, a cut UTF-8
    // character is '?'.
    const auto first = static_cast<std::uint8_t>(held_[0]);
    keys_.push_back(first == static_cast<std::uint8_t>(kEsc) ? key::kEscape
                    : first >= 0x80                          ? '?'
                                                             : first);
    held_.erase(0, 1);
    Decode();
  }
}

std::uint8_t KeyDecoder::NextKey() {
  const std::uint8_t code = keys_.front();
  keys_.pop_front();
  return code;
}

void KeyDecoder::Decode() {
  while (!held_.empty()) {
    const std::size_t taken = DecodeOne(held_);
    if (taken == 0) return;
    held_.erase(0, taken);
  }
}

void KeyDecoder::Extended(std::uint8_t scan) {
  keys_.push_back(0);
  keys_.push_back(scan);
}

std::size_t KeyDecoder::DecodeOne(std::string_view bytes) {
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (bytes[0] == kEsc) return DecodeEscape(bytes);
  if (first >= 0x80) return DecodeUtf8(bytes);
  if (first == '\r' || first == '\n') {
    keys_.push_back(key::kEnter);
  } else if (first == 0x7F) {
    keys_.push_back(key::kBackspace);
  } else if (first == 0) {
    Extended(kCtrlAt);
  } else {
    keys_.push_back(first);
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  const char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') {
    // Esc, and the next byte is a key of its own (Alt+key sends ESC key).
    keys_.push_back(key::kEscape);
    return 1;
  }
  if (bytes.size() < 3) return 0;
  if (introducer == '[' && bytes[2] == '[') return DecodeLinuxFunctionKey(bytes);
  return DecodeSequence(bytes);
}

// The linux console's F1-F5: ESC [ [ A to ESC [ [ E.
std::size_t KeyDecoder::DecodeLinuxFunctionKey(std::string_view bytes) {
  if (bytes.size() < 4) return 0;
  if (bytes[3] >= 'A' && bytes[3] <= 'E') {
    Extended(static_cast<std::uint8_t>(key::kF1 + (bytes[3] - 'A')));
  }
  return 4;
}

std::size_t KeyDecoder::DecodeSequence(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && IsParameter(bytes[end])) ++end;
  if (end == bytes.size()) return end > kLongestSequence ? end : 0;
  if (!IsFinal(bytes[end])) return end;  // broken off by a control byte: drop what came
  const std::string_view params = bytes.substr(2, end - 2);
  const bool privateParams = !params.empty() && (params[0] < '0' || params[0] > ';');
  if (privateParams) return end + 1;
  const char introducer = bytes[1];
  const char final = bytes[end];
  if (introducer == 'O' && final == 'M') {
    keys_.push_back(key::kEnter);  // keypad Enter
  } else if (const std::uint8_t scan = SequenceScan(introducer, Numbers(params), final)) {
    Extended(scan);
  }
  return end + 1;
}

std::size_t KeyDecoder::DecodeUtf8(std::string_view bytes) {
  const std::size_t length = Utf8Length(static_cast<std::uint8_t>(bytes[0]));
  std::size_t whole = 1;
  while (whole < length && whole < bytes.size() && IsContinuation(bytes[whole])) ++whole;
  if (whole < length && whole == bytes.size()) return 0;  // the rest is still on its way
  for (char c : Utf8ToCp437(bytes.substr(0, whole))) keys_.push_back(static_cast<std::uint8_t>(c));
  return whole;
}

}  // namespace platform
