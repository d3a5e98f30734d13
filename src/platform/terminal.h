// Shows the process's TextScreen on a real terminal: code page 437 as
// Unicode, attributes as 16-colour SGR (none in monochrome), the cursor's
// visibility and shape, and only the cells that changed since the last
// update. The terminal is always given back as it was found: on Stop, at
// exit, on a runtime error, and on SIGHUP, SIGINT, SIGQUIT and SIGTERM; on
// SIGTSTP it is given back before the program stops and taken again, the
// screen drawn afresh, when it continues. A resized terminal (SIGWINCH) is
// drawn afresh.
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

// On the alternate screen (the setup program), a terminal smaller than 80 x 24
// (80 x 24 shows the 80 x 25 screen without its row 24) shows, in place of
// the screen, a message in its middle that names the program, the size
// needed and that Esc quits; the screen comes back when the terminal is
// resized to a size that fits. Whether the message stands now.
bool TerminalTooSmall();

// While the size message stands, waits for the terminal to be resized to a
// size that fits (then the screen is drawn) and returns true; false when Esc
// is pressed or input ends first. True at once when the screen fits.
bool WaitUntilTerminalFits();

// Brings the terminal up to date with Screen(); does nothing without a terminal.
void PresentScreen();

// Sends one bell to the terminal; nothing without a terminal.
void RingBell();

// Shows the last state of Screen(), leaves the cursor at the start of a
// fresh line below what the screen shows (on the normal screen), then restores cooked mode, the
// cursor, colours and line wrap and leaves the alternate screen. Safe to call more than once.
void StopTerminal();

// As StopTerminal, but on the normal screen the cursor stays as Screen() has
// it, hidden included: a program that ends with its last screen standing, as
// DOS left it. The terminal is back in cooked mode all the same.
void StopTerminalKeepingCursor();

}  // namespace platform
