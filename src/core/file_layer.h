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

// Codes of the layer's own.
inline constexpr std::uint16_t kErrorNoSuchFile = 8888;  // ReadFileAt of a missing file
inline constexpr std::uint16_t kErrorNoMemory = 10;      // ExtendFile without its block

// Locks a region of an open host file, retrying a conflict (33) as the
// Env's retry settings say; a host without lock support counts as locked.
// The one lock loop of the system: shared files and the programs' own.
platform::DosError LockRegionRetrying(platform::FileHandle handle, std::int64_t offset,
                                      std::int64_t length);

// A file shared with other programs, owning its handle: moved, never copied,
// and closed when it goes. Opens deny nothing; an open, read or write that
// meets a sharing conflict (5) is tried again, a lock held by another program
// (33) is waited for, as often and as long as the Env's retry settings say.
// Every operation gives 0 or the DOS error code; on a file that is not open
// it is 103 without asking the host.
class SharedFile {
 public:
  SharedFile() = default;
  SharedFile(SharedFile&& other) noexcept;
  SharedFile& operator=(SharedFile&& other) noexcept;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  ~SharedFile();  // closes, the result unseen

  // Opens the existing file `name` with the open-mode byte `mode`
  // (platform::open_mode: kReadShared, kReadWriteShared). A file open before
  // is closed first.
  platform::DosError Open(std::string_view name, std::uint8_t mode);
  // As Open, but a missing file is created (exclusively, so that a file
  // another program made meanwhile is opened as it is, not cut to nothing).
  platform::DosError OpenOrCreate(std::string_view name, std::uint8_t mode);

  // The same for the file `name` of a held directory, spelled as it is there
  // (core/held_directory.h); no other spelling is looked for. `size` is what
  // the file held when it was opened.
  platform::DosError OpenIn(platform::DirHandle dir, std::string_view name, std::uint8_t mode,
                            std::int64_t& size);
  // Makes the file `name` in a held directory, for reading and writing; 80
  // when the name exists, so that the name is the caller's alone.
  platform::DosError CreateNewIn(platform::DirHandle dir, std::string_view name);
  // Makes a file with no name in a held directory, for reading and writing
  // (Env::CreateUnnamedIn); 1 where the file system has no such files.
  platform::DosError CreateUnnamedIn(platform::DirHandle dir);
  // Gives the unnamed file, made in `dir`, the name `name` there; 5 when
  // the name exists, which is never replaced.
  platform::DosError LinkNameIn(platform::DirHandle dir, std::string_view name);

  bool IsOpen() const { return handle_ != platform::kNoHandle; }
  const std::string& Name() const { return name_; }

  // Up to `count` bytes at `position`; `got` says how many came (fewer at the
  // end of the file).
  platform::DosError ReadAt(std::int64_t position, void* buffer, std::size_t count,
                            std::size_t& got);
  // All `count` bytes at `position`; a disk that takes fewer is full (101).
  platform::DosError WriteAt(std::int64_t position, const void* buffer, std::size_t count);
  platform::DosError Size(std::int64_t& size);
  // Cuts the file to `size` bytes.
  platform::DosError Truncate(std::int64_t size);
  // What was written is on the disk when this returns (Env::SyncFile).
  platform::DosError Sync();
  // Exclusive lock of a byte range, waited for while another program holds
  // it (33 when it never comes free). Offsets and lengths are the unsigned
  // 32-bit values DOS takes. A host without lock support (1) counts as
  // success: there is nobody to exclude.
  platform::DosError Lock(std::uint32_t offset, std::uint32_t length);
  platform::DosError Unlock(std::uint32_t offset, std::uint32_t length);
  // The handle is released whatever the host answers.
  platform::DosError Close();

 private:
  // Takes the handle of a file just opened, its position at the start.
  void Adopt(platform::FileHandle handle);
  // Moves the host's file position to `position` unless it stands there.
  platform::DosError PositionAt(std::int64_t position);

  std::string name_;
  platform::FileHandle handle_ = platform::kNoHandle;
  // Where the host's position of the handle stands (-1: not known), so that
  // reads and writes that follow each other move it only once: the handle
  // is this object's alone.
  std::int64_t hostPosition_ = -1;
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
