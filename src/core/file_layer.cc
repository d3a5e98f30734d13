#include "core/file_layer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace core {

namespace {

using platform::CurrentEnv;
using platform::DosError;
namespace dos = platform::dos;

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// A DOS operation attempted as many times as the retry settings allow while
// it meets a sharing conflict (5), without a pause.
template <typename Operation>
DosError RetryWhileDenied(Operation operation) {
  DosError code = dos::kAccessDenied;
  for (unsigned attempts = CurrentEnv().Retries().attempts;
       attempts > 0 && code == dos::kAccessDenied; --attempts) {
    code = operation();
  }
  return code;
}

// Without file sharing support DOS answers a lock request with 1 (invalid
// function): there is then nobody to exclude, so it counts as success.
DosError SharingResult(DosError code) { return code == dos::kInvalidFunction ? dos::kOk : code; }

}  // namespace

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

// Every directory missing on the way is made, from the top, and each is
// checked; when one cannot be made, those made before it are removed again,
// so that a failed creation leaves the tree as it was. A drive root ("C:\")
// or the host root is not made.
bool MakePath(std::string_view path) {
  std::string_view text = path;
  if (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  if (DirExists(text)) return true;
  std::vector<std::string_view> levels;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (IsSeparator(text[i]) && text[i - 1] != ':') levels.push_back(text.substr(0, i));
  }
  levels.push_back(text);
  std::vector<std::string_view> made;
  for (const std::string_view level : levels) {
    if (DirExists(level)) continue;
    const bool madeHere = CurrentEnv().MakeDir(level) == dos::kOk;
    // Another program making the same directory at the same moment is no
    // failure: the directory is there, only not ours to undo.
    if (!DirExists(level)) {
      for (auto undo = made.rbegin(); undo != made.rend(); ++undo) CurrentEnv().RemoveDir(*undo);
      return false;
    }
    if (madeHere) made.push_back(level);
  }
  return true;
}

std::string TempFileName(std::string_view dir) {
  std::string directory(dir);
  if (!directory.empty() && !IsSeparator(directory.back())) directory += '\\';
  std::string name;
  platform::FileHandle handle = platform::kNoHandle;
  if (CurrentEnv().CreateTempFile(directory, name, handle) != dos::kOk) return {};
  CurrentEnv().Close(handle);
  return name;
}

// The shared file.

SharedFile::SharedFile(SharedFile&& other) noexcept
    : name_(std::move(other.name_)),
      handle_(std::exchange(other.handle_, platform::kNoHandle)),
      hostPosition_(std::exchange(other.hostPosition_, -1)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
  if (this != &other) {
    Close();
    name_ = std::move(other.name_);
    handle_ = std::exchange(other.handle_, platform::kNoHandle);
    hostPosition_ = std::exchange(other.hostPosition_, -1);
  }
  return *this;
}

void SharedFile::Adopt(platform::FileHandle handle) {
  handle_ = handle;
  hostPosition_ = 0;
}

DosError SharedFile::PositionAt(std::int64_t position) {
  if (position == hostPosition_) return dos::kOk;
  hostPosition_ = -1;
  if (const DosError code = CurrentEnv().Seek(handle_, position)) return code;
  hostPosition_ = position;
  return dos::kOk;
}

SharedFile::~SharedFile() { Close(); }

DosError SharedFile::Open(std::string_view name, std::uint8_t mode) {
  Close();
  name_ = std::string(name);
  platform::FileHandle handle = platform::kNoHandle;
  const DosError code = RetryWhileDenied([&] { return CurrentEnv().Open(name_, mode, handle); });
  if (code == dos::kOk) Adopt(handle);
  return code;
}

DosError SharedFile::OpenIn(platform::DirHandle dir, std::string_view name, std::uint8_t mode,
                            std::int64_t& size) {
  Close();
  name_ = std::string(name);
  platform::FileHandle handle = platform::kNoHandle;
  const DosError code =
      RetryWhileDenied([&] { return CurrentEnv().OpenIn(dir, name_, mode, handle, size); });
  if (code == dos::kOk) Adopt(handle);
  return code;
}

DosError SharedFile::CreateNewIn(platform::DirHandle dir, std::string_view name) {
  Close();
  name_ = std::string(name);
  platform::FileHandle handle = platform::kNoHandle;
  const DosError code = CurrentEnv().CreateNewIn(dir, name_, handle);
  if (code == dos::kOk) Adopt(handle);
  return code;
}

DosError SharedFile::CreateUnnamedIn(platform::DirHandle dir) {
  Close();
  name_.clear();
  platform::FileHandle handle = platform::kNoHandle;
  const DosError code = CurrentEnv().CreateUnnamedIn(dir, handle);
  if (code == dos::kOk) Adopt(handle);
  return code;
}

DosError SharedFile::LinkNameIn(platform::DirHandle dir, std::string_view name) {
  if (!IsOpen()) return dos::kFileNotOpen;
  const DosError code = CurrentEnv().LinkNameIn(dir, handle_, name);
  if (code == dos::kOk) name_ = std::string(name);
  return code;
}

DosError SharedFile::OpenOrCreate(std::string_view name, std::uint8_t mode) {
  if (!FileExists(name)) {
    Close();
    name_ = std::string(name);
    platform::FileHandle handle = platform::kNoHandle;
    const DosError code = CurrentEnv().CreateNew(name_, handle);
    if (code != dos::kFileExists) {
      if (code == dos::kOk) Adopt(handle);
      return code;
    }
  }
  return Open(name, mode);
}

// A retry after a conflict met midway goes on after the bytes already
// moved: moving them again would read them into the wrong place or write them
// twice.
DosError SharedFile::ReadAt(std::int64_t position, void* buffer, std::size_t count,
                            std::size_t& got) {
  got = 0;
  if (!IsOpen()) return dos::kFileNotOpen;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  hostPosition_ = -1;  // a read at a position may leave it anywhere
  return RetryWhileDenied([&] {
    std::size_t moved = 0;
    const DosError result = CurrentEnv().ReadAt(handle_, position + static_cast<std::int64_t>(got),
                                                bytes + got, count - got, moved);
    got += moved;
    return result;
  });
}

DosError SharedFile::WriteAt(std::int64_t position, const void* buffer, std::size_t count) {
  if (!IsOpen()) return dos::kFileNotOpen;
  if (const DosError code = PositionAt(position)) return code;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  const DosError result = RetryWhileDenied([&] {
    std::size_t moved = 0;
    DosError result = CurrentEnv().Write(handle_, bytes + done, count - done, moved);
    done += moved;
    // A disk that takes fewer bytes than given is full.
    if (result == dos::kOk && done < count) result = dos::kDiskWrite;
    return result;
  });
  hostPosition_ = result == dos::kOk ? position + static_cast<std::int64_t>(done) : -1;
  return result;
}

DosError SharedFile::Size(std::int64_t& size) {
  size = 0;
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().FileSize(handle_, size);
}

DosError SharedFile::Truncate(std::int64_t size) {
  if (!IsOpen()) return dos::kFileNotOpen;
  if (const DosError code = PositionAt(size)) return code;
  const DosError result = CurrentEnv().Truncate(handle_);
  if (result != dos::kOk) hostPosition_ = -1;
  return result;
}

DosError SharedFile::Sync() {
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().SyncFile(handle_);
}

DosError LockRegionRetrying(platform::FileHandle handle, std::int64_t offset, std::int64_t length) {
  const platform::RetrySettings settings = CurrentEnv().Retries();
  DosError code = dos::kLockViolation;
  for (unsigned attempts = settings.attempts; attempts > 0 && code == dos::kLockViolation;
       --attempts) {
    code = SharingResult(CurrentEnv().LockRegion(handle, offset, length));
    if (code == dos::kLockViolation) CurrentEnv().SleepMs(settings.lockDelayMs);
  }
  return code;
}

DosError SharedFile::Lock(std::uint32_t offset, std::uint32_t length) {
  if (!IsOpen()) return dos::kFileNotOpen;
  return LockRegionRetrying(handle_, offset, length);
}

DosError SharedFile::Unlock(std::uint32_t offset, std::uint32_t length) {
  if (!IsOpen()) return dos::kFileNotOpen;
  return SharingResult(CurrentEnv().UnlockRegion(handle_, offset, length));
}

DosError SharedFile::Close() {
  if (!IsOpen()) return dos::kFileNotOpen;
  hostPosition_ = -1;
  return CurrentEnv().Close(std::exchange(handle_, platform::kNoHandle));
}

// Whole-file operations. The file is closed on every path; the first error
// is the result.

namespace {

DosError Finish(SharedFile& file, DosError code) {
  const DosError closed = file.IsOpen() ? file.Close() : dos::kOk;
  return code != dos::kOk ? code : closed;
}

}  // namespace

std::uint16_t ReadFileAt(std::string_view name, void* buffer, std::uint32_t count,
                         std::int64_t position) {
  if (!FileExists(name)) return kErrorNoSuchFile;
  SharedFile file;
  DosError code = file.Open(name, platform::open_mode::kReadShared);
  std::size_t got = 0;
  if (code == dos::kOk) code = file.ReadAt(position, buffer, count, got);
  // The file ends before the bytes asked for: the caller's buffer would
  // hold stale bytes, so this is a read error, not a success.
  if (code == dos::kOk && got < count) code = dos::kDiskRead;
  return Finish(file, code);
}

std::uint16_t ReadFileStart(std::string_view name, void* buffer, std::uint32_t count) {
  return ReadFileAt(name, buffer, count, 0);
}

std::uint16_t WriteFileAt(std::string_view name, const void* buffer, std::uint32_t count,
                          std::int64_t position) {
  SharedFile file;
  DosError code = file.OpenOrCreate(name, platform::open_mode::kReadWriteShared);
  if (code == dos::kOk && count > 0) code = file.WriteAt(position, buffer, count);
  return Finish(file, code);
}

std::uint16_t WriteFileStart(std::string_view name, const void* buffer, std::uint32_t count) {
  return WriteFileAt(name, buffer, count, 0);
}

std::uint16_t ExtendFile(std::string_view name, std::int64_t size) {
  constexpr std::uint32_t kBlockSize = 8000;
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBlockSize]());
  if (!block) return kErrorNoMemory;

  SharedFile file;
  DosError code = file.OpenOrCreate(name, platform::open_mode::kReadWriteShared);
  std::int64_t fileSize = 0;
  if (code == dos::kOk) code = file.Size(fileSize);
  while (code == dos::kOk && fileSize < size) {
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(size - fileSize, kBlockSize));
    code = file.WriteAt(fileSize, block.get(), n);
    fileSize += n;
  }
  return Finish(file, code);
}

}  // namespace core
