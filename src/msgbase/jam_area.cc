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

JamArea::~JamArea() {
  DiscardSpillFile();
  ErrorWord ignored = 0;
  CloseFiles(ignored);
}

ErrorWord JamArea::LastIoError(ErrorWord fallback) {
  return core::LastFileError != 0 ? core::LastFileError : fallback;
}

ErrorWord JamArea::ReadAt(core::FileVar& file, std::int64_t position, void* buffer,
                          std::uint32_t count, std::uint32_t& got) {
  got = 0;
  if (!core::SeekFile(file, position)) return LastIoError(dos::kDiskRead);
  if (!core::ReadBlockRetry(file, buffer, count, got)) return LastIoError(dos::kDiskRead);
  return 0;
}

ErrorWord JamArea::WriteAt(core::FileVar& file, std::int64_t position, const void* buffer,
                           std::uint32_t count) {
  if (!core::SeekFile(file, position)) return LastIoError(dos::kDiskWrite);
  if (!core::WriteBlockRetry(file, buffer, count)) return LastIoError(dos::kDiskWrite);
  return 0;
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

void JamArea::AssignPath(std::string_view path) { basePath_ = path.substr(0, 124); }

bool JamArea::AreaExists() { return core::FileExists(FileName(".JHR")); }

ErrorWord JamArea::ReadBlockImage() {
  std::uint32_t got = 0;
  ErrorWord result = ReadAt(headerFile_, 0, block_.data(), kBlockSize, got);
  if (result == 0 && got < kBlockSize) result = dos::kDiskRead;  // not a JAM header file
  return result;
}

ErrorWord JamArea::WriteBlockImage() { return WriteAt(headerFile_, 0, block_.data(), kBlockSize); }

// Opens an existing base file read/write, deny none, with one attempt.
static ErrorWord OpenBaseFile(core::FileVar& file, std::string name, std::uint32_t recordSize) {
  file.name = std::move(name);
  file.recordSize = recordSize;
  platform::FileHandle handle = platform::kNoHandle;
  ErrorWord result = platform::CurrentEnv().Open(file.name, core::ModeReadWriteShared, handle);
  if (result == 0) file.handle = handle;
  return result;
}

ErrorWord JamArea::OpenArea() {
  lockDepth_ = 0;
  ErrorWord result = OpenBaseFile(headerFile_, FileName(".JHR"), 1);
  if (result == 0) result = ReadBlockImage();
  if (result == 0) result = OpenBaseFile(textFile_, FileName(".JDT"), 1);
  if (result == 0) result = OpenBaseFile(indexFile_, FileName(".JDX"), kIndexRecordSize);
  cacheCount_ = 0;
  bufferFill_ = 0;
  return result;
}

void JamArea::CloseFiles(ErrorWord& firstError) {
  for (core::FileVar* file : {&headerFile_, &textFile_, &indexFile_}) {
    if (!file->IsOpen()) continue;
    if (!core::CloseFile(*file) && firstError == 0) firstError = LastIoError(dos::kFileNotOpen);
    file->handle = platform::kNoHandle;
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
    if (core::LockRegionRetry(headerFile_, 0, 1) != 0) return false;
    // Take over the counters other programs changed while we did not hold it.
    if (ReadBlockImage() != 0) {
      core::UnlockRegion(headerFile_, 0, 1);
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
  bool released = core::UnlockRegion(headerFile_, 0, 1) == 0;
  return written && released;
}

}  // namespace msgbase
