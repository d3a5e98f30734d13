// Files, locks, renames and directories of the host environment, by path
// and by name within a held directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/host_dir.h"
#include "platform/host_env.h"
#include "platform/runtime_error.h"

namespace platform {
namespace {

// The access bits of a DOS open-mode byte as host open flags; false for an
// access code DOS does not know.
bool AccessFlags(std::uint8_t openMode, int& flags) {
  switch (openMode & 0x07) {
    case open_mode::kRead:
      flags = O_RDONLY;
      return true;
    case open_mode::kWrite:
      flags = O_WRONLY;
      return true;
    case open_mode::kReadWrite:
      flags = O_RDWR;
      return true;
    default:
      return false;
  }
}

// The error of a call that makes a name (a link, a rename, a directory):
// DOS says "access denied" (5) where the name exists, and never replaces it.
DosError NameMakingError(int err) {
  return err == EEXIST ? dos::kAccessDenied : DosErrorFromErrno(err);
}

// Whether a link may be followed: one the user running made, root made, or
// the owner of the directory holding it made. In a directory others may
// write in (a BBS's group-writable bases and display directories), a link
// another user planted would otherwise turn a write of ours into a write of
// any file we may write. Decided on the link's own descriptor, so no link
// swapped in after the look is followed.
bool MayFollow(const struct stat& link, const struct stat& dir) {
  return link.st_uid == ::geteuid() || link.st_uid == 0 || link.st_uid == dir.st_uid;
}

// Once a file for the whole run, however often the program meets the link.
// A name within a held directory is told with the directory's path.
void TellRefusedLink(int dirFd, const std::string& host, uid_t owner) {
  std::string shown = host;
  if (dirFd != AT_FDCWD && !host.starts_with('/')) {
    std::string dir(PATH_MAX, '\0');
    const std::string fdPath = "/proc/self/fd/" + std::to_string(dirFd);
    const ssize_t length = ::readlink(fdPath.c_str(), dir.data(), dir.size() - 1);
    if (length > 0) shown = dir.substr(0, static_cast<std::size_t>(length)) + "/" + host;
  }
  static std::set<std::string> told;
  if (!told.insert(shown).second) return;
  std::fprintf(stderr, "%s: %s is a link another user (uid %u) made; it is not followed\n",
               ProgramName().c_str(), shown.c_str(), static_cast<unsigned>(owner));
}

// The most links one open follows, as the host allows about as many.
constexpr int kMostLinksFollowed = 16;

// Opens `host` relative to `dirFd` with `flags` (O_NOFOLLOW and O_NONBLOCK
// among them): a last name that is a link is followed only as MayFollow
// allows, its target read from the link itself. -1 with errno set.
int OpenFollowingTrustedLinks(int dirFd, const std::string& host, int flags, int depth) {
  const int fd = ::openat(dirFd, host.c_str(), flags, 0666);
  if (fd >= 0 || errno != ELOOP) return fd;
  if (depth >= kMostLinksFollowed) return -1;  // errno is ELOOP
  const std::size_t slash = host.rfind('/');
  const std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  const std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  const int parentFd = ::openat(dirFd, parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return -1;
  int result = -1;
  const int linkFd = ::openat(parentFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat link, dir;
  if (linkFd >= 0 && ::fstatat(linkFd, "", &link, AT_EMPTY_PATH) == 0 &&
      ::fstat(parentFd, &dir) == 0) {
    if (!S_ISLNK(link.st_mode)) {
      // No longer a link: what stands there now is opened as any name is.
      result = ::openat(parentFd, name.c_str(), flags, 0666);
    } else if (!MayFollow(link, dir)) {
      TellRefusedLink(dirFd, host, link.st_uid);
      errno = EACCES;
    } else {
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlinkat(linkFd, "", target.data(), target.size());
      if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        result = OpenFollowingTrustedLinks(parentFd, target, flags, depth + 1);
      } else if (length >= 0) {
        errno = ENAMETOOLONG;
      }
    }
  }
  const int saved = errno;
  if (linkFd >= 0) ::close(linkFd);
  ::close(parentFd);
  errno = saved;
  return result;
}

// Opens `host` (a path, or a name of the directory `dirFd`); `size` is the
// file's size as the open found it. Only a regular file is opened: a
// directory, a FIFO (which would hang the program), a device or a socket
// put where a message, a base or a file of the program's own belongs is
// refused (5), and the open does not wait on it.
DosError OpenHost(int dirFd, const std::string& host, int flags, FileHandle& handle,
                  std::int64_t& size) {
  handle = kNoHandle;
  size = 0;
  const int fd =
      OpenFollowingTrustedLinks(dirFd, host, flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const DosError error = DosErrorFromErrno(errno);
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return dos::kAccessDenied;
  }
  // Regular files never block; the flag is taken off all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle = fd;
  size = st.st_size;
  return dos::kOk;
}

DosError OpenResolved(std::string_view path, int flags, FileHandle& handle) {
  handle = kNoHandle;
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  std::int64_t size = 0;
  return OpenHost(AT_FDCWD, host, flags, handle, size);
}

// Renames without replacing: an existing target is 5. File systems without
// the no-replace rename get a hard link, which fails on an existing target
// just the same, and the old name's removal.
DosError RenameHost(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) {
    return dos::kOk;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return NameMakingError(errno);
  if (linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) return NameMakingError(errno);
  if (unlinkat(fromDir, from.c_str(), 0) != 0) {
    const int err = errno;
    unlinkat(toDir, to.c_str(), 0);
    return DosErrorFromErrno(err);
  }
  return dos::kOk;
}

// The host spelling of one name of a held directory, as DOS would let it be
// a name: no separator, no control byte, not "." or "..".
DosError HostNameIn(std::string_view name, std::string& host) {
  if (name.empty() || name == "." || name == "..") return dos::kPathNotFound;
  for (const char c : name) {
    if (IsDosSeparator(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return dos::kPathNotFound;
    }
  }
  host = Cp437NameToHost(name);
  return dos::kOk;
}

// EIO is a disk read error in general, but on a write it is a disk write
// error, as a full disk is.
DosError WriteErrorFromErrno(int err) {
  return err == EIO ? dos::kDiskWrite : DosErrorFromErrno(err);
}

DosError SetLock(FileHandle handle, short type, std::int64_t offset, std::int64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  if (fcntl(handle, F_OFD_SETLK, &lock) == 0) return dos::kOk;
  switch (errno) {
    case EAGAIN:
    case EACCES:
      return dos::kLockViolation;
    case EINVAL:
    case ENOTSUP:
      // No region locks on this file system: what DOS answers without SHARE.
      return dos::kInvalidFunction;
    default:
      return DosErrorFromErrno(errno);
  }
}

bool Exists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

}  // namespace

DosError HostEnvironment::Open(std::string_view path, std::uint8_t openMode, FileHandle& handle) {
  int flags = 0;
  if (!AccessFlags(openMode, flags)) {
    handle = kNoHandle;
    return dos::kInvalidAccessCode;
  }
  return OpenResolved(path, flags, handle);
}

DosError HostEnvironment::Create(std::string_view path, FileHandle& handle) {
  return OpenResolved(path, O_RDWR | O_CREAT | O_TRUNC, handle);
}

DosError HostEnvironment::CreateNew(std::string_view path, FileHandle& handle) {
  return OpenResolved(path, O_RDWR | O_CREAT | O_EXCL, handle);
}

DosError HostEnvironment::OpenAppend(std::string_view path, FileHandle& handle) {
  return OpenResolved(path, O_RDWR | O_APPEND | O_CREAT, handle);
}

DosError HostEnvironment::Close(FileHandle handle) {
  if (handle == kNoHandle) return dos::kInvalidHandle;
  return ::close(handle) == 0 ? dos::kOk : DosErrorFromErrno(errno);
}

DosError HostEnvironment::Seek(FileHandle handle, std::int64_t position) {
  return lseek(handle, position, SEEK_SET) >= 0 ? dos::kOk : DosErrorFromErrno(errno);
}

DosError HostEnvironment::Tell(FileHandle handle, std::int64_t& position) {
  const off_t where = lseek(handle, 0, SEEK_CUR);
  if (where < 0) return DosErrorFromErrno(errno);
  position = where;
  return dos::kOk;
}

namespace {

// Reads until `count` bytes came or the file ended: `readSome(done)` makes
// one call of the host for what follows the `done` bytes already read. A
// call cut short by a signal is made again.
template <typename ReadSome>
DosError ReadUntilDone(std::size_t count, std::size_t& got, ReadSome readSome) {
  got = 0;
  while (got < count) {
    const ssize_t n = readSome(got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return dos::kOk;
}

}  // namespace

DosError HostEnvironment::Read(FileHandle handle, void* buffer, std::size_t count,
                               std::size_t& got) {
  auto* bytes = static_cast<char*>(buffer);
  return ReadUntilDone(
      count, got, [&](std::size_t done) { return ::read(handle, bytes + done, count - done); });
}

// One call of the host for each block read, where Seek and Read take two.
DosError HostEnvironment::ReadAt(FileHandle handle, std::int64_t position, void* buffer,
                                 std::size_t count, std::size_t& got) {
  auto* bytes = static_cast<char*>(buffer);
  return ReadUntilDone(count, got, [&](std::size_t done) {
    return ::pread(handle, bytes + done, count - done,
                   static_cast<off_t>(position + static_cast<std::int64_t>(done)));
  });
}

DosError HostEnvironment::Write(FileHandle handle, const void* buffer, std::size_t count,
                                std::size_t& written) {
  written = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (written < count) {
    const ssize_t n = ::write(handle, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WriteErrorFromErrno(errno);
    }
    if (n == 0) return dos::kDiskWrite;
    written += static_cast<std::size_t>(n);
  }
  return dos::kOk;
}

DosError HostEnvironment::Truncate(FileHandle handle) {
  const off_t where = lseek(handle, 0, SEEK_CUR);
  if (where < 0) return DosErrorFromErrno(errno);
  if (ftruncate(handle, where) == 0) return dos::kOk;
  // A handle opened for reading only cannot cut its file.
  return errno == EINVAL ? dos::kAccessDenied : WriteErrorFromErrno(errno);
}

DosError HostEnvironment::FileSize(FileHandle handle, std::int64_t& size) {
  struct stat st;
  if (fstat(handle, &st) != 0) return DosErrorFromErrno(errno);
  size = st.st_size;
  return dos::kOk;
}

DosError HostEnvironment::LockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) {
  return SetLock(handle, F_WRLCK, offset, length);
}

DosError HostEnvironment::UnlockRegion(FileHandle handle, std::int64_t offset,
                                       std::int64_t length) {
  return SetLock(handle, F_UNLCK, offset, length);
}

DosError HostEnvironment::CreateReplacementFile(std::string_view path, std::string& tempName,
                                                std::string& target, FileHandle& handle) {
  handle = kNoHandle;
  if (const DosError error = ResolveDosPath(path, target)) return error;
  struct stat st;
  for (int links = 0; ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == 0 ? "/" : target.substr(0, slash);
    struct stat dirSt;
    if (links >= kMostLinksFollowed || ::stat(dir.c_str(), &dirSt) != 0) return dos::kPathNotFound;
    if (!MayFollow(st, dirSt)) {
      TellRefusedLink(AT_FDCWD, target, st.st_uid);
      return dos::kAccessDenied;
    }
    std::string linked(PATH_MAX, '\0');
    const ssize_t length = ::readlink(target.c_str(), linked.data(), linked.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= linked.size()) {
      return dos::kPathNotFound;
    }
    linked.resize(static_cast<std::size_t>(length));
    target = linked.front() == '/' ? linked : dir + "/" + linked;
  }
  const std::size_t slash = target.rfind('/');
  if (const DosError error =
          CreateTempFile(slash == 0 ? "/" : target.substr(0, slash), tempName, handle)) {
    return error;
  }
  // The file there keeps what the sysop gave it: its mode, and its owner
  // where this user may give it (root running for the BBS user).
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::fchmod(handle, st.st_mode & 07777);
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      (void)!::fchown(handle, st.st_uid, st.st_gid);
    }
  }
  return dos::kOk;
}

DosError HostEnvironment::MakePrivateDir(std::string_view path) {
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (::mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) return DosErrorFromErrno(errno);
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  if (S_ISLNK(st.st_mode)) {
    const std::size_t slash = host.rfind('/');
    struct stat dir;
    if (::stat(slash == 0 ? "/" : host.substr(0, slash).c_str(), &dir) != 0) {
      return DosErrorFromErrno(errno);
    }
    if (!MayFollow(st, dir)) {
      TellRefusedLink(AT_FDCWD, host, st.st_uid);
      return dos::kAccessDenied;
    }
    if (::stat(host.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  }
  return S_ISDIR(st.st_mode) ? dos::kOk : dos::kPathNotFound;
}

DosError HostEnvironment::SyncFile(FileHandle handle) {
  return ::fsync(handle) == 0 ? dos::kOk : WriteErrorFromErrno(errno);
}

DosError HostEnvironment::SyncDirectory(std::string_view path) {
  std::string host;
  if (const DosError error = ResolveDosPath(path.empty() ? "." : path, host)) return error;
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  // Some file systems cannot sync a directory (EINVAL): nothing to wait for.
  const DosError result =
      ::fsync(fd) == 0 || errno == EINVAL ? dos::kOk : WriteErrorFromErrno(errno);
  ::close(fd);
  return result;
}

DosError HostEnvironment::RenameReplacing(std::string_view from, std::string_view to) {
  std::string hostFrom;
  std::string hostTo;
  if (const DosError error = ResolveDosPath(from, hostFrom)) return error;
  if (const DosError error = ResolveDosPath(to, hostTo)) return error;
  return std::rename(hostFrom.c_str(), hostTo.c_str()) == 0 ? dos::kOk : DosErrorFromErrno(errno);
}

DosError HostEnvironment::Rename(std::string_view from, std::string_view to) {
  std::string hostFrom;
  std::string hostTo;
  if (const DosError error = ResolveDosPath(from, hostFrom)) return error;
  if (const DosError error = ResolveDosPath(to, hostTo)) return error;
  if (!Exists(hostFrom)) return dos::kFileNotFound;
  // Never replaces the target: another program's message or the user's old
  // file under that name must survive.
  return RenameHost(AT_FDCWD, hostFrom, AT_FDCWD, hostTo);
}

DosError HostEnvironment::Erase(std::string_view path) {
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  return unlink(host.c_str()) == 0 ? dos::kOk : DosErrorFromErrno(errno);
}

DosError HostEnvironment::MakeDir(std::string_view path) {
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  if (mkdir(host.c_str(), 0777) == 0) return dos::kOk;
  return NameMakingError(errno);
}

DosError HostEnvironment::RemoveDir(std::string_view path) {
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  return rmdir(host.c_str()) == 0 ? dos::kOk : DosErrorFromErrno(errno);
}

bool HostEnvironment::DriveExists(char letter) { return DriveRoot(letter).has_value(); }

// A held directory.

DosError HostEnvironment::OpenDirectory(std::string_view path, DirHandle& dir) {
  dir = kNoDirectory;
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? dos::kPathNotFound : DosErrorFromErrno(errno);
  dir = fd;
  return dos::kOk;
}

DosError HostEnvironment::CloseDirectory(DirHandle dir) {
  if (dir == kNoDirectory) return dos::kInvalidHandle;
  return ::close(dir) == 0 ? dos::kOk : DosErrorFromErrno(errno);
}

DosError HostEnvironment::MatchNameIn(DirHandle dir, std::string_view name, std::string& spelled) {
  if (const DosError error = HostNameIn(name, spelled)) return error;
  std::optional<HostNameMatch> found;
  const DosError error = MatchDosName(
      name,
      [dir](const std::string& host, HostEntryInfo::Kind& kind) {
        struct stat st;
        if (fstatat(dir, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
          return DosErrorFromErrno(errno);
        }
        kind = S_ISREG(st.st_mode)   ? HostEntryInfo::Kind::kFile
               : S_ISDIR(st.st_mode) ? HostEntryInfo::Kind::kDirectory
               : S_ISLNK(st.st_mode) ? HostEntryInfo::Kind::kLink
                                     : HostEntryInfo::Kind::kOther;
        return dos::kOk;
      },
      [dir](std::vector<std::string>& hostNames) {
        hostNames.clear();
        return DosErrorFromErrno(ListHostEntriesIn(
            dir, [&](std::string_view host, int, unsigned char) { hostNames.emplace_back(host); }));
      },
      found);
  if (error != dos::kOk) return error;
  if (!found) return dos::kFileNotFound;
  spelled = HostNameToCp437(found->name);
  return dos::kOk;
}

DosError HostEnvironment::OpenIn(DirHandle dir, std::string_view name, std::uint8_t openMode,
                                 FileHandle& handle, std::int64_t& size) {
  handle = kNoHandle;
  size = 0;
  int flags = 0;
  if (!AccessFlags(openMode, flags)) return dos::kInvalidAccessCode;
  std::string host;
  if (const DosError error = HostNameIn(name, host)) return error;
  return OpenHost(dir, host, flags, handle, size);
}

DosError HostEnvironment::CreateNewIn(DirHandle dir, std::string_view name, FileHandle& handle) {
  handle = kNoHandle;
  std::string host;
  if (const DosError error = HostNameIn(name, host)) return error;
  std::int64_t size = 0;
  return OpenHost(dir, host, O_RDWR | O_CREAT | O_EXCL, handle, size);
}

DosError HostEnvironment::RenameIn(DirHandle dir, std::string_view from, std::string_view to) {
  std::string hostFrom;
  std::string hostTo;
  if (const DosError error = HostNameIn(from, hostFrom)) return error;
  if (const DosError error = HostNameIn(to, hostTo)) return error;
  return RenameHost(dir, hostFrom, dir, hostTo);
}

DosError HostEnvironment::EraseIn(DirHandle dir, std::string_view name) {
  std::string host;
  if (const DosError error = HostNameIn(name, host)) return error;
  return unlinkat(dir, host.c_str(), 0) == 0 ? dos::kOk : DosErrorFromErrno(errno);
}

DosError HostEnvironment::LookUpNameIn(DirHandle dir, std::string_view name) {
  std::string host;
  if (const DosError error = HostNameIn(name, host)) return error;
  struct stat st;
  return fstatat(dir, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? dos::kOk
                                                                   : DosErrorFromErrno(errno);
}

// An O_TMPFILE file, named later by LinkNameIn. A host without /proc gets
// none: where the kernel refuses to link the descriptor itself, the
// /proc/self/fd entry is the only way to name the file.
DosError HostEnvironment::CreateUnnamedIn(DirHandle dir, FileHandle& handle) {
  handle = kNoHandle;
  static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
  if (!canName) return dos::kInvalidFunction;
  const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) {
    handle = fd;
    return dos::kOk;
  }
  // A kernel that predates unnamed files takes the flags for a directory
  // opened to write (EISDIR); a file system without them says so.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return dos::kInvalidFunction;
  return DosErrorFromErrno(errno);
}

DosError HostEnvironment::LinkNameIn(DirHandle dir, FileHandle handle, std::string_view name) {
  std::string host;
  if (const DosError error = HostNameIn(name, host)) return error;
  // Newer kernels link a caller's own unnamed file through its descriptor,
  // one path walk fewer than /proc; older ones want a privilege for that and
  // say ENOENT (or EPERM), which is then remembered for the process.
  static std::atomic<bool> descriptorLinkRefused = false;
  if (!descriptorLinkRefused.load(std::memory_order_relaxed)) {
    if (linkat(handle, "", dir, host.c_str(), AT_EMPTY_PATH) == 0) return dos::kOk;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return NameMakingError(errno);
    descriptorLinkRefused.store(true, std::memory_order_relaxed);
  }
  char fdPath[40];
  std::snprintf(fdPath, sizeof fdPath, "/proc/self/fd/%d", handle);
  if (linkat(AT_FDCWD, fdPath, dir, host.c_str(), AT_SYMLINK_FOLLOW) == 0) return dos::kOk;
  return NameMakingError(errno);
}

}  // namespace platform
