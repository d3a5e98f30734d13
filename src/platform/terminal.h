// Shows the process's TextScreen on a real terminal: code page 437 as
// Unicode, attributes as 16-colour SGR (none in monochrome), the cursor's
// visibility and shape, and only the cells that changed since the last
// update. The terminal is always given back as it was found: on Stop, on a
// runtime error, and on SIGINT and SIGTERM.
#pragma once

namespace platform {

// Standard output (and input, for the setup program) is a terminal.
bool StdoutIsTerminal();

// Takes over the terminal on standard output: raw input, hidden host cursor
// handling, and with `alternateScreen` the terminal's alternate screen (the
// setup program), else the normal screen (the generator).
void StartTerminal(bool alternateScreen);

// Whether StartTerminal is in force.
bool TerminalActive();

// Brings the terminal up to date with Screen(); does nothing without a terminal.
void PresentScreen();

// Restores cooked mode, the cursor, colours and the normal screen. Safe to
// call more than once and from a signal handler.
void StopTerminal();

}  // namespace platform
