// The setup program as a whole: its background and title bar, the main menu,
// the About screen, and giving the screen back as it was found.
#pragma once

namespace setup {

// Runs brevset on the process's screen and keyboard until the main menu is
// left with Esc.
void RunSetup();

}  // namespace setup
