/*
 * Runs the setup program's screen from start to end: it saves what the screen showed, draws the
 * background, runs the menu until it is left and puts the old screen back. One record is passed
 * down to the configuration screen, which loads it afresh from BREVLIN.CFG each time it opens, so
 * edits that were not saved do not carry over.
 */
#include "setup/setup_main_menu.h"

#include <string>

#include "core/version.h"
#include "platform/console_info.h"
#include "platform/text_colours.h"
#include "platform/text_screen.h"
#include "screen/frame.h"
#include "screen/key_input.h"
#include "screen/saved_region.h"
#include "screen/selection_list.h"
#include "screen/window.h"
#include "setup/config_screens.h"

namespace setup {

namespace {

using platform::TextScreen;

using platform::colour::kBlack, platform::colour::kCyan, platform::colour::kLightGrey,
    platform::colour::kLightCyan, platform::colour::kYellow, platform::colour::kWhite;

void DrawBackground() {
  TextScreen& screen = platform::Screen();
  screen.TextColor(kLightGrey);
  screen.TextBackground(kBlack);
  screen.ClrScr();
  // One column short, and the loop below stops one row short, so the last column and the last row
  // stay unshaded.
  const std::string shade(TextScreen::kColumns - 1, '\xB0');
  for (int y = 1; y < TextScreen::kRows; ++y) {
    screen.GotoXY(1, y);
    screen.Write(shade);
  }
  screen::DrawPanel(1, 1, 78, 4, kCyan, kBlack, kLightCyan);
  screen.GotoXY(3, 2);
  screen.TextColor(kWhite);
  screen.TextBackground(kCyan);
  screen.Write(std::string("Brevlin Setup v") + std::string(core::kVersion));
}

void ShowAbout() {
  screen::ClearHelpLine();
  TextScreen& screen = platform::Screen();
  // Written before the window opens, because opening it confines output to the inside of its
  // frame.
  screen.Write("Press any key to continue...");
  screen::SetupWindow window(5, 8, 76, 20, "About Brevlin");
  screen.TextColor(kYellow);
  screen.TextBackground(kBlack);
  screen.GotoXY(2, 2);
  screen.Write("              Brevlin - The Brevlin Generator");
  screen.GotoXY(2, 3);
  screen.Write(std::string("                           Version ") + std::string(core::kVersion));
  screen::ReadKeyPress();
  screen::DiscardWaitingKeys();
  window.Close();
  screen::ClearHelpLine();
}

void RunMainMenu(stats::ConfigRecord& record) {
  screen::SetupWindow window(29, 10, 51, 15, "Brevlin");
  screen::SelectionList list({
      {"Edit Current Config", "Edit your current Brevlin configuration"},
      {"About Brevlin      ", "Show information about Brevlin"},
  });
  list.DrawAll();
  for (int n; (n = list.Choose()) != 0;) {
    // The frame turns grey before the sub-window opens over it and cyan only after that has
    // closed; ShowActive also sets the text window back to this menu's inside, where the list is
    // drawn.
    window.ShowInactive();
    if (n == 1) {
      EditConfiguration(record);
    } else {
      ShowAbout();
    }
    window.ShowActive();
  }
  window.Close();
}

}  // namespace

void RunSetup() {
  platform::DetectVideo();
  platform::ShowCursor(false);
  TextScreen& screen = platform::Screen();
  // The cursor row and the screen are taken before DrawBackground clears them; both are needed
  // again at the end.
  const int cursorRow = screen.CursorY();
  screen::SavedRegion dosScreen;
  screen::SaveRegion(dosScreen, 1, 1, TextScreen::kColumns, TextScreen::kRows);
  DrawBackground();

  stats::ConfigRecord record;
  RunMainMenu(record);

  screen::RestoreRegion(dosScreen);
  screen.SetCursorScreenPos(1, cursorRow);
  screen.TextColor(kLightGrey);
  screen.TextBackground(kBlack);
  platform::ShowCursor(true);
}

}  // namespace setup
