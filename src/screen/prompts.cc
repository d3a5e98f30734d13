/*
 * Opens small boxes over the current screen, waits for time or keys, and closes them again.
 * ShowMessage and AskYesNo size their box from the text and share WriteBoxText, while
 * AskColourCode runs the field editor inside a box of fixed size. Closing a box leaves the whole
 * screen as text window and yellow on black as colours. AskColourCode undoes that itself because
 * an edit is waiting beneath it; after the other two the caller must set its own window again.
 */
#include "screen/prompts.h"

#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/text_colours.h"
#include "platform/text_screen.h"
#include "screen/key_input.h"
#include "screen/window.h"

namespace screen {

namespace {

using platform::colour::kLightRed, platform::colour::kLightCyan, platform::colour::kLightBlue,
    platform::colour::kBlack;

int HalfLength(std::string_view text) { return static_cast<int>(text.size()) / 2; }

// Shows the screen as it stands and waits; no key is needed.
void Pause(std::uint32_t milliseconds) {
  platform::PresentScreen();
  platform::CurrentEnv().SleepMs(milliseconds);
}

// The text of a centred box, at column 2 of its middle row.
void WriteBoxText(std::string_view text) {
  platform::TextScreen& screen = platform::Screen();
  screen.GotoXY(2, 1);
  screen.TextColor(kLightRed);
  screen.TextBackground(kBlack);
  screen.Write(text);
}

}  // namespace

void ShowMessage(std::string_view text, std::uint32_t milliseconds) {
  // Ten characters give columns 32 to 48, so 15 inside; the text fills inner columns 2 to 11. An
  // odd length rounds down and still fits.
  SetupWindow box(37 - HalfLength(text), 12, 43 + HalfLength(text), 14);
  WriteBoxText(text);
  Pause(milliseconds);
  box.Close();
}

bool AskYesNo(std::string_view question) {
  // One column wider than a message box, for the answer.
  SetupWindow box(37 - HalfLength(question), 12, 44 + HalfLength(question), 14);
  WriteBoxText(question);
  platform::Screen().TextColor(kLightCyan);
  // Yes is shown as the answer that Enter confirms; it follows the question directly, where
  // WriteBoxText left the cursor.
  platform::Screen().Write("Yes");
  bool answer;
  while (true) {
    const KeyPress key = ReadKeyPress();
    if (key.Is('Y') || key.Is('y') || key.Is(platform::key::kEnter)) {
      answer = true;
      break;
    }
    if (key.Is('N') || key.Is('n') || key.Is(platform::key::kEscape)) {
      answer = false;
      break;
    }
  }
  box.Close();
  return answer;
}

std::string AskColourCode(const FieldOptions& field) {
  platform::TextScreen& screen = platform::Screen();
  // Taken before the box opens, because opening and closing it changes the text window, the cursor
  // and the colours.
  const int left = screen.WindowLeft(), top = screen.WindowTop();
  const int right = screen.WindowRight(), bottom = screen.WindowBottom();
  const int cursorX = screen.CursorX(), cursorY = screen.CursorY();
  const std::uint8_t attr = screen.TextAttr();

  SetupWindow box(28, 11, 52, 15, "Color");
  screen.GotoXY(2, 2);
  screen.Write("Enter Sequence:");
  screen.GotoXY(2, 3);
  screen.TextColor(kLightBlue);
  screen.TextBackground(kBlack);
  screen.Write(">");
  FieldOptions options = field;
  options.Numeric = true;
  options.AddressChars = false;
  // Overwrite mode lets new digits replace the suggested ones in place: typing 124 over 070 gives
  // 124.
  options.InsertMode = false;
  options.DisplayWidth = 0;
  options.EscapeEmpties = true;
  // A backslash after the digits would spoil the code.
  options.AppendBackslash = false;
  options.EditColours = FieldOptions{}.EditColours;
  options.NormalColours = FieldOptions{}.NormalColours;
  std::string digits = "070";
  EditField(digits, 3, options);
  box.Close();

  screen.Window(left, top, right, bottom);
  screen.SetCursorScreenPos(cursorX, cursorY);
  screen.SetTextAttr(attr);
  return digits;
}

}  // namespace screen
