#include "msgbase/store_table.h"

#include <algorithm>
#include <array>

#include "core/file_layer.h"
#include "msgbase/jam_area.h"
#include "msgbase/msg_dir_area.h"
#include "msgbase/squish_area.h"
#include "platform/dos_error.h"

namespace msgbase {

namespace {

template <typename Area>
std::unique_ptr<MessageArea> Make() {
  return std::make_unique<Area>();
}

// A *.MSG area is its directory, whatever the error.
std::string MsgDirFileAtFault(std::string_view path, OwnedError) { return std::string(path); }

constexpr std::array<std::string_view, 3> kJamOpened = {".JHR", ".JDT", ".JDX"};

// The files open in their order, so a missing one is the one at fault; for
// another error any of them may be.
std::string JamFileAtFault(std::string_view path, OwnedError error) {
  const std::string base(path);
  if (error.code == platform::dos::kFileNotFound || error.code == platform::dos::kPathNotFound) {
    for (std::string_view extension : kJamOpened) {
      std::string name = base + std::string(extension);
      if (!core::FileExists(name)) return name;
    }
  }
  return base + ".JHR, .JDT or .JDX";
}

constexpr std::array<std::string_view, 2> kSquishOpened = {".SQI", ".SQD"};

// The index when it is what did not open, else the data file. A base named
// with an extension ("NET.SQD") is the base without it.
std::string SquishFileAtFault(std::string_view path, OwnedError error) {
  const std::string base(path);
  const std::size_t name = base.find_last_of("\\/") + 1;
  const std::string stem = base.substr(0, std::min(base.find('.', name), base.size()));
  const bool index = error.owner == ErrorOwner::kSquish && error.code == squish_error::kIndexOpen;
  return stem + std::string(index ? kSquishOpened[0] : kSquishOpened[1]);
}

constexpr std::array<StoreKind, 3> kStores = {{
    {.letter = 'F',
     .name = "*.MSG",
     .pathNoun = "a *.MSG directory path",
     .maxPath = MsgDirArea::kMaxPath,
     .baseFile = "",
     .messageFile = ".MSG",
     .openedFiles = {},
     .fileAtFault = MsgDirFileAtFault,
     .make = Make<MsgDirArea>,
     .owner = ErrorOwner::kMsgDir,
     .errorMeaning = MsgDirErrorMeaning},
    {.letter = 'J',
     .name = "JAM",
     .pathNoun = "a JAM base path",
     .maxPath = JamArea::kMaxPath,
     .baseFile = ".JHR",
     .messageFile = "",
     .openedFiles = kJamOpened,
     .fileAtFault = JamFileAtFault,
     .make = Make<JamArea>,
     .owner = ErrorOwner::kJam,
     .errorMeaning = JamErrorMeaning},
    {.letter = 'S',
     .name = "Squish",
     .pathNoun = "a Squish base path",
     .maxPath = SquishArea::kBasePathLength,
     .baseFile = ".SQD",
     .messageFile = "",
     .openedFiles = kSquishOpened,
     .fileAtFault = SquishFileAtFault,
     .make = Make<SquishArea>,
     .owner = ErrorOwner::kSquish,
     .errorMeaning = SquishErrorMeaning},
}};

}  // namespace

std::span<const StoreKind> Stores() { return kStores; }

const StoreKind* StoreByLetter(char letter) {
  const char upper =
      letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (const StoreKind& store : kStores) {
    if (store.letter == upper) return &store;
  }
  return nullptr;
}

const StoreKind* StoreOfArea(std::string_view id) {
  return id.empty() ? nullptr : StoreByLetter(id.front());
}

}  // namespace msgbase
