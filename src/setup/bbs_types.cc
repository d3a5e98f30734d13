/*
 * Maps a BBS type between its number, its shown name and its code, and lets the user pick one. The
 * number is the position in kBbsTypes and is what the record holds, so entries of that table must
 * keep their places; the pick list takes its own order from kListOrder.
 */
#include "setup/bbs_types.h"

#include <array>
#include <vector>

#include "core/text.h"
#include "screen/selection_list.h"
#include "screen/window.h"

namespace setup {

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

// The order of the pick list.
constexpr std::array<std::uint8_t, 11> kListOrder = {1, 8, 5, 2, 9, 7, 10, 3, 4, 6, 0};

}  // namespace

std::string BbsTypeName(std::uint8_t bbsType) {
  if (bbsType >= kBbsTypes.size()) return {};
  return std::string(kBbsTypes[bbsType].name);
}

std::uint8_t BbsTypeFromCode(std::string_view code) {
  const std::string upper = core::UpperCase(code);
  for (std::size_t type = 0; type < kBbsTypes.size(); ++type) {
    if (kBbsTypes[type].code == upper) return static_cast<std::uint8_t>(type);
  }
  // Type 0 is also the "NONE" entry, so an unknown code and "NONE" give the same result.
  return 0;
}

bool PickBbsType(stats::ConfigRecord& record) {
  screen::SetupWindow window(40, 8, 57, 22, "BBS");
  std::vector<screen::ListEntry> entries;
  for (std::uint8_t type : kListOrder) entries.push_back({BbsTypeName(type), "", true});
  screen::SelectionList list(std::move(entries));
  list.DrawAll();
  const int chosen = list.Choose();
  window.Close();
  if (chosen == 0) return false;
  // Choose counts rows from 1 and gives 0 for leaving without a choice; row 3 becomes
  // kListOrder[2], which is 5, PCboard.
  const std::uint8_t type = kListOrder[static_cast<std::size_t>(chosen - 1)];
  const bool changed = type != record.BbsType;
  record.BbsType = type;
  return changed;
}

}  // namespace setup
