/*
 * Asks the system for the size on every call and keeps no copy, so a resize shows in the next
 * answer.
 */
#include "platform/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

TerminalDimensions TerminalSize() {
  if (!isatty(STDOUT_FILENO)) return {};
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {80, 25};
  return {size.ws_col != 0 ? size.ws_col : 80, size.ws_row != 0 ? size.ws_row : 25};
}

int TerminalColumns() { return TerminalSize().columns; }

}  // namespace platform
