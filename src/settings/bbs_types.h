// The BBS programs a display file can be made for: the names the setup
// program shows and the codes of the earlier text configuration that the
// converter reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

// The 13-character name of a BbsType 0 to 10; empty for any other value.
std::string BbsTypeName(std::uint8_t bbsType);

// The BbsType of a code of the earlier text configuration ("NX", "PCB", ...),
// compared in upper case as a whole; 0 when no code matches.
std::uint8_t BbsTypeFromCode(std::string_view code);

}  // namespace settings
