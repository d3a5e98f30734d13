// The files of one message area of each store, as a fuzz input lays them out
// below the sandbox: one input part per file.
#pragma once

#include <string>
#include <vector>

namespace fuzzing {

struct StoreFiles {
  char letter;                     // F, J or S, as in an area identifier
  std::string areaPath;            // below the sandbox: the directory or the base name
  std::string directory;           // below the sandbox: where the files are
  std::vector<std::string> files;  // in the order of the input's parts
};

// The layout of the store `letter` selects.
const StoreFiles& FilesOfStore(char letter);

// Writes the parts into a cleared sandbox (an empty part of a *.MSG area is no
// file at all) and returns the area identifier, with the host path.
std::string LayOutArea(const StoreFiles& store, const std::vector<std::string>& parts);

}  // namespace fuzzing
