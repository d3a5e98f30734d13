#include "core/buffered_file.h"

#include <algorithm>
#include <cstring>

namespace core {

BufferedFile::BufferedFile(std::int32_t bufferSize)
    : buffer_(new std::uint8_t[static_cast<std::size_t>(bufferSize)]), BufSize(bufferSize) {}

BufferedFile::~BufferedFile() {
  if (isOpen_) Close();
  // A close whose flush failed leaves the file open; the handle goes anyway.
  if (file_.IsOpen()) CloseFile(file_);
}

bool BufferedFile::Open(std::string_view name, std::uint8_t mode) {
  bool ok = true;
  if (isOpen_) ok = Close();
  if (ok && !FileExists(name)) ok = WriteFileStart(name, nullptr, 0) == 0;
  if (!ok) return false;

  BindFile(file_, name);
  // The mode asked for applies, also to a file that was just created.
  OpenMode = mode;
  ok = OpenRetry(file_, 1);
  isOpen_ = ok;
  CurPos = 0;
  BufStart = 0;
  BufCount = 0;
  dirty_ = false;
  KnownSize = ok ? FileSize() : 0;
  return ok;
}

bool BufferedFile::Close() {
  // A failed flush leaves the file open, so that the bytes can still be
  // written; a failed close has released the file all the same.
  if (dirty_ && !Flush()) return false;
  isOpen_ = false;
  return CloseFile(file_);
}

bool BufferedFile::Seek(std::int32_t position) {
  bool result = isOpen_;
  const std::int32_t p = position;
  if (p >= BufStart && p <= BufStart + BufCount - 1) {
    CurPos = p;
  } else if (p >= BufStart && p < BufStart + BufSize && p >= KnownSize) {
    // At or beyond the end of the file, but still inside the buffer (up to
    // its last byte): the buffer grows to reach the position.
    CurPos = p;
    if (p - BufStart > BufCount) {
      // The bytes skipped become part of the file: zeros, as the host gives
      // for a gap, not what the buffer held from an earlier file.
      std::memset(buffer_.get() + BufCount, 0, static_cast<std::size_t>(p - BufStart - BufCount));
      BufCount = static_cast<std::uint16_t>(p - BufStart);
    }
  } else {
    if (dirty_ && BufCount > 0 && !Flush()) {
      // The unwritten bytes stay in the buffer, so a later Flush or Close can
      // still write them.
      return false;
    }
    BufStart = p;
    CurPos = p;
    BufCount = 0;
  }
  return result;
}

bool BufferedFile::Read(void* dest, std::uint16_t count, std::uint16_t& got) {
  auto* out = static_cast<std::uint8_t*>(dest);
  got = 0;
  bool ok = isOpen_ && Seek(CurPos);
  std::uint16_t wanted = count;
  while (got < wanted && ok) {
    if (BufCount == 0) ok = Fill();
    if (!ok) break;
    const std::int32_t offset = CurPos - BufStart;
    const std::uint16_t n =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(BufCount - offset, 0, wanted - got));
    std::memcpy(out + got, buffer_.get() + offset, n);
    got = static_cast<std::uint16_t>(got + n);
    ok = Seek(CurPos + n);
    if (CurPos >= KnownSize) wanted = got;  // the end of the file
  }
  return ok;
}

bool BufferedFile::Write(const void* source, std::uint16_t count) {
  const auto* in = static_cast<const std::uint8_t*>(source);
  std::uint16_t done = 0;
  bool ok = isOpen_;
  while (done < count && ok) {
    std::int32_t n = count - done;
    const std::int32_t offset = CurPos - BufStart;
    if (CurPos >= KnownSize) {
      // Appending: the buffer takes what fits of the new bytes.
      if (offset + n > BufCount)
        BufCount = static_cast<std::uint16_t>(std::min(offset + n, BufSize));
    }
    n = std::clamp<std::int32_t>(BufCount - offset, 0, n);
    if (n > 0) {
      std::memcpy(buffer_.get() + offset, in + done, static_cast<std::size_t>(n));
      done = static_cast<std::uint16_t>(done + n);
      dirty_ = true;
    }
    ok = Seek(CurPos + n);
    if (ok && BufCount == 0) {
      // The position left the buffer. A buffer that will be overwritten
      // whole is not read first.
      if (count - done < BufSize) {
        ok = Fill();
      } else {
        BufCount = static_cast<std::uint16_t>(BufSize);
      }
    }
  }
  return ok;
}

bool BufferedFile::Flush() {
  bool ok = SeekFile(file_, BufStart);
  if (ok) ok = WriteBlockRetry(file_, buffer_.get(), BufCount);
  if (BufStart + BufCount > KnownSize) KnownSize = BufStart + BufCount;
  if (ok) dirty_ = false;
  return ok;
}

bool BufferedFile::Fill() {
  // Unwritten bytes must reach the file before the buffer is reloaded;
  // reading over them would lose them while reporting success.
  if (dirty_ && !Flush()) return false;
  if (!SeekFile(file_, BufStart)) return false;
  const std::int32_t size = FileSize();
  if (size < 0) return false;
  if (size > BufStart) {
    std::uint32_t got = 0;
    const bool ok = ReadBlockRetry(file_, buffer_.get(), static_cast<std::uint32_t>(BufSize), got);
    BufCount = static_cast<std::uint16_t>(got);
    return ok;
  }
  BufCount = 0;
  // Another program cut the file below what was known: from here on it is the
  // end, so reads stop and writes append instead of waiting for lost bytes.
  if (size < KnownSize) KnownSize = size;
  return true;
}

std::int32_t BufferedFile::FileSize() { return static_cast<std::int32_t>(FileSizeOf(file_)); }

}  // namespace core
