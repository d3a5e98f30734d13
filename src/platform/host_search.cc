// Directory search of the host environment: DOS find first / find next with
// attribute masks and the wildcards * and ?.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/host_dir.h"
#include "platform/host_env.h"

namespace platform {
namespace {

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// `*` matches any run of characters, `?` exactly one, ignoring case; "*.*"
// matches every name, with or without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || DosUpper(pattern[p]) == DosUpper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// DOS packs a file time as date (high word: years since 1980, month, day) and
// time (low word: hour, minute, seconds / 2); earlier times show as 1980-01-01.
std::uint32_t PackedFileTime(std::time_t when) {
  std::tm local = {};
  if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) return (1u << 5 | 1u) << 16;
  const std::uint32_t date = static_cast<std::uint32_t>((local.tm_year - 80) << 9 |
                                                        (local.tm_mon + 1) << 5 | local.tm_mday);
  const std::uint32_t time =
      static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

// The entry for a host file, `hostPath` taken from the directory `dirFd`
// (AT_FDCWD for a whole path), or nothing when it cannot be examined (a
// dangling link). `name` is its name in code page 437.
std::optional<DirEntry> DescribeEntry(int dirFd, const std::string& hostPath, std::string name) {
  struct stat st;
  if (fstatat(dirFd, hostPath.c_str(), &st, 0) != 0) return std::nullopt;
  DirEntry entry;
  if (S_ISDIR(st.st_mode)) entry.attributes |= attr::kDirectory;
  if (S_ISREG(st.st_mode)) {
    entry.attributes |= attr::kArchive;
    entry.size = st.st_size;
  }
  if ((st.st_mode & S_IWUSR) == 0) entry.attributes |= attr::kReadOnly;
  // Host names beginning with a dot are hidden files; the directory's own
  // "." and ".." entries are not.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") {
    entry.attributes |= attr::kHidden;
  }
  entry.packedTime = PackedFileTime(st.st_mtime);
  entry.name = std::move(name);
  return entry;
}

// As in DOS, hidden, system and directory entries are found only when the
// mask asks for them; read-only and archive never keep an entry out.
bool MaskAdmits(std::uint8_t mask, std::uint8_t attributes) {
  const std::uint8_t special = attributes & (attr::kHidden | attr::kSystem | attr::kDirectory);
  return (special & ~mask) == 0;
}

// A directory that cannot be listed is a missing one to DOS; a disk that
// fails while it is read is a read error, not a shorter listing.
DosError ListingError(int err) { return err == EIO ? dos::kDiskRead : dos::kPathNotFound; }

}  // namespace

DosError HostEnvironment::FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                    DirSearch& search, DirEntry& found) {
  pattern = pattern.substr(0, pattern.find('\0'));
  search = DirSearch{};

  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (IsDosSeparator(pattern[i])) nameStart = i + 1;
  }
  if (nameStart == 0 && DriveLetterOf(pattern) != 0) nameStart = 2;
  const std::string_view dirPart = pattern.substr(0, nameStart);
  const std::string_view name = pattern.substr(nameStart);
  if (name.empty()) return dos::kNoMoreFiles;

  if (!HasWildcards(name)) {
    // One name: resolved directly, so that existence tests in large
    // directories cost a few lookups, not a listing.
    std::string host;
    if (const DosError error = ResolveDosPath(pattern, host)) return error;
    const std::string shownName = (name == "." || name == "..")
                                      ? std::string(name)
                                      : HostNameToCp437(host.substr(host.rfind('/') + 1));
    const auto entry = DescribeEntry(AT_FDCWD, host, shownName);
    if (entry && MaskAdmits(attributeMask, entry->attributes)) search.matches.push_back(*entry);
    return FindNext(search, found);
  }

  std::string hostDir;
  if (const DosError error = ResolveDosPath(dirPart, hostDir)) return error;
  const int err =
      ListHostEntries(hostDir, [&](std::string_view hostName, int dirFd, unsigned char) {
        std::string dosName = HostNameToCp437(hostName);
        if (!WildcardMatch(name, dosName)) return;
        const auto entry = DescribeEntry(dirFd, std::string(hostName), std::move(dosName));
        if (entry && MaskAdmits(attributeMask, entry->attributes)) search.matches.push_back(*entry);
      });
  if (err != 0) return ListingError(err);
  std::sort(search.matches.begin(), search.matches.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return FindNext(search, found);
}

DosError HostEnvironment::FindNext(DirSearch& search, DirEntry& found) {
  if (search.next >= search.matches.size()) return dos::kNoMoreFiles;
  found = search.matches[search.next++];
  return dos::kOk;
}

namespace {

// A search without the hidden and directory attributes leaves out names with
// a leading dot and directories. The listing's entry type tells a directory
// from a file on the usual file systems; only an entry it does not type (or
// a link, which counts as what it points to) is examined, and one that
// cannot be (a dangling link) is left out, as a search leaves it out.
// Plain ASCII names, nearly every name on a BBS, are their own DOS names and
// are handed over as the listing gives them.
DosError VisitMatchingNames(std::string_view pattern, const Env::NameVisitor& visit,
                            const std::function<int(const HostEntryVisitor&)>& list) {
  std::string converted;
  const int err = list([&](std::string_view hostName, int dirFd, unsigned char type) {
    if (hostName[0] == '.' || type == DT_DIR) return;
    const bool ascii = IsPlainAscii(hostName);
    if (!ascii) converted = HostNameToCp437(hostName);
    const std::string_view dosName = ascii ? hostName : std::string_view(converted);
    if (!WildcardMatch(pattern, dosName)) return;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      struct stat st;
      if (fstatat(dirFd, hostName.data(), &st, 0) != 0 || S_ISDIR(st.st_mode)) return;
    }
    visit(dosName);
  });
  return err == 0 ? dos::kOk : ListingError(err);
}

}  // namespace

DosError HostEnvironment::ListNames(std::string_view dir, std::string_view pattern,
                                    std::vector<std::string>& names) {
  names.clear();
  std::string hostDir;
  if (const DosError error = ResolveDosPath(dir, hostDir)) return error;
  const DosError error = VisitMatchingNames(
      pattern, [&names](std::string_view name) { names.emplace_back(name); },
      [&](const auto& visit) { return ListHostEntries(hostDir, visit); });
  if (error != dos::kOk) names.clear();
  return error;
}

DosError HostEnvironment::VisitNamesIn(DirHandle dir, std::string_view pattern,
                                       const NameVisitor& visit) {
  return VisitMatchingNames(pattern, visit,
                            [&](const auto& each) { return ListHostEntriesIn(dir, each); });
}

}  // namespace platform
