// Width of the terminal on standard output, for programs that print lines
// rather than draw the PC screen.
#pragma once

namespace platform {

// Columns of the terminal on standard output; 0 without a terminal.
int TerminalColumns();

}  // namespace platform
