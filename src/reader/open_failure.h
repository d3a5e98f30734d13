// Why an area did not open: the error word in the words of its owner (DOS or
// the store), the file or directory at fault as the user named it, and for a
// drive that is not mapped the variable to set.
#pragma once

#include <string>
#include <string_view>

#include "msgbase/message_area.h"

namespace reader {

// A path longer than the store takes, told before anything is opened:
// "brevmsg: ...: the path is 130 characters long; a JAM base path takes at
// most 124\n". Empty when the path fits.
std::string PathTooLongText(std::string_view areaId);

// The line brevmsg prints for an identifier that names no store.
std::string NotAnAreaText(std::string_view areaId);

// A warning line for each file of the area that its directory also holds in
// another spelling of its name; empty when there is none.
std::string TwinSpellingWarnings(const msgbase::MessageArea& area);

// The lines brevmsg prints when `OpenArea` of `areaId` returned `error`.
std::string OpenFailureText(std::string_view areaId, msgbase::OwnedError error);

}  // namespace reader
