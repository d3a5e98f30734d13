// Host directories: listings, and what the host tells of an entry, of the
// current directory and of a path's canonical spelling, the answers that
// path resolution is built on.
#include "platform/host_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/host_env.h"

namespace platform {

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

namespace {

// Visits the entries of an open listing and closes it.
int VisitListing(DIR* listing, const HostEntryVisitor& visit) {
  const int dirFd = dirfd(listing);
  // readdir tells the end and a failure apart only by errno.
  errno = 0;
  while (const dirent* item = readdir(listing)) {
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") visit(name, dirFd, item->d_type);
    errno = 0;
  }
  const int err = errno;
  closedir(listing);
  return err;
}

}  // namespace

int ListHostEntries(const std::string& dir, const HostEntryVisitor& visit) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return errno;
  return VisitListing(listing, visit);
}

// The listing gets a descriptor of its own, read from the start: the held
// one keeps its place for the next listing.
int ListHostEntriesIn(int dirFd, const HostEntryVisitor& visit) {
  const int own = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return errno;
  DIR* listing = fdopendir(own);
  if (listing == nullptr) {
    const int err = errno;
    ::close(own);
    return err;
  }
  return VisitListing(listing, visit);
}

DosError HostEnvironment::ExamineHostEntry(std::string_view hostPath, bool followLink,
                                           HostEntryInfo& info) {
  const std::string path(hostPath);
  struct stat st;
  if ((followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
    return DosErrorFromErrno(errno);
  }
  using Kind = HostEntryInfo::Kind;
  info.kind = S_ISREG(st.st_mode)   ? Kind::kFile
              : S_ISDIR(st.st_mode) ? Kind::kDirectory
              : S_ISLNK(st.st_mode) ? Kind::kLink
                                    : Kind::kOther;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  return dos::kOk;
}

DosError HostEnvironment::ListHostNames(std::string_view hostDir, std::vector<std::string>& names) {
  names.clear();
  const int err = ListHostEntries(
      std::string(hostDir),
      [&names](std::string_view name, int, unsigned char) { names.emplace_back(name); });
  return DosErrorFromErrno(err);
}

DosError HostEnvironment::CanonicalHostPath(std::string_view hostPath, std::string& canonical) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(std::string(hostPath).c_str(), nullptr),
                                                   &std::free);
  if (!real) return DosErrorFromErrno(errno);
  canonical = real.get();
  return dos::kOk;
}

DosError HostEnvironment::HostCurrentDirectory(std::string& dir) {
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  if (!cwd) return errno == ENOENT ? dos::kPathNotFound : DosErrorFromErrno(errno);
  dir = cwd.get();
  return dos::kOk;
}

}  // namespace platform
