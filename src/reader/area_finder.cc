/*
 * Walks a host directory tree and turns the files it meets into area names, each a store letter
 * followed by a path. FindAreas checks and trims the starting directory, then Walk recurses
 * through it, appending to the one FoundAreas passed down. The table from msgbase::Stores()
 * decides what marks a base: a base file's extension, or numbered message files. Sorting waits
 * until the whole walk is done.
 */
#include "reader/area_finder.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "msgbase/store_table.h"

namespace reader {

namespace {

// `name` ends in `extension` (".jhr"), letters in either case, and has a
// name before it.
bool HasExtension(std::string_view name, std::string_view extension) {
  // Only the name is lowered here, so callers must pass the extension in lower case.
  return name.size() > extension.size() && core::LowerCase(name).ends_with(extension);
}

// A message of a store that is a directory: digits, then the store's
// extension (".MSG").
bool IsNumberedMessage(std::string_view name, const msgbase::StoreKind& store) {
  if (store.messageFile.empty() || !HasExtension(name, core::LowerCase(store.messageFile))) {
    return false;
  }
  const std::string_view number = name.substr(0, name.size() - store.messageFile.size());
  // HasExtension required a longer name, so the number is not empty and all_of cannot pass a bare
  // ".MSG".
  return std::all_of(number.begin(), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string Joined(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path += '/';
  return path + std::string(name);
}

void Walk(platform::Env& env, const std::string& dir, int depth, FoundAreas& found) {
  std::vector<std::string> names;
  if (const platform::DosError error = env.ListHostNames(dir, names)) {
    found.unreadable.push_back(dir + ": " + std::string(platform::DosErrorMeaning(error)));
    return;
  }
  // The stores that are a directory of messages, each found here.
  std::vector<const msgbase::StoreKind*> directoryOf;
  for (const std::string& name : names) {
    if (name.front() == '.') continue;
    const std::string path = Joined(dir, name);
    platform::HostEntryInfo info;
    if (env.ExamineHostEntry(path, false, info) != 0) continue;  // gone since the listing
    if (info.kind == platform::HostEntryInfo::Kind::kDirectory) {
      // The top directory is depth 1, so directories at depth 16 are still listed but their
      // subdirectories are not entered.
      if (depth < kAreaSearchDepth) Walk(env, path, depth + 1, found);
    } else if (info.kind == platform::HostEntryInfo::Kind::kFile) {
      for (const msgbase::StoreKind& store : msgbase::Stores()) {
        if (!store.baseFile.empty() && HasExtension(name, core::LowerCase(store.baseFile))) {
          // The extension is cut from the path's end: "/bbs/local.jhr" under letter J gives
          // "J/bbs/local".
          found.areas.push_back(store.letter + path.substr(0, path.size() - store.baseFile.size()));
        }
        // Many numbered files make one area, so each store is noted once per directory.
        if (IsNumberedMessage(name, store) &&
            std::find(directoryOf.begin(), directoryOf.end(), &store) == directoryOf.end()) {
          directoryOf.push_back(&store);
        }
      }
    }
  }
  for (const msgbase::StoreKind* store : directoryOf) found.areas.push_back(store->letter + dir);
}

}  // namespace

platform::DosError FindAreas(std::string_view hostDir, FoundAreas& found) {
  platform::Env& env = platform::CurrentEnv();
  platform::HostEntryInfo info;
  if (const platform::DosError error = env.ExamineHostEntry(hostDir, true, info)) return error;
  if (info.kind != platform::HostEntryInfo::Kind::kDirectory) return platform::dos::kPathNotFound;
  // Trailing slashes would end up in the names of directory areas; "/" alone stays.
  std::string top(hostDir);
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  Walk(env, top, 1, found);
  std::sort(found.areas.begin(), found.areas.end());
  return platform::dos::kOk;
}

}  // namespace reader
