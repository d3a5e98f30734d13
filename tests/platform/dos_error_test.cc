/*
 * Pins two lookup tables row by row: host errno values to DOS error codes, and DOS error codes to
 * the message texts shown for them.
 */
#include "platform/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

namespace dos = platform::dos;

TEST(DosError, HostErrorsBecomeTheCodesDosWouldHaveGiven) {
  // Several host errors may share one code, so the errno cannot be recovered from it: EACCES,
  // EPERM and EISDIR all become kAccessDenied. Only the errno is passed in, so EIO gives kDiskRead
  // whichever operation failed.
  const struct {
    int err;
    platform::DosError code;
  } cases[] = {
      {0, dos::kOk},
      {ENOENT, dos::kFileNotFound},
      {ENOTDIR, dos::kPathNotFound},
      {ENAMETOOLONG, dos::kPathNotFound},
      {EMFILE, dos::kTooManyOpenFiles},
      {ENFILE, dos::kTooManyOpenFiles},
      {EACCES, dos::kAccessDenied},
      {EPERM, dos::kAccessDenied},
      {EISDIR, dos::kAccessDenied},
      {EBADF, dos::kInvalidHandle},
      {ENOMEM, dos::kInsufficientMemory},
      {EEXIST, dos::kFileExists},
      {EXDEV, dos::kNotSameDevice},
      {EINVAL, dos::kInvalidFunction},
      {EIO, dos::kDiskRead},
      {ENOSPC, dos::kDiskWrite},
      {EDQUOT, dos::kDiskWrite},
      {EROFS, dos::kWriteProtected},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DosErrorFromErrno(c.err), c.code) << c.err;
}

TEST(DosError, MeaningsAreTheRuntimeTexts) {
  // The codes are written as plain numbers, which ties each text to its value and not to a
  // constant's name. 9999 stands for a code without a text of its own and must give the fallback.
  const struct {
    platform::DosError code;
    const char* meaning;
  } cases[] = {
      {2, "file not found"},         {3, "path not found"},     {4, "too many open files"},
      {5, "access denied"},          {15, "invalid drive"},     {33, "lock violation"},
      {100, "disk read error"},      {101, "disk write error"}, {103, "file not open"},
      {150, "disk write-protected"}, {1, "invalid function"},   {9999, "unknown error"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DosErrorMeaning(c.code), c.meaning) << c.code;
}

}  // namespace
