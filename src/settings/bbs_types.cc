/*
 * Maps between BBS type numbers and their texts through one table whose index is the number
 * itself, so moving a row changes what a number means.
 */
#include "settings/bbs_types.h"

#include <array>

#include "core/text.h"

namespace settings {

namespace {

struct BbsType {
  std::string_view name;  // as the setup program shows it
  std::string_view code;  // in the earlier text configuration
};

// Indexed by BbsType.
constexpr std::array<BbsType, 11> kBbsTypes = {{
    {"UNLISTED     ", "NONE"},
    {"Nexus        ", "NX"},
    {"Renegade     ", "RG"},
    {"TriBBS       ", "TRI"},
    {"FeatherNet   ", "FN"},
    {"PCboard      ", "PCB"},
    {"SuperBBS     ", "SBBS"},
    {"Wildcat!     ", "WC"},
    {"Spitfire     ", "SF"},
    {"Telegard     ", "TG"},
    {"Remote Access", "RA"},
}};

}  // namespace

std::string BbsTypeName(std::uint8_t bbsType) {
  // Checked before indexing, since a std::uint8_t can hold up to 255 and the table ends at 10.
  if (bbsType >= kBbsTypes.size()) return {};
  return std::string(kBbsTypes[bbsType].name);
}

std::uint8_t BbsTypeFromCode(std::string_view code) {
  // The table's codes are upper case, so "pcb" becomes "PCB" and gives 5.
  const std::string upper = core::UpperCase(code);
  for (std::size_t type = 0; type < kBbsTypes.size(); ++type) {
    if (kBbsTypes[type].code == upper) return static_cast<std::uint8_t>(type);
  }
  return 0;
}

}  // namespace settings
