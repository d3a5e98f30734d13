// The clear-screen and pause codes each BBS program expects at the start and
// the end of a display file, and the status text shown once the ANSI file has
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stats {

struct BbsCodes {
  std::optional<std::string> AnsiFirst;
  std::optional<std::string> AnsiLast;
  std::optional<std::string> AsciiFirst;
  std::optional<std::string> AsciiLast;
  std::optional<std::string> Status;
  // The characters that begin the program's codes in a display file
  // (|CLS| and pipe colours, %CL, @HANGUP@, @PAUSE@): in a text a remote
  // system chose, each becomes a blank, so that no caller's name makes the
  // BBS clear, pause or hang up on whoever reads the bulletin.
  std::string CodeLeads;
};

// A BbsType outside 0 to 10 gets no codes, as an unlisted BBS.
BbsCodes CodesForBbs(std::uint8_t bbsType);

}  // namespace stats
