// Small helpers over host directories shared by path resolution and search.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// `dir` + '/' + `name`, without doubling the host root's slash.
std::string JoinHostPath(const std::string& dir, const std::string& name);

// Called with each name of a listing, with a descriptor of the open
// directory, so that the entry can be examined by its name alone (a lookup
// of one name, not of the whole path), and with the entry's type as the
// listing gives it (a DT_ value of dirent.h; DT_UNKNOWN where the file
// system does not tell), for callers that can do without examining most
// entries. The name is the listing's own, valid during the call and ended
// by a zero byte (name.data() may be given to the host as it is).
using HostEntryVisitor = std::function<void(std::string_view name, int dirFd, unsigned char type)>;

// Calls `visit` with each name in the host directory except "." and "..".
// The errno of the failure when the directory cannot be listed, else 0.
int ListHostEntries(const std::string& dir, const HostEntryVisitor& visit);

// The same for a held directory `dirFd` (which stays open).
int ListHostEntriesIn(int dirFd, const HostEntryVisitor& visit);

}  // namespace platform
