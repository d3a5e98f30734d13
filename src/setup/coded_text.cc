/*
 * Handles colour codes of the form %ffb% inside text: two digits of foreground, one of background.
 * ColourCodeAt alone decides what is a code, and writing, measuring and fitting all step through
 * the text with it, so they agree on which characters take up a column. A lone "%" is ordinary
 * text.
 */
#include "setup/coded_text.h"

#include "platform/text_screen.h"

namespace setup {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

std::uint8_t ColourCodeAttribute(int foreground, int background) {
  if (foreground > 31) foreground = 7;
  if (background > 7) background = 0;
  if (foreground < 16) return static_cast<std::uint8_t>(background * 16 + foreground);
  // Foregrounds 16 to 31 are colours 0 to 15 with the blink bit: "%201%" gives 16 + 4 + 128 = 148.
  return static_cast<std::uint8_t>(background * 16 + (foreground - 16) + 128);
}

std::optional<std::uint8_t> ColourCodeAt(std::string_view text, std::size_t index) {
  if (index + kColourCodeLength > text.size()) return std::nullopt;
  const std::string_view code = text.substr(index, kColourCodeLength);
  if (code[0] != '%' || !IsDigit(code[1]) || !IsDigit(code[2]) || !IsDigit(code[3]) ||
      code[4] != '%') {
    return std::nullopt;
  }
  return ColourCodeAttribute((code[1] - '0') * 10 + (code[2] - '0'), code[3] - '0');
}

void WriteCoded(std::string_view text) {
  platform::TextScreen& screen = platform::Screen();
  std::size_t start = 0;  // first character not yet written
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<std::uint8_t> attribute = ColourCodeAt(text, i);
    if (!attribute) {
      ++i;
      continue;
    }
    // The text before the code goes out first, while the previous colour is still set.
    screen.Write(text.substr(start, i - start));
    screen.SetTextAttr(*attribute);
    i += kColourCodeLength;
    start = i;
  }
  screen.Write(text.substr(start));
}

std::size_t VisibleLength(std::string_view text) {
  std::size_t visible = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (ColourCodeAt(text, i)) {
      i += kColourCodeLength;
    } else {
      ++visible;
      ++i;
    }
  }
  return visible;
}

std::string FitText(std::string_view text, std::size_t width) {
  std::size_t visible = 0;
  std::size_t i = 0;
  while (i < text.size() && visible < width) {
    if (ColourCodeAt(text, i)) {
      i += kColourCodeLength;
    } else {
      ++visible;
      ++i;
    }
  }
  std::string fitted(text.substr(0, i));
  // The loop stops at width, so this cannot wrap below zero; "%142%AB" fitted to 4 gets two
  // blanks.
  fitted.append(width - visible, ' ');
  return fitted;
}

}  // namespace setup
