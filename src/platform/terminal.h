// Shows the process's TextScreen on a real terminal: code page 437 as
// Unicode, attributes as 16-colour SGR (none in monochrome), the cursor's
// visibility and shape, and only the cells that changed since the last
// update. The terminal is always given back as it was found: on Stop, at
// exit, on a runtime error, and on SIGINT and SIGTERM.
#pragma once

namespace platform {

// Standard output is a terminal.
bool StdoutIsTerminal();

// Takes over the terminal on standard output: raw input (when standard input
// is a terminal too), line wrap off, and with `alternateScreen` the
// terminal's alternate screen (the setup program), else the normal screen
// (the generator); then draws Screen(). Does nothing when standard output is
// not a terminal or the terminal is already taken over.
void StartTerminal(bool alternateScreen);

// Whether StartTerminal is in force.
bool TerminalActive();

// Brings the terminal up to date with Screen(); does nothing without a terminal.
void PresentScreen();

// Sends one bell to the terminal; nothing without a terminal.
void RingBell();

// Shows the last state of Screen(), leaves the cursor where Screen() has it
// (on the normal screen), then restores cooked mode, the cursor, colours and
// line wrap and leaves the alternate screen. Safe to call more than once.
void StopTerminal();

// As StopTerminal, but on the normal screen the cursor stays as Screen() has
// it, hidden included: a program that ends with its last screen standing, as
// DOS left it. The terminal is back in cooked mode all the same.
void StopTerminalKeepingCursor();

}  // namespace platform
