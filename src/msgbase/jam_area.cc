// JamArea: its state, the base's files, creating, opening and closing a base,
// and the base's lock.
#include "msgbase/jam_area.h"

#include <algorithm>
#include <vector>

#include "core/byte_fields.h"
#include "core/day_numbers.h"
#include "core/text.h"

namespace msgbase {

using namespace jam;
namespace dos = platform::dos;

std::string_view JamErrorMeaning(ErrorWord code) {
  switch (code) {
    case jam_error::kReadOnly:
      return "the base is open for reading only";
    case jam_error::kNotABase:
      return "the header file (.JHR) is not a JAM header file";
    case jam_error::kBaseFull:
      return "the message would lie beyond 2 GiB of the text or header file";
    case jam_error::kNumbersUsedUp:
      return "the base has no message number left";
    case jam_error::kNoCurrentHeader:
      return "the header read is not that of the current message";
    case jam_error::kStrayFiles:
      return "files of a base without its header file (.JHR) are in the way";
    case jam_error::kOrphansSkipped:
      return "index records of a post cut short pointed past the headers; they were marked "
             "deleted";
    case jam_error::kCutMessagesClosed:
      return "messages whose header or text ran past the end of its file were cut to what the "
             "file holds";
    case jam_error::kHeadersOverlap:
      return "a message header's subfields run over another header; the base needs repair";
    case jam_error::kNoHeader:
      return "the index file (.JDX) points at no message header";
    case jam_error::kUnindexedHeadersIndexed:
      return "messages a writer stopped before indexing them were indexed";
    default:
      return {};
  }
}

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

void JamArea::ForgetWhatWasRead() {
  indexWindow_.Forget();
  headerWindow_.Forget();
  textWindow_.Forget();
}

std::string JamArea::FileName(std::string_view extension) const {
  return basePath_ + std::string(extension);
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

// A reader that only reads opens the files read-only, so that a base the
// user may only read, or one on a read-only mount, still reads.
ErrorWord JamArea::DoOpenArea() {
  lockDepth_ = 0;
  const std::uint8_t mode =
      ReadOnly() ? platform::open_mode::kReadShared : platform::open_mode::kReadWriteShared;
  ErrorWord result = headerFile_.Open(FileName(".JHR"), mode);
  if (result == 0) result = ReadBlockImage();
  if (result == 0 && BlockField(kBlockSignature) != kSignature) {
    result = OwnCode(jam_error::kNotABase);
  }
  if (result == 0) result = textFile_.Open(FileName(".JDT"), mode);
  if (result == 0) result = indexFile_.Open(FileName(".JDX"), mode);
  if (result != 0) {
    ErrorWord ignored = 0;
    CloseFiles(ignored);
  }
  ForgetWhatWasRead();
  knownIndexRecords_ = 0;
  knownTextSize_ = 0;
  heldNumber_ = -1;
  return result;
}

void JamArea::CloseFiles(ErrorWord& firstError) {
  for (core::SharedFile* file : {&headerFile_, &textFile_, &indexFile_}) {
    if (!file->IsOpen()) continue;
    const ErrorWord result = file->Close();
    if (firstError == 0) firstError = result;
  }
}

ErrorWord JamArea::DoCloseArea() {
  ErrorWord result = 0;
  CloseFiles(result);
  lockDepth_ = 0;  // closing the header file gave up the lock
  return result;
}

// The three files that may be empty are made first, the header file last:
// until it exists the base does not. It is written under a name of its own
// and then given its name, so that no reader ever finds a header file cut
// short. A failure takes back every file this call made.
ErrorWord JamArea::DoCreateArea(std::uint16_t, std::uint16_t) {
  if (ReadOnly()) return OwnCode(jam_error::kReadOnly);
  // Never start a base over one that exists: its counters would be reset
  // while its messages stay.
  if (AreaExists()) return dos::kFileExists;
  const std::size_t lastSeparator = basePath_.find_last_of("\\/");
  const std::string directory =
      lastSeparator == std::string::npos ? std::string() : basePath_.substr(0, lastSeparator + 1);
  if (!directory.empty()) core::MakePath(directory);

  std::vector<std::string> made;
  auto undo = [&made](ErrorWord result) {
    for (const std::string& name : made) platform::CurrentEnv().Erase(name);
    return result;
  };
  for (std::string_view extension : {".JLR", ".JDT", ".JDX"}) {
    const std::string name = FileName(extension);
    const std::int64_t size = core::FileSizeByName(name);
    if (size == 0) continue;  // left empty by an earlier attempt: as good as new
    // An index or text without its header file belongs to a base that lost
    // it; starting a new one over it would mix their messages.
    if (size > 0) return undo(OwnCode(jam_error::kStrayFiles));
    made.push_back(name);  // also when the create fails half-way
    if (ErrorWord result = core::WriteFileStart(name, nullptr, 0)) return undo(result);
  }

  std::array<std::uint8_t, kBlockSize> block{};
  core::PutU32(block.data(), kBlockSignature, kSignature);
  core::PutU32(block.data(), kBlockDateCreated,
               core::DateTimeToUnsignedSeconds(core::UnpackDateTime(core::PackedNow())));
  core::PutU32(block.data(), kBlockPasswordCrc, kNoCrc);
  core::PutU32(block.data(), kBlockBaseMsgNum, 1);
  const std::string staged = core::TempFileName(directory);
  if (staged.empty()) return undo(dos::kPathNotFound);
  made.push_back(staged);
  if (ErrorWord result = core::WriteFileStart(staged, block.data(), kBlockSize)) {
    return undo(result);
  }
  if (ErrorWord result = platform::CurrentEnv().Rename(staged, FileName(".JHR"))) {
    return undo(result);
  }
  return 0;
}

bool JamArea::LockArea() {
  if (ReadOnly()) return false;  // the files are open for reading only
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
