#include "core/file_layer.h"

#include <memory>
#include <new>

namespace core {

namespace {

using platform::CurrentEnv;
using platform::DosError;
namespace dos = platform::dos;

RetrySettings gRetrySettings;

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// Records the code of a primitive and reports success.
bool Report(DosError code) {
  LastFileError = code;
  return code == dos::kOk;
}

// A file variable that was never opened (or already closed) is 103, as the
// DOS runtime reports it, before any host call is made.
bool RequireOpen(const FileVar& f) {
  if (f.IsOpen()) return true;
  Report(dos::kFileNotOpen);
  return false;
}

// DOS takes the offset and length of a lock as unsigned 32-bit halves.
std::int64_t LockValue(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// A DOS operation attempted up to RetryCount times while it meets a sharing
// conflict (5), without a pause.
template <typename Operation>
DosError RetryWhileDenied(Operation operation) {
  DosError code = dos::kAccessDenied;
  for (unsigned attempts = CurrentRetrySettings().RetryCount;
       attempts > 0 && code == dos::kAccessDenied; --attempts) {
    code = operation();
  }
  return code;
}

// Opens `f` on `name` for a whole-file operation: the existing file with
// `mode`, else a new one. The new file is created exclusively, so that a file
// another program made since the search is opened as it is, not cut to
// nothing. 0 or the error code.
DosError OpenOrCreate(FileVar& f, std::string_view name, std::uint8_t mode) {
  BindFile(f, name);
  OpenMode = mode;
  if (!FileExists(name)) {
    platform::FileHandle handle = platform::kNoHandle;
    const DosError code = CurrentEnv().CreateNew(f.name, handle);
    if (code != dos::kFileExists) {
      f.handle = handle;
      f.recordSize = 1;
      LastFileError = code;
      return code;
    }
  }
  return OpenRetry(f, 1) ? dos::kOk : LastFileError;
}

// Closes `f` after a whole-file operation; the first error is the result.
DosError Finish(FileVar& f, DosError code) {
  if (f.IsOpen() && !CloseFile(f) && code == dos::kOk) code = LastFileError;
  return code;
}

}  // namespace

std::uint16_t LastFileError = 0;
std::uint8_t OpenMode = 2;

const RetrySettings& CurrentRetrySettings() { return gRetrySettings; }

ScopedRetrySettings::ScopedRetrySettings(RetrySettings settings) : previous_(gRetrySettings) {
  gRetrySettings = settings;
}

ScopedRetrySettings::~ScopedRetrySettings() { gRetrySettings = previous_; }

// Existence and paths.

namespace {

bool Search(std::string_view name, std::uint8_t mask, platform::DirEntry& found) {
  platform::DirSearch search;
  return CurrentEnv().FindFirst(name, mask, search, found) == dos::kOk;
}

}  // namespace

bool FileExists(std::string_view name) {
  platform::DirEntry found;
  return Search(
      name, platform::attr::kReadOnly | platform::attr::kHidden | platform::attr::kArchive, found);
}

bool EntryExists(std::string_view name) {
  platform::DirEntry found;
  return Search(name, platform::attr::kAll, found);
}

std::int64_t FileSizeByName(std::string_view name) {
  platform::DirEntry found;
  return Search(name, platform::attr::kAll, found) ? found.size : -1;
}

bool DirExists(std::string_view path) {
  std::string_view text = path;
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  // Nothing left: the current directory, or the root of the current drive or
  // of the host, which always exist.
  if (text.empty()) return true;
  if (text.size() == 2 && text[1] == ':') return CurrentEnv().DriveExists(text[0]);
  platform::DirEntry found;
  return Search(text, platform::attr::kAll, found) &&
         (found.attributes & platform::attr::kDirectory) != 0;
}

std::string FixTrailingBackslash(std::string_view path, bool keepOne) {
  std::string result(path);
  while (!result.empty() && result.back() == '\\') result.pop_back();
  if (keepOne) result += '\\';
  return result;
}

bool MakePath(std::string_view path) {
  std::string_view text = path;
  if (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  if (!DirExists(text)) {
    // Every parent in turn, from the top; one that exists already refuses,
    // which is fine. A drive root ("C:\") or the host root is not made.
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (IsSeparator(text[i]) && text[i - 1] != ':') CurrentEnv().MakeDir(text.substr(0, i));
    }
    CurrentEnv().MakeDir(text);
  }
  return DirExists(text);
}

std::string TempFileName(std::string_view dir) {
  std::string directory(dir);
  if (!directory.empty() && !IsSeparator(directory.back())) directory += '\\';
  std::string name;
  if (CurrentEnv().CreateTempFile(directory, name) != dos::kOk) return {};
  return name;
}

// Primitive operations on a file variable.

bool BindFile(FileVar& f, std::string_view name) {
  f.name = std::string(name);
  return Report(dos::kOk);
}

bool OpenRetry(FileVar& f, std::uint32_t recordSize) {
  // Opening an open file variable reopens it, as the DOS runtime did.
  if (f.IsOpen()) CloseFile(f);
  platform::FileHandle handle = platform::kNoHandle;
  const DosError code =
      RetryWhileDenied([&] { return CurrentEnv().Open(f.name, OpenMode, handle); });
  if (code == dos::kOk) {
    f.handle = handle;
    f.recordSize = recordSize;
  }
  return Report(code);
}

// A retry after a conflict met midway goes on after the bytes already
// moved: moving them again would read them into the wrong place or write them
// twice.
bool ReadBlockRetry(FileVar& f, void* buffer, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  if (!RequireOpen(f)) return false;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  const std::size_t wanted = std::size_t{count} * f.recordSize;
  std::size_t done = 0;
  const DosError code = RetryWhileDenied([&] {
    std::size_t moved = 0;
    const DosError result = CurrentEnv().Read(f.handle, bytes + done, wanted - done, moved);
    done += moved;
    return result;
  });
  got = static_cast<std::uint32_t>(done / f.recordSize);
  return Report(code);
}

bool WriteBlockRetry(FileVar& f, const void* buffer, std::uint32_t count) {
  if (!RequireOpen(f)) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  const std::size_t wanted = std::size_t{count} * f.recordSize;
  std::size_t done = 0;
  const DosError code = RetryWhileDenied([&] {
    std::size_t moved = 0;
    DosError result = CurrentEnv().Write(f.handle, bytes + done, wanted - done, moved);
    done += moved;
    // A disk that takes fewer bytes than given is full.
    if (result == dos::kOk && done < wanted) result = dos::kDiskWrite;
    return result;
  });
  return Report(code);
}

bool SeekFile(FileVar& f, std::int64_t position) {
  if (!RequireOpen(f)) return false;
  return Report(CurrentEnv().Seek(f.handle, position * f.recordSize));
}

bool TruncateFile(FileVar& f) {
  if (!RequireOpen(f)) return false;
  return Report(CurrentEnv().Truncate(f.handle));
}

std::int64_t FileSizeOf(FileVar& f) {
  if (!RequireOpen(f)) return -1;
  std::int64_t size = 0;
  if (!Report(CurrentEnv().FileSize(f.handle, size))) return -1;
  return size / f.recordSize;
}

bool CloseFile(FileVar& f) {
  if (!RequireOpen(f)) return false;
  const DosError code = CurrentEnv().Close(f.handle);
  // The handle is gone whatever the host said.
  f.handle = platform::kNoHandle;
  return Report(code);
}

namespace {

// Without file sharing support DOS answers a lock request with 1 (invalid
// function): there is then nobody to exclude, so it counts as success.
std::uint16_t SharingResult(DosError code) { return code == dos::kInvalidFunction ? 0 : code; }

}  // namespace

std::uint16_t LockRegion(FileVar& f, std::int32_t offset, std::int32_t length) {
  return SharingResult(CurrentEnv().LockRegion(f.handle, LockValue(offset), LockValue(length)));
}

std::uint16_t UnlockRegion(FileVar& f, std::int32_t offset, std::int32_t length) {
  return SharingResult(CurrentEnv().UnlockRegion(f.handle, LockValue(offset), LockValue(length)));
}

std::uint16_t LockRegionRetry(FileVar& f, std::int32_t offset, std::int32_t length) {
  const RetrySettings& settings = CurrentRetrySettings();
  DosError code = dos::kLockViolation;
  for (unsigned attempts = settings.RetryCount; attempts > 0 && code == dos::kLockViolation;
       --attempts) {
    code = LockRegion(f, offset, length);
    if (code == dos::kLockViolation) CurrentEnv().SleepMs(settings.LockRetryDelay);
  }
  LastFileError = code;
  return code;
}

// Whole-file operations.

std::uint16_t ReadFileAt(std::string_view name, void* buffer, std::uint32_t count,
                         std::int64_t position) {
  if (!FileExists(name)) return kErrorNoSuchFile;
  FileVar f;
  BindFile(f, name);
  OpenMode = ModeReadShared;
  if (!OpenRetry(f, 1)) return LastFileError;
  DosError code = dos::kOk;
  std::uint32_t got = 0;
  if (!SeekFile(f, position) || !ReadBlockRetry(f, buffer, count, got)) {
    code = LastFileError;
  } else if (got < count) {
    // The file ends before the bytes asked for: the caller's buffer would
    // hold stale bytes, so this is a read error, not a success.
    code = dos::kDiskRead;
  }
  return Finish(f, code);
}

std::uint16_t ReadFileStart(std::string_view name, void* buffer, std::uint32_t count) {
  return ReadFileAt(name, buffer, count, 0);
}

std::uint16_t WriteFileAt(std::string_view name, const void* buffer, std::uint32_t count,
                          std::int64_t position) {
  FileVar f;
  DosError code = OpenOrCreate(f, name, ModeReadWriteShared);
  if (code == dos::kOk && !SeekFile(f, position)) code = LastFileError;
  if (code == dos::kOk && count > 0 && !WriteBlockRetry(f, buffer, count)) code = LastFileError;
  return Finish(f, code);
}

std::uint16_t WriteFileStart(std::string_view name, const void* buffer, std::uint32_t count) {
  return WriteFileAt(name, buffer, count, 0);
}

std::uint16_t ExtendFile(std::string_view name, std::int64_t size) {
  constexpr std::uint32_t kBlockSize = 8000;
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBlockSize]());
  if (!block) return kErrorNoMemory;

  FileVar f;
  DosError code = OpenOrCreate(f, name, ModeReadWriteShared);
  std::int64_t fileSize = code == dos::kOk ? FileSizeOf(f) : -1;
  if (code == dos::kOk && (fileSize < 0 || !SeekFile(f, fileSize))) code = LastFileError;
  while (code == dos::kOk && fileSize < size - kBlockSize) {
    if (!WriteBlockRetry(f, block.get(), kBlockSize)) code = LastFileError;
    fileSize += kBlockSize;
  }
  if (code == dos::kOk && fileSize < size &&
      !WriteBlockRetry(f, block.get(), static_cast<std::uint32_t>(size - fileSize))) {
    code = LastFileError;
  }
  return Finish(f, code);
}

}  // namespace core
