// The message bases kept under a directory, found by their files: a JAM
// base by its .JHR, a Squish base by its .SQD, a *.MSG area as a directory
// holding numbered .MSG files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace reader {

struct FoundAreas {
  // Area names as brevmsg takes them (store letter and host path), sorted.
  std::vector<std::string> areas;
  // Directories that could not be listed, with the reason; the walk goes on
  // past them.
  std::vector<std::string> unreadable;
};

// Looks under the host directory `hostDir`, at most `kAreaSearchDepth`
// directories deep. Links are not followed (a link to a directory above
// would make the walk endless, and a planted one would lead it anywhere),
// nor are names that start with a dot (.git and the like). A missing or
// unreadable `hostDir` itself gives its error code.
platform::DosError FindAreas(std::string_view hostDir, FoundAreas& found);

inline constexpr int kAreaSearchDepth = 16;

}  // namespace reader
