/*
 * Looks up a BBS type's codes in a fixed table and returns them as a copy.
 */
#include "stats/bbs_codes.h"

#include <array>

namespace stats {

namespace {

const BbsCodes kNone{};

// The position in the table is the BbsType, so rows must not be reordered: 1 is Nexus and 10
// Remote Access. The ANSI and ASCII codes differ only in the case of the Nexus and TriBBS pause
// codes. Rows starting with nullopt have no clear-screen code.
const std::array<BbsCodes, 11> kCodes = {{
    kNone,
    {"|CLS|", "|pause|", "|CLS|", "|PAUSE|", "Adding Nexus features!      ", "|"},
    {"%CL", "%PA", "%CL", "%PA", "Adding Renegade features!   ", "%|^"},
    {"@CLS@", "@pause@", "@CLS@", "@PAUSE@", "Adding TriBBS features!   ", "@"},
    {"@CLS@", "@WAIT@", "@CLS@", "@WAIT@", "Adding FeatherNet features!   ", "@"},
    {std::nullopt, "@PAUSE@", std::nullopt, "@PAUSE@", "Adding PCboard Features!   ", "@"},
    // Super BBS, Spitfire and Remote Access codes are control bytes, which
    // remote texts never keep.
    {"\x0C", "\x01", "\x0C", "\x01", "Adding Super BBS features!   ", ""},
    {std::nullopt, "@PAUSE@", std::nullopt, "@PAUSE@", "Adding WildCat! features!     ", "@"},
    {"\x05\x0C\x02\x03", "\x10", "\x05\x0C\x02\x03", "\x10", "Adding Spitfire features!   ", ""},
    {std::nullopt, "@9", std::nullopt, "@9", "Adding Telegard 2.x features! ", "@|`"},
    {std::nullopt, "\x01", std::nullopt, "\x01", "Adding Remote Access features!      ", ""},
}};

}  // namespace

BbsCodes CodesForBbs(std::uint8_t bbsType) {
  // The bound keeps an out-of-range type from reading past the table: 11 gets kNone, just like 0.
  return bbsType < kCodes.size() ? kCodes[bbsType] : kNone;
}

}  // namespace stats
