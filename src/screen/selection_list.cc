/*
 * Runs a vertical menu inside a text window that was already open when the list was built. Choose
 * loops over highlighting the current entry, drawing its help line and reading a key, and moves
 * with Step, which skips disabled entries. The help line lies outside the list's window, so
 * drawing it switches to the whole screen and back through EnterWindow. Entry numbers count from
 * 1, leaving 0 free to mean Esc.
 */
#include "screen/selection_list.h"

#include <utility>

#include "platform/keyboard.h"
#include "platform/text_colours.h"
#include "platform/text_screen.h"
#include "screen/key_input.h"

namespace screen {

namespace {
using platform::colour::kBlack, platform::colour::kBlue, platform::colour::kLightGrey,
    platform::colour::kDarkGrey, platform::colour::kYellow, platform::colour::kWhite;
}  // namespace

// The list must be built while its own window is in force, because these bounds are read once and
// used for every later return to it.
SelectionList::SelectionList(std::vector<ListEntry> entries)
    : entries_(std::move(entries)),
      left_(platform::Screen().WindowLeft()),
      top_(platform::Screen().WindowTop()),
      right_(platform::Screen().WindowRight()),
      bottom_(platform::Screen().WindowBottom()) {}

void SelectionList::DrawAll() {
  for (int n = 1; n <= Count(); ++n) DrawPlain(n);
}

void SelectionList::DrawPlain(int n) { DrawEntry(n, false); }

void SelectionList::SetEnabled(int n, bool enabled) {
  entries_[static_cast<std::size_t>(n - 1)].enabled = enabled;
  // Drawn at once and without highlight, relative to the text window in force; after another
  // window was used, EnterWindow must come first.
  DrawPlain(n);
}

void SelectionList::EnterWindow() const { platform::Screen().Window(left_, top_, right_, bottom_); }

void SelectionList::DrawEntry(int n, bool current) {
  const ListEntry& entry = entries_[static_cast<std::size_t>(n - 1)];
  platform::TextScreen& screen = platform::Screen();
  screen.GotoXY(2, n + 1);
  screen.TextColor(current ? kWhite : entry.enabled ? kLightGrey : kDarkGrey);
  screen.TextBackground(current ? kBlue : kBlack);
  screen.Write(entry.label);
}

void ClearHelpLine() {
  platform::TextScreen& screen = platform::Screen();
  screen.Window(1, 1, platform::TextScreen::kColumns, platform::TextScreen::kRows);
  screen.GotoXY(1, platform::TextScreen::kRows);
  screen.TextColor(kYellow);
  screen.TextBackground(kBlack);
  screen.ClrEol();
}

void SelectionList::DrawHelpLine() const {
  ClearHelpLine();
  platform::TextScreen& screen = platform::Screen();
  // Continues from ClearHelpLine, which left the cursor at the start of the row and yellow on
  // black set.
  screen.Write("Esc");
  screen.TextColor(kLightGrey);
  screen.Write("=Exit ");
  screen.TextColor(kYellow);
  screen.Write(entries_[static_cast<std::size_t>(current_ - 1)].help);
  EnterWindow();
}

int SelectionList::Step(int from, int direction) const {
  int n = from;
  for (int tries = 0; tries < Count(); ++tries) {
    // Adding Count() keeps the remainder from going negative: with 5 entries, Up from 1 gives (0 -
    // 1 + 5) % 5 + 1 = 5, and Down from 5 gives 1. After Count() tries the search is back at its
    // start, so it ends even if no entry is enabled.
    n = (n - 1 + direction + Count()) % Count() + 1;
    if (entries_[static_cast<std::size_t>(n - 1)].enabled) return n;
  }
  return from;
}

// Needs at least one entry. current_ survives the return, so the next call starts on the entry
// last chosen.
int SelectionList::Choose() {
  while (true) {
    // An action may have left another text window in force (a message box).
    EnterWindow();
    DrawEntry(current_, true);
    DrawHelpLine();
    const KeyPress key = ReadKeyPress();
    if (key.Is(platform::key::kEnter)) return current_;
    if (key.Is(platform::key::kEscape)) return 0;
    const int direction = key.IsExtended(platform::key::kUp)     ? -1
                          : key.IsExtended(platform::key::kDown) ? 1
                                                                 : 0;
    if (direction != 0) {
      DrawEntry(current_, false);
      current_ = Step(current_, direction);
    }
  }
}

}  // namespace screen
