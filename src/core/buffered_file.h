// A buffered random-access file: turns the many small header and character
// writes of a message into block transfers.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/file_layer.h"

namespace core {

class BufferedFile {
 public:
  explicit BufferedFile(std::int32_t bufferSize);
  virtual ~BufferedFile();  // closes the file if open (result ignored)
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  virtual bool Open(std::string_view name, std::uint8_t mode);
  virtual bool Close();
  virtual bool Read(void* dest, std::uint16_t count, std::uint16_t& got);
  virtual bool Write(const void* source, std::uint16_t count);
  virtual bool Seek(std::int32_t position);
  virtual bool Flush();
  virtual bool Fill();
  virtual std::int32_t FileSize();
  virtual std::int32_t GetPos() const { return CurPos; }

  bool IsOpen() const { return isOpen_; }
  bool IsDirty() const { return dirty_; }
  std::int32_t BufferStart() const { return BufStart; }
  std::uint16_t BufferCount() const { return BufCount; }

 private:
  FileVar file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int32_t BufStart = 0;
  std::int32_t BufSize = 0;
  std::uint16_t BufCount = 0;
  std::int32_t KnownSize = 0;
  bool dirty_ = false;
  bool isOpen_ = false;
  std::int32_t CurPos = 0;
};

}  // namespace core
