// Turns an area identifier (store letter + path) into a store object, and
// opens and closes areas for the callers that need nothing more.
#include <new>

#include "msgbase/message_area.h"
#include "msgbase/store_table.h"
#include "platform/dos_path.h"

namespace msgbase {

namespace {

constexpr std::size_t kMaxStorePath = 128;

}  // namespace

bool CreateAreaObject(std::unique_ptr<MessageArea>& area, std::string_view id) {
  area.reset();
  if (id.empty()) return false;
  try {
    if (const StoreKind* store = StoreOfArea(id)) area = store->make();
  } catch (const std::bad_alloc&) {
    // No memory for the object or its state: no area, as under DOS.
    area.reset();
  }
  if (!area) return false;
  area->AssignPath(id.substr(1, kMaxStorePath));
  return true;
}

std::size_t MaxAreaPathLength(std::string_view id) {
  const StoreKind* store = StoreOfArea(id);
  return store ? store->maxPath : 0;
}

void DestroyAreaObject(std::unique_ptr<MessageArea>& area) { area.reset(); }

bool OpenAreaById(std::unique_ptr<MessageArea>& area, std::string_view id, AreaAccess access) {
  if (!CreateAreaObject(area, id)) return false;
  area->SetAccess(access);
  if (area->OpenArea() == 0) return true;
  DestroyAreaObject(area);
  return false;
}

bool CloseAreaById(std::unique_ptr<MessageArea>& area) {
  if (!area) return false;
  const ErrorWord result = area->CloseArea();
  DestroyAreaObject(area);
  return result == 0;
}

std::vector<std::string> AreaTwinSpellings(const MessageArea& area) {
  std::vector<std::string> lines;
  for (const std::string& file : area.AreaFiles()) {
    const std::optional<platform::TwinSpelling> twin = platform::FindTwinSpelling(file);
    if (twin) lines.push_back("the area's file " + platform::TwinSpellingText(*twin));
  }
  return lines;
}

}  // namespace msgbase
