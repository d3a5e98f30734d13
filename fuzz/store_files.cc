/*
 * Ties each store letter to the file names of its area and writes the parts of a fuzz input under
 * those names.
 */
#include "fuzz/store_files.h"

#include <filesystem>

#include "fuzz/sandbox.h"

namespace fuzzing {

const StoreFiles& FilesOfStore(char letter) {
  static const StoreFiles kStores[] = {
      {'J', "mail/area", "mail", {"area.jhr", "area.jdt", "area.jdx", "area.jlr"}},
      {'S', "mail/area", "mail", {"area.sqd", "area.sqi", "area.sql"}},
      // Numbers with a gap, and the lastread file tossers keep beside them.
      {'F', "mail/area", "mail/area", {"1.msg", "2.msg", "3.msg", "5.msg", "12.msg", "lastread"}},
  };
  for (const StoreFiles& store : kStores) {
    if (store.letter == letter) return store;
  }
  // Does not return, so no path leaves the function without a value.
  Finding(std::string("no store ") + letter);
}

std::string LayOutArea(const StoreFiles& store, const std::vector<std::string>& parts) {
  const Sandbox& sandbox = Sandbox::Get();
  sandbox.Clear();
  std::filesystem::create_directories(sandbox.Root() / store.directory);
  // Surplus parts are ignored, and files without a part are not made.
  for (std::size_t i = 0; i < store.files.size() && i < parts.size(); ++i) {
    if (store.letter == 'F' && parts[i].empty()) continue;
    sandbox.Write(store.directory + "/" + store.files[i], parts[i]);
  }
  // For 'J' and the root /tmp/r this gives J/tmp/r/mail/area.
  return store.letter + (sandbox.Root() / store.areaPath).string();
}

}  // namespace fuzzing
