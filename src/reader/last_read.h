// --unread USER: the messages after the last-read pointer that the BBS
// keeps for a user in the area (JAM's .JLR, Squish's .SQL, the LastRead
// file of a *.MSG directory), read and never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/message_area.h"

namespace reader {

struct LastRead {
  std::int64_t number = 0;  // the highest message the user has read; 0 for none
  std::string problem;      // when the pointer cannot be had: why, for the user
  std::string note;         // with a pointer: what the user should know of it
};

// `user` is the user's record number in the BBS's user file (0 for the
// first), as every store keys its pointers; in a JAM area it may also be
// the user's name, found by the CRC of its lower-case form as BBSes write it.
LastRead ReadLastRead(msgbase::MessageArea& area, std::string_view areaId, std::string_view user);

}  // namespace reader
