#include "platform/ansi_console.h"

#include <algorithm>
#include <vector>

#include "platform/speaker.h"

namespace platform {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
// A sequence that has not ended after this many bytes is not one the driver
// knows; it is dropped rather than held without limit.
constexpr std::size_t kLongestSequence = 64;

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr std::uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of a parameter list "1;30"; an empty field is -1 (default).
std::vector<int> Parameters(std::string_view params) {
  std::vector<int> numbers{-1};
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& n = numbers.back();
      n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 9999);
    }
  }
  return numbers;
}

int ParameterOr(const std::vector<int>& numbers, std::size_t index, int fallback) {
  return index < numbers.size() && numbers[index] > 0 ? numbers[index] : fallback;
}

}  // namespace

void AnsiConsole::Write(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (pending_.empty()) {
      if (byte == kEscape) {
        pending_ += c;
      } else {
        Control(byte);
      }
      continue;
    }
    if (pending_.size() == 1) {
      if (byte == '[') {
        pending_ += c;
      } else {
        // A lone ESC is an ordinary glyph.
        pending_.clear();
        PutGlyph(kEscape);
        Write(std::string_view(&c, 1));
      }
      continue;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
      const std::string params = pending_.substr(2);
      pending_.clear();
      Execute(params, c);
    } else if (byte >= 0x20 && byte <= 0x3F && pending_.size() < kLongestSequence) {
      pending_ += c;
    } else {
      // Not a sequence after all (a control byte or text broke it off, or it
      // ran too long): drop it and take the byte as it comes.
      pending_.clear();
      Write(std::string_view(&c, 1));
    }
  }
}

void AnsiConsole::Control(std::uint8_t byte) {
  switch (byte) {
    case 7:
      PlayTones({kBiosBell});
      break;
    case 8:
      if (screen_.CursorX() > 1)
        screen_.SetCursorScreenPos(screen_.CursorX() - 1, screen_.CursorY());
      break;
    case 9:
      // DOS expands a tab into blanks up to the next multiple of eight columns.
      do {
        PutGlyph(' ');
      } while ((screen_.CursorX() - 1) % 8 != 0 && screen_.CursorX() < TextScreen::kColumns);
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      screen_.SetCursorScreenPos(1, screen_.CursorY());
      break;
    default:
      PutGlyph(byte);
      break;
  }
}

void AnsiConsole::Execute(std::string_view params, char final) {
  const bool isPrivate = !params.empty() && (params[0] == '?' || params[0] == '=');
  const std::vector<int> numbers = Parameters(isPrivate ? params.substr(1) : params);
  const int x = screen_.CursorX();
  const int y = screen_.CursorY();
  const int n = ParameterOr(numbers, 0, 1);
  if (isPrivate) {
    if (numbers[0] == 7 && (final == 'h' || final == 'l')) wrap_ = final == 'h';
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      screen_.SetCursorScreenPos(ParameterOr(numbers, 1, 1), n);
      break;
    case 'A':
      screen_.SetCursorScreenPos(x, y - n);
      break;
    case 'B':
      screen_.SetCursorScreenPos(x, y + n);
      break;
    case 'C':
      screen_.SetCursorScreenPos(x + n, y);
      break;
    case 'D':
      screen_.SetCursorScreenPos(x - n, y);
      break;
    case 's':
      savedX_ = x;
      savedY_ = y;
      break;
    case 'u':
      screen_.SetCursorScreenPos(savedX_, savedY_);
      break;
    case 'J':
      if (numbers[0] == 2) {
        screen_.Fill(1, 1, TextScreen::kColumns, TextScreen::kRows, Cell{' ', Attribute()});
        screen_.SetCursorScreenPos(1, 1);
      }
      break;
    case 'K':
      screen_.Fill(x, y, TextScreen::kColumns, y, Cell{' ', Attribute()});
      break;
    case 'm':
      SelectGraphics(params);
      break;
    default:
      break;  // unknown sequences are swallowed
  }
}

void AnsiConsole::SelectGraphics(std::string_view params) {
  for (int code : Parameters(params)) {
    if (code <= 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (code == 1) {
      bold_ = true;
    } else if (code == 5) {
      blink_ = true;
    } else if (code == 7) {
      reverse_ = true;
    } else if (code >= 30 && code <= 37) {
      foreground_ = static_cast<std::uint8_t>(code - 30);
    } else if (code >= 40 && code <= 47) {
      background_ = static_cast<std::uint8_t>(code - 40);
    }
  }
}

std::uint8_t AnsiConsole::Attribute() const {
  std::uint8_t fore = kPcColour[foreground_];
  std::uint8_t back = kPcColour[background_];
  if (reverse_) std::swap(fore, back);
  if (bold_) fore |= 0x08;
  return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | (back << 4) | fore);
}

void AnsiConsole::PutGlyph(std::uint8_t ch) {
  const int x = screen_.CursorX();
  const int y = screen_.CursorY();
  screen_.At(x, y) = Cell{ch, Attribute()};
  if (x < TextScreen::kColumns) {
    screen_.SetCursorScreenPos(x + 1, y);
  } else if (wrap_) {
    screen_.SetCursorScreenPos(1, y);
    LineFeed();
  }
  // Without line wrap the cursor stays in the last column, and the next
  // glyph overwrites it.
}

void AnsiConsole::LineFeed() {
  const int y = screen_.CursorY();
  if (y < TextScreen::kRows) {
    screen_.SetCursorScreenPos(screen_.CursorX(), y + 1);
  } else {
    screen_.ScrollRegionUp(1, 1, TextScreen::kColumns, TextScreen::kRows, Attribute());
  }
}

}  // namespace platform
