// DOS paths as the configuration and the mailer spell them (C:\IM\FD.SYS,
// relative names, \ROOTED names, /host/paths) resolved to host paths. This is
// the only place in the system where host paths are built.
//
// Drive X: is the host directory in the variable BREVLIN_DRIVE_X; an unmapped
// drive is DOS error 15. Both \ and / separate. A leading \ starts at the root
// of the current drive (the mapped drive whose root holds the current
// directory, else the host root); other relative paths start at the current
// directory; a path starting with / is a host path. Names match as DOS matches
// them, ignoring case; a missing last name is given in lower case, the name a
// new file or directory gets. A path ends at its first zero byte, as DOS reads
// it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/env.h"

namespace platform {

// The variable that maps a drive: 'J' or 'j' -> "BREVLIN_DRIVE_J".
std::string DriveVariableName(char letter);

// What maps drive `letter`: "set BREVLIN_DRIVE_J to the host directory of
// drive J:".
std::string DriveMappingFix(char letter);

// The line that tells the user how to map an unmapped drive:
// "brevlin: drive J: is not mapped; set BREVLIN_DRIVE_J to the host
// directory of drive J:" and a line feed.
std::string UnmappedDriveAdvice(std::string_view program, char letter);

// The upper-case drive letter a DOS path begins with ("j:\jam" -> 'J'), or 0.
char DriveLetterOf(std::string_view path);
// The drive letter of a DOS path whose drive is not mapped (resolving it is
// 15); 0 when it names no drive or its drive is there.
char UnmappedDriveOf(std::string_view dosPath);

// The host directory drive `letter` is mapped to, when it is mapped to an
// existing directory.
std::optional<std::string> DriveRoot(char letter);

// The same with the reason when there is none: 15 for a drive that is not
// mapped or whose directory is not there, else the failure of the host
// reading it (100 for an I/O error).
DosError FindDriveRoot(char letter, std::string& root);

// 0 with `hostPath` set, 15 for an unmapped drive, 3 for a missing or
// non-directory parent or a name with a control byte; any other failure of
// the host met on the way as it is. Trailing blanks of each name are dropped.
DosError ResolveDosPath(std::string_view path, std::string& hostPath);

// A name the path resolves to that its directory also holds in another
// spelling DOS takes for the same name (SQECHO.SQD beside sqecho.sqd, a base
// copied from DOS beside the one a Linux tosser made): resolution takes one
// of them, and the other programs may well use the other. Host paths.
struct TwinSpelling {
  std::string chosen;
  std::vector<std::string> others;
};
// The twins of the last name of `path`, found with one listing of its
// directory; nothing when the path does not resolve to an existing entry or
// its name is the only spelling there.
std::optional<TwinSpelling> FindTwinSpelling(std::string_view path);
// "/srv/mail/SQECHO.SQD is also there as /srv/mail/sqecho.sqd; this one is
// used" (code page 437, as the programs show host names).
std::string TwinSpellingText(const TwinSpelling& twin);

// The host name of a directory that DOS takes for a name, and what it is.
struct HostNameMatch {
  std::string name;
  HostEntryInfo::Kind kind = HostEntryInfo::Kind::kOther;
};
// Looks up one host name of the directory: 0 with its kind when it is there,
// 2 or 3 when not, any other code a failure of the host.
using HostNameLookUp = std::function<DosError(const std::string& hostName, HostEntryInfo::Kind&)>;
// Lists the directory's host names.
using HostNameLister = std::function<DosError(std::vector<std::string>& hostNames)>;

// The host entry of a directory that DOS would take for `name` (ignoring
// case, the exact spelling first), asked of the directory through `lookUp`
// and, for a name with many letters, `list`; `found` is left empty when there
// is none. A failure of the host is given back as it is.
DosError MatchDosName(std::string_view name, const HostNameLookUp& lookUp,
                      const HostNameLister& list, std::optional<HostNameMatch>& found);

// Both \ and / separate the names of a DOS path.
inline bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// a-z folded to A-Z, every other byte unchanged.
inline char DosUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A-Z folded to a-z, every other byte unchanged: the spelling of new names.
std::string LowerCaseName(std::string_view name);

// Whether two names are the same to DOS (A-Z and a-z are equal).
bool SameDosName(std::string_view a, std::string_view b);

}  // namespace platform
