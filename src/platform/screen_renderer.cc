#include "platform/screen_renderer.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey)
// to the terminal's ANSI order.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void MoveTo(int x, int y, std::string& out) {
  out += "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H";
}

}  // namespace

CursorLook CursorLookOf(const TextScreen& screen) {
  if (!screen.CursorVisible()) return CursorLook::kHidden;
  // Two scan lines or fewer is the underline of overwrite mode; a taller
  // shape is the insert-mode block.
  return screen.CursorEnd() - screen.CursorStart() + 1 <= 2 ? CursorLook::kUnderline
                                                            : CursorLook::kBlock;
}

std::string ScreenRenderer::Attributes(std::uint8_t attr) const {
  std::string sgr = "\x1b[0";
  if (monochrome_) {
    // The monochrome adapter knows no colours: 70h is reverse video, a
    // foreground of 1 underlines, bit 3 is high intensity. What it would not
    // show at all (00h, 08h, 80h, 88h: the shadows' dark grey on black) is
    // drawn faint, so the text beneath a shadow stays readable.
    if ((attr & 0x77) == 0) {
      sgr += ";2";
    } else {
      if (attr & 0x08) sgr += ";1";
      if ((attr & 0x77) == 0x70) {
        sgr += ";7";
      } else if ((attr & 0x07) == 1) {
        sgr += ";4";
      }
    }
  } else {
    const int foreground = attr & 0x0F;
    sgr += ';';
    sgr += std::to_string((foreground < 8 ? 30 : 90) + kAnsiColour[foreground & 7]);
    sgr += ';';
    sgr += std::to_string(40 + kAnsiColour[(attr >> 4) & 7]);
  }
  if (attr & 0x80) sgr += ";5";
  return sgr + "m";
}

std::string ScreenRenderer::Glyph(Cell cell) const {
  return Cp437ToUtf8(std::string(1, static_cast<char>(cell.ch)));
}

int ScreenRenderer::TerminalRow(int y) const {
  if (rows_ >= TextScreen::kRows) return y;
  if (y == TextScreen::kRows) return rows_;
  return y < rows_ ? y : 0;
}

std::string ScreenRenderer::Render(const TextScreen& screen) {
  std::string out;
  if (!drawn_) out += "\x1b[0m\x1b[2J";
  std::optional<std::uint8_t> attr;  // what the terminal is set to, once known
  int nextX = 0, nextY = 0;          // where the terminal cursor stands after the last glyph
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    const int y = TerminalRow(row);
    if (y == 0) continue;
    for (int x = 1; x <= TextScreen::kColumns; ++x) {
      const Cell cell = screen.At(x, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + x - 1)];
      if (drawn_ && cell == shown) continue;
      if (x != nextX || y != nextY) MoveTo(x, y, out);
      if (attr != cell.attr) {
        out += Attributes(cell.attr);
        attr = cell.attr;
      }
      out += Glyph(cell);
      shown = cell;
      nextX = x + 1;
      nextY = y;
    }
  }
  if (nextY != 0) {
    terminalX_ = nextX;
    terminalY_ = nextY;
  }
  const CursorLook look = CursorLookOf(screen);
  if (look == CursorLook::kHidden) {
    if (!drawn_ || cursor_ != CursorLook::kHidden) out += "\x1b[?25l";
  } else {
    const int cursorY = std::max(TerminalRow(screen.CursorY()), 1);
    if (terminalX_ != screen.CursorX() || terminalY_ != cursorY) {
      MoveTo(screen.CursorX(), cursorY, out);
      terminalX_ = screen.CursorX();
      terminalY_ = cursorY;
    }
    if (!drawn_ || look != cursor_) {
      out += look == CursorLook::kBlock ? "\x1b[1 q" : "\x1b[3 q";
      out += "\x1b[?25h";
    }
  }
  cursor_ = look;
  drawn_ = true;
  return out;
}

}  // namespace platform
