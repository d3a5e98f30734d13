/*
 * Translates host errno values into DOS error codes, and those codes into short English phrases
 * for messages. Both functions are plain switches without state, and both have a default, so any
 * input gets an answer. The first mapping loses detail, since several errno values share one code,
 * so the phrase describes the DOS code and not the exact host failure.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace platform {

// The general mapping. Calls whose errno means something narrower in DOS
// terms (a full disk on write, an existing rename target, a held lock) map
// those cases themselves before falling back to this.
DosError DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return dos::kFileNotFound;
    // Path resolution in dos_path.cc takes codes 2 and 3 to mean that a name is absent and goes on
    // searching, while other failures end it. Moving an errno into or out of these two groups
    // changes that behaviour.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOMEM:
      return dos::kInsufficientMemory;
    case ENXIO:
    case ENODEV:
      return dos::kInvalidDrive;
    case EXDEV:
      return dos::kNotSameDevice;
    case EEXIST:
      return dos::kFileExists;
    case EINVAL:
    case ENOTSUP:
      return dos::kInvalidFunction;
    case EIO:
      return dos::kDiskRead;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskWrite;
    case EROFS:
      return dos::kWriteProtected;
    // An errno not listed still gives a nonzero code, and one that does not pass for a missing
    // file.
    default:
      return dos::kAccessDenied;
  }
}

// The views refer to string literals, so they stay valid for the whole run and callers need not
// copy them.
std::string_view DosErrorMeaning(DosError code) {
  switch (code) {
    case dos::kOk:
      return "no error";
    case dos::kInvalidFunction:
      return "invalid function";
    case dos::kFileNotFound:
      return "file not found";
    case dos::kPathNotFound:
      return "path not found";
    case dos::kTooManyOpenFiles:
      return "too many open files";
    case dos::kAccessDenied:
      return "access denied";
    case dos::kInvalidHandle:
      return "invalid file handle";
    case dos::kInsufficientMemory:
      return "not enough memory";
    case dos::kInvalidAccessCode:
      return "invalid file access code";
    case dos::kInvalidDrive:
      return "invalid drive";
    case dos::kNotSameDevice:
      return "cannot rename across drives";
    case dos::kNoMoreFiles:
      return "no more files";
    case dos::kSharingViolation:
      return "sharing violation";
    case dos::kLockViolation:
      return "lock violation";
    case dos::kFileExists:
      return "file exists";
    case dos::kDiskRead:
      return "disk read error";
    case dos::kDiskWrite:
      return "disk write error";
    case dos::kFileNotOpen:
      return "file not open";
    case dos::kWriteProtected:
      return "disk write-protected";
    default:
      return "unknown error";
  }
}

}  // namespace platform
