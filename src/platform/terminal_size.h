// Size of the terminal on standard output: its width for programs that print
// lines, and both for the programs that draw the 80 x 25 PC screen.
#pragma once

namespace platform {

// Columns of the terminal on standard output; 0 without a terminal.
int TerminalColumns();

struct TerminalDimensions {
  int columns = 0;
  int rows = 0;
};

// Columns and rows of the terminal on standard output; 80 x 25 when the
// terminal does not tell, 0 x 0 without a terminal.
TerminalDimensions TerminalSize();

}  // namespace platform
