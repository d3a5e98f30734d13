#include "core/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace core {

namespace dos = platform::dos;
using platform::DosError;

BufferedFile::BufferedFile(std::int32_t bufferSize)
    : buffer_(new std::uint8_t[static_cast<std::size_t>(bufferSize)]), bufSize_(bufferSize) {}

// A close whose flush failed leaves the file open; the file object lets the
// handle go all the same.
BufferedFile::~BufferedFile() {
  if (IsOpen()) Close();
}

DosError BufferedFile::Open(std::string_view name, std::uint8_t mode) {
  if (IsOpen()) {
    if (const DosError code = Close()) return code;
  }
  if (!FileExists(name)) {
    if (const DosError code = WriteFileStart(name, nullptr, 0)) return code;
  }
  const DosError code = file_.Open(name, mode);
  curPos_ = 0;
  bufStart_ = 0;
  bufCount_ = 0;
  dirty_ = false;
  knownSize_ = code == dos::kOk ? FileSize() : 0;
  return code;
}

DosError BufferedFile::AttachNewFile(SharedFile file) {
  if (IsOpen()) {
    if (const DosError code = Close()) return code;
  }
  file_ = std::move(file);
  curPos_ = 0;
  bufStart_ = 0;
  bufCount_ = 0;
  dirty_ = false;
  knownSize_ = 0;
  return file_.IsOpen() ? dos::kOk : dos::kFileNotOpen;
}

DosError BufferedFile::Close() {
  if (dirty_) {
    if (const DosError code = Flush()) return code;
  }
  return file_.Close();
}

DosError BufferedFile::LinkNameIn(platform::DirHandle dir, std::string_view name) {
  if (dirty_) {
    if (const DosError code = Flush()) return code;
  }
  return file_.LinkNameIn(dir, name);
}

DosError BufferedFile::Seek(std::int32_t position) {
  const DosError result = IsOpen() ? dos::kOk : dos::kFileNotOpen;
  const std::int32_t p = position;
  if (p >= bufStart_ && p <= bufStart_ + bufCount_ - 1) {
    curPos_ = p;
  } else if (p >= bufStart_ && p < bufStart_ + bufSize_ && p >= knownSize_) {
    // At or beyond the end of the file, but still inside the buffer (up to
    // its last byte): the buffer grows to reach the position.
    curPos_ = p;
    if (p - bufStart_ > bufCount_) {
      // The bytes skipped become part of the file: zeros, as the host gives
      // for a gap, not what the buffer held from an earlier file.
      std::memset(buffer_.get() + bufCount_, 0,
                  static_cast<std::size_t>(p - bufStart_ - bufCount_));
      bufCount_ = static_cast<std::uint16_t>(p - bufStart_);
    }
  } else {
    if (dirty_ && bufCount_ > 0) {
      // The unwritten bytes stay in the buffer, so a later Flush or Close can
      // still write them.
      if (const DosError code = Flush()) return code;
    }
    bufStart_ = p;
    curPos_ = p;
    bufCount_ = 0;
  }
  return result;
}

DosError BufferedFile::Read(void* dest, std::uint16_t count, std::uint16_t& got) {
  auto* out = static_cast<std::uint8_t*>(dest);
  got = 0;
  DosError code = IsOpen() ? Seek(curPos_) : dos::kFileNotOpen;
  std::uint16_t wanted = count;
  while (got < wanted && code == dos::kOk) {
    if (bufCount_ == 0) code = Fill();
    if (code != dos::kOk) break;
    const std::int32_t offset = curPos_ - bufStart_;
    const std::uint16_t n =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(bufCount_ - offset, 0, wanted - got));
    std::memcpy(out + got, buffer_.get() + offset, n);
    got = static_cast<std::uint16_t>(got + n);
    code = Seek(curPos_ + n);
    if (curPos_ >= knownSize_) wanted = got;  // the end of the file
  }
  return code;
}

DosError BufferedFile::Write(const void* source, std::uint16_t count) {
  const auto* in = static_cast<const std::uint8_t*>(source);
  std::uint16_t done = 0;
  DosError code = IsOpen() ? dos::kOk : dos::kFileNotOpen;
  while (done < count && code == dos::kOk) {
    std::int32_t n = count - done;
    const std::int32_t offset = curPos_ - bufStart_;
    if (curPos_ >= knownSize_) {
      // Appending: the buffer takes what fits of the new bytes.
      if (offset + n > bufCount_)
        bufCount_ = static_cast<std::uint16_t>(std::min(offset + n, bufSize_));
    }
    n = std::clamp<std::int32_t>(bufCount_ - offset, 0, n);
    if (n > 0) {
      std::memcpy(buffer_.get() + offset, in + done, static_cast<std::size_t>(n));
      done = static_cast<std::uint16_t>(done + n);
      dirty_ = true;
    }
    code = Seek(curPos_ + n);
    if (code == dos::kOk && bufCount_ == 0) {
      // The position left the buffer. A buffer that will be overwritten
      // whole is not read first.
      if (count - done < bufSize_) {
        code = Fill();
      } else {
        bufCount_ = static_cast<std::uint16_t>(bufSize_);
      }
    }
  }
  return code;
}

DosError BufferedFile::Flush() {
  const DosError code = file_.WriteAt(bufStart_, buffer_.get(), bufCount_);
  if (bufStart_ + bufCount_ > knownSize_) knownSize_ = bufStart_ + bufCount_;
  if (code == dos::kOk) dirty_ = false;
  return code;
}

DosError BufferedFile::Fill() {
  // Unwritten bytes must reach the file before the buffer is reloaded;
  // reading over them would lose them while reporting success.
  if (dirty_) {
    if (const DosError code = Flush()) return code;
  }
  std::int64_t size = 0;
  if (const DosError code = file_.Size(size)) return code;
  if (size > bufStart_) {
    std::size_t got = 0;
    const DosError code =
        file_.ReadAt(bufStart_, buffer_.get(), static_cast<std::size_t>(bufSize_), got);
    bufCount_ = static_cast<std::uint16_t>(got);
    return code;
  }
  bufCount_ = 0;
  // Another program cut the file below what was known: from here on it is the
  // end, so reads stop and writes append instead of waiting for lost bytes.
  if (size < knownSize_) knownSize_ = static_cast<std::int32_t>(size);
  return dos::kOk;
}

std::int32_t BufferedFile::FileSize() {
  std::int64_t size = 0;
  return file_.Size(size) == dos::kOk ? static_cast<std::int32_t>(size) : -1;
}

}  // namespace core
