// Host directories: listings, and what the host tells of an entry, of the
// current directory and of a path's canonical spelling, the answers that
// path resolution is built on.
#include "platform/host_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/host_env.h"

namespace platform {

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

namespace {

// Visits the entries of the directory open as `fd` and closes it. The
// entries are read 64 KiB at a time straight from the kernel's records, so
// that a listing of thousands of messages costs little more than the
// kernel's own work for it.
int VisitListing(int fd, const HostEntryVisitor& visit) {
  constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
  // Eight-byte units keep the records aligned as the kernel lays them out.
  const auto buffer = std::make_unique_for_overwrite<std::uint64_t[]>(kBufferSize / 8);
  const auto* bytes = reinterpret_cast<const char*>(buffer.get());
  int err = 0;
  for (;;) {
    const ssize_t got = getdents64(fd, buffer.get(), kBufferSize);
    if (got <= 0) {
      if (got < 0) err = errno;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* item = reinterpret_cast<const dirent64*>(bytes + at);
      const std::string_view name = item->d_name;
      if (name != "." && name != "..") visit(name, fd, item->d_type);
      at += item->d_reclen;
    }
  }
  ::close(fd);
  return err;
}

}  // namespace

int ListHostEntries(const std::string& dir, const HostEntryVisitor& visit) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  return VisitListing(fd, visit);
}

// The listing gets a descriptor of its own, read from the start: the held
// one keeps its place for the next listing.
int ListHostEntriesIn(int dirFd, const HostEntryVisitor& visit) {
  const int own = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return errno;
  return VisitListing(own, visit);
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
