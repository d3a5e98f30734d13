// File access for files shared with other programs of the BBS: opens that
// deny nothing, bounded retries of sharing and lock conflicts, byte-range
// locks, and whole-file reads and writes of a named file. Every operation
// reports through a boolean or a DOS error code; none shows a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace core {

// Retry settings. Production code never changes them; tests shorten them
// through ScopedRetrySettings.
struct RetrySettings {
  std::uint16_t RetryCount = 150;
  std::uint16_t LockRetryDelay = 100;  // milliseconds
};
const RetrySettings& CurrentRetrySettings();

class ScopedRetrySettings {
 public:
  explicit ScopedRetrySettings(RetrySettings settings);
  ~ScopedRetrySettings();
  ScopedRetrySettings(const ScopedRetrySettings&) = delete;
  ScopedRetrySettings& operator=(const ScopedRetrySettings&) = delete;

 private:
  RetrySettings previous_;
};

inline constexpr std::uint8_t ModeReadShared = 0x40;
inline constexpr std::uint8_t ModeReadWriteShared = 0x42;

// Codes of the layer's own.
inline constexpr std::uint16_t kErrorNoSuchFile = 8888;  // ReadFileAt of a missing file
inline constexpr std::uint16_t kErrorNoMemory = 10;      // ExtendFile without its block

// DOS code of the last retrying operation (0 after success).
extern std::uint16_t LastFileError;
// Open-mode byte used whenever an existing file is opened.
extern std::uint8_t OpenMode;

// A DOS file variable: the name it is bound to, the open handle, the record size.
struct FileVar {
  std::string name;
  platform::FileHandle handle = platform::kNoHandle;
  std::uint32_t recordSize = 1;
  bool IsOpen() const { return handle != platform::kNoHandle; }
};

// Existence and paths.
bool FileExists(std::string_view name);              // search mask 0x23
bool EntryExists(std::string_view name);             // search mask 0x3F
std::int64_t FileSizeByName(std::string_view name);  // -1 if not found
// The path, without trailing separators, names a directory; a bare "X:"
// asks whether the drive is there.
bool DirExists(std::string_view path);
std::string FixTrailingBackslash(std::string_view path, bool keepOne);
bool MakePath(std::string_view path);
// Reserves a unique file name in `dir` by creating the empty file; the caller
// opens the existing file. Empty text if the host refused.
std::string TempFileName(std::string_view dir);

// Primitive operations on a file variable; sizes and positions are in records.
bool BindFile(FileVar& f, std::string_view name);
bool OpenRetry(FileVar& f, std::uint32_t recordSize);
bool ReadBlockRetry(FileVar& f, void* buffer, std::uint32_t count, std::uint32_t& got);
bool WriteBlockRetry(FileVar& f, const void* buffer, std::uint32_t count);
bool SeekFile(FileVar& f, std::int64_t position);
bool TruncateFile(FileVar& f);        // at the current position
std::int64_t FileSizeOf(FileVar& f);  // in records; -1 on error
bool CloseFile(FileVar& f);
// Offsets and lengths are unsigned 32-bit to DOS (-1 is 0xFFFFFFFF). A host
// without lock support (1) counts as success; a conflict is 33.
std::uint16_t LockRegion(FileVar& f, std::int32_t offset, std::int32_t length);
std::uint16_t UnlockRegion(FileVar& f, std::int32_t offset, std::int32_t length);
// Retries a conflict RetryCount times, LockRetryDelay apart.
std::uint16_t LockRegionRetry(FileVar& f, std::int32_t offset, std::int32_t length);

// Whole-file operations on a named file: 0 or an error code. ReadFileAt
// gives 8888 for a missing file and 100 when the file ends before `count`
// bytes; WriteFileAt creates a missing file.
std::uint16_t ReadFileAt(std::string_view name, void* buffer, std::uint32_t count,
                         std::int64_t position);
std::uint16_t ReadFileStart(std::string_view name, void* buffer, std::uint32_t count);
std::uint16_t WriteFileAt(std::string_view name, const void* buffer, std::uint32_t count,
                          std::int64_t position);
std::uint16_t WriteFileStart(std::string_view name, const void* buffer, std::uint32_t count);
std::uint16_t ExtendFile(std::string_view name, std::int64_t size);

}  // namespace core
