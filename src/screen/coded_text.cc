#include "screen/coded_text.h"

#include "core/colour_code.h"
#include "platform/text_screen.h"

namespace screen {

namespace {

using core::kColourCodeLength;

// Foregrounds above 31 become light grey, backgrounds 8 and 9 black; 16 to 31
// are the colours 0 to 15 blinking.
std::uint8_t ColourCodeAttribute(int foreground, int background) {
  if (foreground > 31) foreground = 7;
  if (background > 7) background = 0;
  if (foreground < 16) return static_cast<std::uint8_t>(background * 16 + foreground);
  return static_cast<std::uint8_t>(background * 16 + (foreground - 16) + 128);
}

struct VisiblePart {
  std::size_t end = 0;      // index after it
  std::size_t visible = 0;  // the characters it shows
};

// The start of the text up to its `limit`-th visible character, the colour
// codes in it taken whole.
VisiblePart VisibleUpTo(std::string_view text, std::size_t limit) {
  VisiblePart part;
  while (part.end < text.size() && part.visible < limit) {
    if (ColourCodeAt(text, part.end)) {
      part.end += kColourCodeLength;
    } else {
      ++part.visible;
      ++part.end;
    }
  }
  return part;
}

}  // namespace

std::optional<std::uint8_t> ColourCodeAt(std::string_view text, std::size_t index) {
  if (!core::IsColourCodeAt(text, index)) return std::nullopt;
  const std::string_view code = text.substr(index, kColourCodeLength);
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
    screen.Write(text.substr(start, i - start));
    screen.SetTextAttr(*attribute);
    i += kColourCodeLength;
    start = i;
  }
  screen.Write(text.substr(start));
}

std::size_t VisibleLength(std::string_view text) { return VisibleUpTo(text, text.size()).visible; }

std::string FitText(std::string_view text, std::size_t width) {
  const VisiblePart part = VisibleUpTo(text, width);
  std::string fitted(text.substr(0, part.end));
  fitted.append(width - part.visible, ' ');
  return fitted;
}

}  // namespace screen
