// Files, locks, renames and directories of the host environment.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_path.h"
#include "platform/host_env.h"

namespace platform {
namespace {

DosError OpenResolved(std::string_view path, int flags, FileHandle& handle) {
  handle = kNoHandle;
  std::string host;
  if (const DosError error = ResolveDosPath(path, host)) return error;
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno);
  // The host opens a directory for reading; DOS refuses it.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return dos::kAccessDenied;
  }
  handle = fd;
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
  switch (openMode & 0x07) {
    case open_mode::kRead:
      flags = O_RDONLY;
      break;
    case open_mode::kWrite:
      flags = O_WRONLY;
      break;
    case open_mode::kReadWrite:
      flags = O_RDWR;
      break;
    default:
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

DosError HostEnvironment::Read(FileHandle handle, void* buffer, std::size_t count,
                               std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = ::read(handle, bytes + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return dos::kOk;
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
  if (renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE) == 0) {
    return dos::kOk;
  }
  if (errno == EEXIST) return dos::kAccessDenied;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return DosErrorFromErrno(errno);

  // File systems without the no-replace rename: a hard link fails on an
  // existing target just the same.
  if (link(hostFrom.c_str(), hostTo.c_str()) != 0) {
    return errno == EEXIST ? dos::kAccessDenied : DosErrorFromErrno(errno);
  }
  if (unlink(hostFrom.c_str()) != 0) {
    const int err = errno;
    unlink(hostTo.c_str());
    return DosErrorFromErrno(err);
  }
  return dos::kOk;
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
  // DOS refuses to make a directory whose name exists with "access denied".
  return errno == EEXIST ? dos::kAccessDenied : DosErrorFromErrno(errno);
}

bool HostEnvironment::DriveExists(char letter) { return DriveRoot(letter).has_value(); }

}  // namespace platform
