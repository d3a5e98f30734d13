#include "reader/area_finder.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"

namespace reader {

namespace {

// `name` ends in `extension` (".jhr"), letters in either case, and has a
// name before it.
bool HasExtension(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() && core::LowerCase(name).ends_with(extension);
}

// A message of a *.MSG area: digits, then .MSG.
bool IsNumberedMessage(std::string_view name) {
  if (!HasExtension(name, ".msg")) return false;
  const std::string_view number = name.substr(0, name.size() - 4);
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
  bool messageDirectory = false;
  for (const std::string& name : names) {
    if (name.front() == '.') continue;
    const std::string path = Joined(dir, name);
    platform::HostEntryInfo info;
    if (env.ExamineHostEntry(path, false, info) != 0) continue;  // gone since the listing
    if (info.kind == platform::HostEntryInfo::Kind::kDirectory) {
      if (depth < kAreaSearchDepth) Walk(env, path, depth + 1, found);
    } else if (info.kind == platform::HostEntryInfo::Kind::kFile) {
      if (HasExtension(name, ".jhr")) found.areas.push_back("J" + path.substr(0, path.size() - 4));
      if (HasExtension(name, ".sqd")) found.areas.push_back("S" + path.substr(0, path.size() - 4));
      messageDirectory = messageDirectory || IsNumberedMessage(name);
    }
  }
  if (messageDirectory) found.areas.push_back("F" + dir);
}

}  // namespace

platform::DosError FindAreas(std::string_view hostDir, FoundAreas& found) {
  platform::Env& env = platform::CurrentEnv();
  platform::HostEntryInfo info;
  if (const platform::DosError error = env.ExamineHostEntry(hostDir, true, info)) return error;
  if (info.kind != platform::HostEntryInfo::Kind::kDirectory) return platform::dos::kPathNotFound;
  std::string top(hostDir);
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  Walk(env, top, 1, found);
  std::sort(found.areas.begin(), found.areas.end());
  return platform::dos::kOk;
}

}  // namespace reader
