// The clear-screen and pause codes each BBS program expects at the start and
// the end of a display file, and the status text shown once the ANSI file has
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stats {

struct BbsCodes {
  std::optional<std::string> ansiFirst;
  std::optional<std::string> ansiLast;
  std::optional<std::string> asciiFirst;
  std::optional<std::string> asciiLast;
  std::optional<std::string> status;
  // The characters that begin the program's codes in a display file
  // (|CLS| and pipe colours, %CL, @HANGUP@, @PAUSE@): in a text a remote
  // system chose, each becomes a blank, so that no caller's name makes the
  // BBS clear, pause or hang up on whoever reads the bulletin.
  std::string codeLeads;
};

// A BbsType outside 0 to 10 gets no codes, as an unlisted BBS.
BbsCodes CodesForBbs(std::uint8_t bbsType);

}  // namespace stats
