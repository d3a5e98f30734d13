// The BBS programs a display file can be made for: the names the setup
// program shows, the codes of the earlier text configuration, and the pick
// list of the configuration screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/config_record.h"

namespace setup {

// The 13-character name of a BbsType 0 to 10; empty for any other value.
std::string BbsTypeName(std::uint8_t bbsType);

// The BbsType of a code of the earlier text configuration ("NX", "PCB", ...),
// compared in upper case as a whole; 0 when no code matches.
std::uint8_t BbsTypeFromCode(std::string_view code);

// The BBS list: Enter stores the chosen type, Esc leaves it as it was. True
// when the type changed.
bool PickBbsType(stats::ConfigRecord& record);

}  // namespace setup
