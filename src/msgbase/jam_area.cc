// JamArea: its state, the base's files, creating, opening and closing a base,
// and the base's lock.
#include "msgbase/jam_area.h"

#include <algorithm>

#include "core/byte_fields.h"
#include "core/day_numbers.h"
#include "core/text.h"

namespace msgbase {

using namespace jam;
namespace dos = platform::dos;

std::string_view JamErrorMeaning(ErrorWord) { return {}; }

JamArea::~JamArea() {
  DiscardSpillFile();
  ErrorWord ignored = 0;
  CloseFiles(ignored);
}

ErrorWord JamArea::ReadAt(core::SharedFile& file, std::uint32_t recordSize, std::int64_t position,
                          void* buffer, std::uint32_t count, std::uint32_t& got) {
  std::size_t bytes = 0;
  const ErrorWord result =
      file.ReadAt(position * recordSize, buffer, std::size_t{count} * recordSize, bytes);
  got = static_cast<std::uint32_t>(bytes / recordSize);
  return result;
}

ErrorWord JamArea::WriteAt(core::SharedFile& file, std::uint32_t recordSize, std::int64_t position,
                           const void* buffer, std::uint32_t count) {
  return file.WriteAt(position * recordSize, buffer, std::size_t{count} * recordSize);
}

std::int64_t JamArea::RecordCount(core::SharedFile& file, std::uint32_t recordSize) {
  std::int64_t size = 0;
  return file.Size(size) == 0 ? size / recordSize : -1;
}

std::string JamArea::FileName(std::string_view extension) const {
  return basePath_ + std::string(extension);
}

std::uint32_t JamArea::HeaderField(std::size_t offset) const {
  return core::GetU32(header_.data(), offset);
}

void JamArea::PutHeaderField(std::size_t offset, std::uint32_t value) {
  core::PutU32(header_.data(), offset, value);
}

std::uint32_t JamArea::BlockField(std::size_t offset) const {
  return core::GetU32(block_.data(), offset);
}

void JamArea::PutBlockField(std::size_t offset, std::uint32_t value) {
  core::PutU32(block_.data(), offset, value);
}

void JamArea::AssignPath(std::string_view path) { basePath_ = path.substr(0, kMaxPath); }

bool JamArea::AreaExists() { return core::FileExists(FileName(".JHR")); }

ErrorWord JamArea::ReadBlockImage() {
  std::uint32_t got = 0;
  ErrorWord result = ReadAt(headerFile_, 1, 0, block_.data(), kBlockSize, got);
  if (result == 0 && got < kBlockSize) result = dos::kDiskRead;  // not a JAM header file
  return result;
}

ErrorWord JamArea::WriteBlockImage() {
  return WriteAt(headerFile_, 1, 0, block_.data(), kBlockSize);
}

ErrorWord JamArea::OpenArea() {
  lockDepth_ = 0;
  constexpr std::uint8_t kMode = platform::open_mode::kReadWriteShared;
  ErrorWord result = headerFile_.Open(FileName(".JHR"), kMode);
  if (result == 0) result = ReadBlockImage();
  if (result == 0) result = textFile_.Open(FileName(".JDT"), kMode);
  if (result == 0) result = indexFile_.Open(FileName(".JDX"), kMode);
  cacheCount_ = 0;
  bufferFill_ = 0;
  return result;
}

void JamArea::CloseFiles(ErrorWord& firstError) {
  for (core::SharedFile* file : {&headerFile_, &textFile_, &indexFile_}) {
    if (!file->IsOpen()) continue;
    const ErrorWord result = file->Close();
    if (firstError == 0) firstError = result;
  }
}

ErrorWord JamArea::CloseArea() {
  ErrorWord result = 0;
  CloseFiles(result);
  lockDepth_ = 0;  // closing the header file gave up the lock
  return result;
}

ErrorWord JamArea::CreateArea(std::uint16_t, std::uint16_t) {
  // Never start a base over one that exists: its counters would be reset
  // while its messages stay.
  if (AreaExists()) return dos::kFileExists;
  std::size_t lastSeparator = basePath_.find_last_of("\\/");
  if (lastSeparator != std::string::npos) core::MakePath(basePath_.substr(0, lastSeparator + 1));

  std::array<std::uint8_t, kBlockSize> block{};
  core::PutU32(block.data(), kBlockSignature, kSignature);
  core::PutU32(block.data(), kBlockDateCreated,
               core::DateTimeToUnsignedSeconds(core::UnpackDateTime(core::PackedNow())));
  core::PutU32(block.data(), kBlockPasswordCrc, kNoCrc);
  core::PutU32(block.data(), kBlockBaseMsgNum, 1);

  // The header file comes last: until it exists the base does not, so a
  // create that failed half-way can simply be repeated.
  for (std::string_view extension : {".JLR", ".JDT", ".JDX"}) {
    ErrorWord result = core::WriteFileStart(FileName(extension), nullptr, 0);
    if (result != 0) return result;
  }
  return core::WriteFileStart(FileName(".JHR"), block.data(), kBlockSize);
}

bool JamArea::LockArea() {
  if (lockDepth_ == 0) {
    if (headerFile_.Lock(0, 1) != 0) return false;
    // Take over the counters other programs changed while we did not hold it.
    if (ReadBlockImage() != 0) {
      headerFile_.Unlock(0, 1);
      return false;
    }
  }
  ++lockDepth_;
  return true;
}

bool JamArea::UnlockArea() {
  // Without the lock the header block must not be written: it would put back
  // counters that other programs have changed since.
  if (lockDepth_ == 0) return false;
  if (--lockDepth_ > 0) return true;
  bool written = WriteBlockImage() == 0;
  bool released = headerFile_.Unlock(0, 1) == 0;
  return written && released;
}

}  // namespace msgbase
