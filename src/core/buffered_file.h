// A buffered random-access file: turns the many small header and character
// writes of a message into block transfers. Every operation gives 0 or the
// DOS error code of what failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/file_layer.h"

namespace core {

class BufferedFile {
 public:
  explicit BufferedFile(std::int32_t bufferSize);
  ~BufferedFile();  // closes the file if open (result ignored)
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Opens `name` with the open-mode byte `mode`, creating a missing file
  // first; the mode applies to the new file too.
  platform::DosError Open(std::string_view name, std::uint8_t mode);
  // Takes over a file just made, still empty (a file open before is closed
  // first); positions start at 0. On failure the object is left closed.
  platform::DosError AttachNewFile(SharedFile file);
  // Flushes and closes; a failed flush leaves the file open, so that the
  // bytes can still be written.
  platform::DosError Close();
  // Writes what the buffer holds, then gives the unnamed file its name `name`
  // in the held directory `dir` it was made in (SharedFile::LinkNameIn).
  platform::DosError LinkNameIn(platform::DirHandle dir, std::string_view name);
  platform::DosError Read(void* dest, std::uint16_t count, std::uint16_t& got);
  platform::DosError Write(const void* source, std::uint16_t count);
  platform::DosError Seek(std::int32_t position);
  platform::DosError Flush();
  platform::DosError Fill();
  // The size as the host reports it now; -1 when it cannot be had.
  std::int32_t FileSize();
  std::int32_t GetPos() const { return curPos_; }

  bool IsOpen() const { return file_.IsOpen(); }
  bool IsDirty() const { return dirty_; }
  std::int32_t BufferStart() const { return bufStart_; }
  std::uint16_t BufferCount() const { return bufCount_; }

 private:
  SharedFile file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int32_t bufStart_ = 0;
  std::int32_t bufSize_ = 0;
  std::uint16_t bufCount_ = 0;
  std::int32_t knownSize_ = 0;
  bool dirty_ = false;
  std::int32_t curPos_ = 0;
};

}  // namespace core
