// Small helpers over host directories shared by path resolution and search.
#pragma once

#include <functional>
#include <string>

namespace platform {

// `dir` + '/' + `name`, without doubling the host root's slash.
std::string JoinHostPath(const std::string& dir, const std::string& name);

// Calls `visit` with each name in the host directory except "." and "..",
// with a descriptor of the open directory, so that the entry can be examined
// by its name alone (a lookup of one name, not of the whole path), and with
// the entry's type as the listing gives it (a DT_ value of dirent.h;
// DT_UNKNOWN where the file system does not tell), for callers that can do
// without examining most entries. The errno of the failure when the
// directory cannot be listed, else 0.
int ListHostEntries(
    const std::string& dir,
    const std::function<void(const std::string& name, int dirFd, unsigned char type)>& visit);

// The same for a held directory `dirFd` (which stays open).
int ListHostEntriesIn(
    int dirFd,
    const std::function<void(const std::string& name, int dirFd, unsigned char type)>& visit);

}  // namespace platform
