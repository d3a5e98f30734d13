// The Squish store's state and its files: the base path, opening, creating
// and closing a base, the lock, the base header, frame headers and the index.
#include "msgbase/squish_area.h"

#include <algorithm>

#include "core/byte_fields.h"
#include "core/text.h"
#include "msgbase/squish_layout.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/env.h"

namespace msgbase {

using namespace squish;
namespace dos = platform::dos;

SquishFrameHeader SquishFrameHeader::FromBytes(const std::uint8_t* bytes) {
  SquishFrameHeader hdr;
  hdr.id = core::GetU32(bytes, kFrameHdrId);
  hdr.nextFrame = core::GetU32(bytes, kFrameHdrNext);
  hdr.prevFrame = core::GetU32(bytes, kFrameHdrPrev);
  hdr.frameLength = core::GetU32(bytes, kFrameHdrLength);
  hdr.msgLength = core::GetU32(bytes, kFrameHdrMsgLength);
  hdr.clen = core::GetU32(bytes, kFrameHdrClen);
  hdr.frameType = core::GetU16(bytes, kFrameHdrType);
  hdr.reserved = core::GetU16(bytes, kFrameHdrReserved);
  return hdr;
}

void SquishFrameHeader::ToBytes(std::uint8_t* bytes) const {
  core::PutU32(bytes, kFrameHdrId, id);
  core::PutU32(bytes, kFrameHdrNext, nextFrame);
  core::PutU32(bytes, kFrameHdrPrev, prevFrame);
  core::PutU32(bytes, kFrameHdrLength, frameLength);
  core::PutU32(bytes, kFrameHdrMsgLength, msgLength);
  core::PutU32(bytes, kFrameHdrClen, clen);
  core::PutU16(bytes, kFrameHdrType, frameType);
  core::PutU16(bytes, kFrameHdrReserved, reserved);
}

std::string_view SquishErrorMeaning(ErrorWord code) {
  switch (code) {
    case squish_error::kNotLocked:
      return "the base's lock was not obtained";
    case squish_error::kIndexOpen:
      return "the index file (.SQI) could not be opened";
    case squish_error::kAreaOpen:
      return "the base is open";
    case squish_error::kIndexPosition:
      return "the index file could not be positioned or cut";
    case squish_error::kHeaderSize:
      return "the base header or frame header size is out of range";
    case squish_error::kIndexFull:
      return "the base holds as many messages as its data file's offsets reach";
    case squish_error::kReadOnly:
      return "the base was opened for reading only";
    case squish_error::kIdentifierRange:
      return "the base's next message number is out of range; renumber the base";
    case squish_error::kEndFrameInsideData:
      return "the base header's end of data lay inside the data; the message was added at the "
             "end of the data file";
    case squish_error::kNoCurrentMessage:
      return "no current message whose header was read";
    case squish_error::kDataFileFull:
      return "the data file cannot grow beyond 4 GiB";
    case squish_error::kDataFileCutShort:
      return "the data file ended inside a frame; the message was added behind all the data "
             "that frame claims";
    case squish_error::kClaimFarBeyondEnd:
      return "a frame's length reaches far beyond the end of the data file; repair the base "
             "(for example with the tosser's base tools)";
    case squish_error::kFrameLinkDamaged:
      return "a frame the change must link to is not a frame, or lies inside a message; repair "
             "the base (for example with the tosser's base tools)";
    case squish_error::kIndexBehindCount:
      return "the base header counted messages the index did not hold; the index was mended";
    case squish_error::kPurgePutOff:
      return "another program's message is still being written; purging the oldest messages "
             "was left to a later save";
    case squish_error::kWriterInProgress:
      return "another program's message is still being written; nothing was deleted";
    case squish_error::kTextTooLong:
      return "the message's text is longer than 16 MiB; only its first 16 MiB were read";
    default:
      return {};
  }
}

SquishArea::SquishArea() : text_(std::size_t{kTextCapacity} + kControlCapacity + 1, 0) {}

SquishArea::~SquishArea() {
  CloseDataFile();
  CloseIndexFile();
}

// Kept in upper case as DOS spells its paths (a host path keeps its
// spelling), at most 80 characters. A relative name stays relative: it names
// the same files, as the programs never change their current directory. An
// extension given with the base name is cut off, so "C:\MAIL\NET.SQD" names
// the base C:\MAIL\NET; only the last name is cut, so a directory such as
// C:\MAX.300 keeps its full stop.
void SquishArea::AssignPath(std::string_view path) {
  std::string expanded =
      (!path.empty() && path.front() == '/') ? std::string(path) : core::UpperCase(path);
  if (expanded.size() > kBasePathLength) expanded.resize(kBasePathLength);
  const auto lastSeparator =
      std::find_if(expanded.rbegin(), expanded.rend(), platform::IsDosSeparator).base();
  const auto stop = std::find(lastSeparator, expanded.end(), '.');
  expanded.erase(stop, expanded.end());
  basePath_ = expanded;
}

std::string SquishArea::FileName(std::string_view extension) const {
  return basePath_ + std::string(extension);
}

ErrorWord SquishArea::DoOpenArea() {
  if (OpenIndexFile() != 0) return OwnCode(squish_error::kIndexOpen);
  const ErrorWord result = OpenDataFile();
  LoadIndex();
  return result;
}

ErrorWord SquishArea::DoCloseArea() {
  CloseDataFile();
  CloseIndexFile();
  return 0;
}

// The data file comes last: until it exists the base does not. A file this
// call made is removed again when a later one fails, so a failed create
// leaves nothing behind and can be repeated; an existing base is never
// started over (its messages would be lost behind a new base header).
ErrorWord SquishArea::DoCreateArea(std::uint16_t maxMsgs, std::uint16_t keepDays) {
  if (!Writable()) return OwnCode(squish_error::kReadOnly);
  if (dataOpen_) return OwnCode(squish_error::kAreaOpen);
  if (AreaExists()) return dos::kFileExists;
  const auto lastSeparator =
      std::find_if(basePath_.rbegin(), basePath_.rend(), platform::IsDosSeparator);
  if (lastSeparator != basePath_.rend()) {
    // The directory up to the last separator; a root ("\BASE") has none to make.
    const std::size_t dirLength = static_cast<std::size_t>(basePath_.rend() - lastSeparator) - 1;
    if (dirLength > 0) core::MakePath(std::string_view(basePath_).substr(0, dirLength));
  }

  std::array<std::uint8_t, kDefaultBaseHeaderSize> header{};
  core::PutU16(header.data(), kBaseLen, kDefaultBaseHeaderSize);
  core::PutU16(header.data(), kBaseSzSqhdr, frameHeaderSize_);
  core::PutU32(header.data(), kBaseUid, 1);
  core::PutU32(header.data(), kBaseNumMsg, 0);
  core::StrToAsciiz(basePath_, kBaseNameSize, header.data() + kBaseName);
  core::PutU32(header.data(), kBaseMaxMsg, maxMsgs);
  core::PutU16(header.data(), kBaseKeepDays, keepDays);
  core::PutU32(header.data(), kBaseEndFrame, kDefaultBaseHeaderSize);

  std::vector<std::string> made;
  auto undo = [&made](ErrorWord result) {
    for (const std::string& name : made) platform::CurrentEnv().Erase(name);
    return result;
  };
  for (std::string_view extension : {".SQI", ".SQL"}) {
    const std::string name = FileName(extension);
    const bool existed = core::FileExists(name);
    if (ErrorWord result = core::WriteFileStart(name, nullptr, 0)) return undo(result);
    if (!existed) made.push_back(name);
  }
  made.push_back(FileName(".SQD"));
  if (ErrorWord result = core::WriteFileStart(made.back(), header.data(), header.size())) {
    return undo(result);
  }
  return 0;
}

bool SquishArea::AreaExists() { return core::FileExists(FileName(".SQD")); }

// Taking the lock takes over what other programs changed meanwhile: the base
// header, the index and (rebuilt on demand) the free chain. A base whose
// header or index cannot be read again is not worked on under stale copies:
// the lock is given back.
bool SquishArea::LockArea() {
  if (!Writable()) return false;
  ForgetDataRead();
  const ErrorWord lockResult = dataFile_.Lock(0, 1);
  locked_ = lockResult == 0;
  if (!locked_) lastError_ = lockResult;
  const bool headerRead = ReadBaseHeader() == 0;
  const bool indexRead = LoadIndex();
  cacheValid_ = false;
  if (locked_ && !(headerRead && indexRead)) {
    dataFile_.Unlock(0, 1);
    locked_ = false;
  }
  return locked_;
}

SquishArea::LockScope::LockScope(SquishArea& area) : area_(area) {
  if (!area_.locked_) took_ = area_.LockArea();
}

SquishArea::LockScope::~LockScope() { Release(); }

ErrorWord SquishArea::LockScope::Release() {
  if (!took_) return 0;
  took_ = false;
  return area_.WriteBackAndUnlock();
}

bool SquishArea::UnlockArea() {
  WriteBackAndUnlock();
  return true;
}

// Writes the base header and the index back, then releases the lock; the
// first failure of the writes is the result.
ErrorWord SquishArea::WriteBackAndUnlock() {
  if (!locked_) return 0;
  ErrorWord result = WriteBaseHeader() ? 0 : lastError_;
  if (!SaveIndex() && result == 0) result = lastError_;
  dataFile_.Unlock(0, 1);
  locked_ = false;
  return result;
}

ErrorWord SquishArea::OpenDataFile() {
  if (dataOpen_) return 0;
  if (ErrorWord result = dataFile_.Open(FileName(".SQD"), OpenMode())) {
    return result;
  }
  dataOpen_ = true;

  std::uint8_t lenBytes[2];
  if (!ReadData(0, lenBytes, sizeof lenBytes)) return lastError_;
  std::uint16_t len = core::GetU16(lenBytes, 0);
  if (len == 0) len = baseHeaderSize_;
  if (len > kMaxBaseHeaderSize || len < kBaseFieldsEnd) return OwnCode(squish_error::kHeaderSize);
  baseHeaderSize_ = len;
  return ReadBaseHeader();
}

ErrorWord SquishArea::OpenIndexFile() {
  if (indexOpen_) return 0;
  if (ErrorWord result = indexFile_.Open(FileName(".SQI"), OpenMode())) {
    return result;
  }
  indexOpen_ = true;
  return 0;
}

std::uint8_t SquishArea::OpenMode() const {
  return Access() == AreaAccess::kReadOnly ? platform::open_mode::kReadShared
                                           : platform::open_mode::kReadWriteShared;
}

bool SquishArea::Writable() {
  if (Access() != AreaAccess::kReadOnly) return true;
  lastError_ = OwnCode(squish_error::kReadOnly);
  return false;
}

ErrorWord SquishArea::CloseDataFile() {
  if (!dataOpen_) return 0;
  dataOpen_ = false;
  locked_ = false;  // closing the file gives up its lock
  ForgetDataRead();
  return dataFile_.Close();
}

ErrorWord SquishArea::CloseIndexFile() {
  if (!indexOpen_) return 0;
  indexOpen_ = false;
  return indexFile_.Close();
}

// A frame header smaller than the 28 bytes the store reads would overlap the
// message header, and one far larger than any Squish program writes means the
// base header holds something else (text written over it); such a base is
// refused rather than read or overwritten.
ErrorWord SquishArea::ReadBaseHeader() {
  std::array<std::uint8_t, kMaxBaseHeaderSize> image = baseHeader_;
  if (!ReadData(0, image.data(), baseHeaderSize_)) return lastError_;
  std::uint16_t szSqhdr = core::GetU16(image.data(), kBaseSzSqhdr);
  if (szSqhdr == 0) {
    szSqhdr = frameHeaderSize_;
    core::PutU16(image.data(), kBaseSzSqhdr, szSqhdr);
  }
  if (szSqhdr < SquishFrameHeader::kSize || szSqhdr > kMaxFrameHeaderSize) {
    return lastError_ = OwnCode(squish_error::kHeaderSize);
  }
  frameHeaderSize_ = szSqhdr;
  baseHeader_ = image;
  return 0;
}

bool SquishArea::WriteBaseHeader() { return WriteData(0, baseHeader_.data(), baseHeaderSize_); }

std::int32_t SquishArea::FirstFrameOffset() {
  return static_cast<std::int32_t>(BaseField(kBaseBeginFrame));
}

std::int32_t SquishArea::HighWaterMark() {
  return static_cast<std::int32_t>(BaseField(kBaseHighWater));
}

std::uint32_t SquishArea::BaseField(std::size_t offset) const {
  return core::GetU32(baseHeader_.data(), offset);
}

void SquishArea::PutBaseField(std::size_t offset, std::uint32_t value) {
  core::PutU32(baseHeader_.data(), offset, value);
}

// Reads exactly `count` bytes of the data file; a file that ends before them
// is a read error (100) and the buffer is not to be trusted.
bool SquishArea::ReadData(std::uint64_t position, void* buffer, std::uint32_t count) {
  std::size_t got = 0;
  if (!ReadDataUpTo(position, buffer, count, got)) return false;
  if (got < count) {
    lastError_ = dos::kDiskRead;
    return false;
  }
  return true;
}

// Through the window over the data file: frame header, message header,
// control information and text of neighbouring messages come from one read.
bool SquishArea::ReadDataUpTo(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::size_t& got) {
  if (ErrorWord result =
          dataWindow_.ReadAt(dataFile_, static_cast<std::int64_t>(position), buffer, count, got)) {
    lastError_ = result;
    return false;
  }
  return true;
}

bool SquishArea::WriteData(std::uint64_t position, const void* buffer, std::uint32_t count) {
  ForgetDataRead();
  if (ErrorWord result = dataFile_.WriteAt(static_cast<std::int64_t>(position), buffer, count)) {
    lastError_ = result;
    return false;
  }
  return true;
}

bool SquishArea::ReadFrameHeader(std::uint32_t ofs) {
  return ReadFrameHeaderInto(frameHeader_, ofs);
}

bool SquishArea::ReadFrameHeaderInto(SquishFrameHeader& hdr, std::uint32_t ofs) {
  std::uint8_t bytes[SquishFrameHeader::kSize];
  if (!ReadData(ofs, bytes, sizeof bytes)) return false;
  hdr = SquishFrameHeader::FromBytes(bytes);
  return true;
}

bool SquishArea::WriteFrameHeader(std::uint32_t ofs) {
  return WriteFrameHeaderFrom(frameHeader_, ofs);
}

bool SquishArea::WriteFrameHeaderFrom(const SquishFrameHeader& hdr, std::uint32_t ofs) {
  std::uint8_t bytes[SquishFrameHeader::kSize];
  hdr.ToBytes(bytes);
  return WriteData(ofs, bytes, sizeof bytes);
}

std::int32_t SquishArea::NextFrameOffset() {
  return static_cast<std::int32_t>(frameHeader_.nextFrame);
}

bool SquishArea::ReadMessageHeader(std::uint32_t ofs) {
  std::array<std::uint8_t, kMessageHeaderSize> image;
  if (!ReadData(std::uint64_t{ofs} + frameHeaderSize_, image.data(), image.size())) return false;
  messageHeader_ = image;
  return true;
}

bool SquishArea::WriteMessageHeader(std::uint32_t ofs) {
  return WriteData(std::uint64_t{ofs} + frameHeaderSize_, messageHeader_.data(),
                   messageHeader_.size());
}

// The control area (frame header's clen bytes: the control lines and a zero
// byte), then the text.
bool SquishArea::WriteMessageText(std::uint32_t ofs) {
  const std::uint64_t at = std::uint64_t{ofs} + frameHeaderSize_ + kMessageHeaderSize;
  if (frameHeader_.clen > 0) {
    std::string area = control_;
    area.resize(frameHeader_.clen, '\0');
    if (!WriteData(at, area.data(), frameHeader_.clen)) return false;
  }
  return textLength_ == 0 || WriteData(at + frameHeader_.clen, text_.data(), textLength_);
}

void SquishArea::ClearText() { textLength_ = 0; }

// The whole index in one read of as much as the file holds.
bool SquishArea::ReadIndexFile(std::vector<SquishIndexRecord>& records) {
  if (!indexFile_.IsOpen()) {
    lastError_ = OwnCode(squish_error::kIndexPosition);
    return false;
  }
  std::int64_t size = 0;
  if (ErrorWord result = indexFile_.Size(size)) {
    lastError_ = result;
    return false;
  }
  if (static_cast<std::uint64_t>(size) / SquishIndexRecord::kSize > kMaxIndexRecords) {
    lastError_ = OwnCode(squish_error::kIndexFull);
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  if (ErrorWord result = indexFile_.ReadAt(0, bytes.data(), bytes.size(), got)) {
    lastError_ = result;
    return false;
  }
  const std::size_t count = got / SquishIndexRecord::kSize;
  records.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = bytes.data() + i * SquishIndexRecord::kSize;
    records[i] = {core::GetU32(record, 0), core::GetU32(record, 4), core::GetU32(record, 8)};
  }
  return true;
}

// A failed read keeps the index as it was, so that nothing half-read is ever
// written back. The frames the new index points at are read afresh: another
// program may have put a message into a frame the window still holds as it
// was.
bool SquishArea::LoadIndex() {
  std::vector<SquishIndexRecord> loaded;
  if (!ReadIndexFile(loaded)) return false;
  indexOnDisk_ = loaded;
  index_ = std::move(loaded);
  indexCut_ = false;
  ForgetDataRead();
  return true;
}

// Writes back the records of 1 to num_msg that this object changed, in runs
// at their own offsets; every other record, above all one another program
// may still be writing, stays as the file holds it. The file is cut only
// behind the records a deletion moved down.
bool SquishArea::SaveIndex() {
  const std::size_t count = std::min<std::size_t>(BaseField(kBaseNumMsg), index_.size());
  if (!indexFile_.IsOpen()) {
    lastError_ = OwnCode(squish_error::kIndexPosition);
    return false;
  }
  const auto unchanged = [this](std::size_t i) {
    return i < indexOnDisk_.size() && index_[i] == indexOnDisk_[i];
  };
  std::vector<std::uint8_t> bytes;
  for (std::size_t first = 0; first < count;) {
    if (unchanged(first)) {
      ++first;
      continue;
    }
    std::size_t end = first + 1;
    while (end < count && !unchanged(end)) ++end;
    bytes.assign((end - first) * SquishIndexRecord::kSize, 0);
    for (std::size_t i = first; i < end; ++i) {
      std::uint8_t* record = bytes.data() + (i - first) * SquishIndexRecord::kSize;
      core::PutU32(record, 0, index_[i].ofs);
      core::PutU32(record, 4, index_[i].umsgid);
      core::PutU32(record, 8, index_[i].hash);
    }
    const auto at = static_cast<std::int64_t>(first * SquishIndexRecord::kSize);
    if (ErrorWord result = indexFile_.WriteAt(at, bytes.data(), bytes.size())) {
      lastError_ = result;
      return false;
    }
    first = end;
  }
  if (indexCut_ && indexOnDisk_.size() > count &&
      indexFile_.Truncate(static_cast<std::int64_t>(count * SquishIndexRecord::kSize)) != 0) {
    lastError_ = OwnCode(squish_error::kIndexPosition);
    return false;
  }
  indexOnDisk_.assign(index_.begin(), index_.begin() + static_cast<std::ptrdiff_t>(count));
  indexCut_ = false;
  return true;
}

std::uint32_t SquishArea::IndexedCount() const {
  return static_cast<std::uint32_t>(std::min<std::size_t>(BaseField(kBaseNumMsg), index_.size()));
}

bool SquishArea::IsFrameRecord(const SquishIndexRecord& record) const {
  return record.ofs >= baseHeaderSize_;
}

bool SquishArea::IsMessagePosition(std::uint32_t position) const {
  return position >= 1 && position <= IndexedCount() && IsFrameRecord(index_[position - 1]);
}

std::uint32_t SquishArea::MessagePositionFrom(std::uint32_t position) const {
  const std::uint32_t count = IndexedCount();
  position = std::max<std::uint32_t>(position, 1);
  while (position <= count && !IsFrameRecord(index_[position - 1])) ++position;
  return std::min(position, count + 1);
}

bool SquishArea::HasRecordInProgress(std::uint32_t from) const {
  const std::uint32_t count = IndexedCount();
  for (std::uint32_t i = from; i < count; ++i) {
    if (!IsFrameRecord(index_[i])) return true;
  }
  return false;
}

std::int32_t SquishArea::CurrentFrameOffset() {
  if (!IsMessagePosition(indexPosition_)) return -1;
  return static_cast<std::int32_t>(index_[indexPosition_ - 1].ofs);
}

std::int32_t SquishArea::CurrentNameHash() {
  if (!IsMessagePosition(indexPosition_)) return 0;
  return static_cast<std::int32_t>(index_[indexPosition_ - 1].hash);
}

std::int32_t SquishArea::HighestIdentifier() {
  std::uint32_t highest = 0;
  for (std::uint32_t i = 0; i < IndexedCount(); ++i) {
    if (IsFrameRecord(index_[i])) highest = std::max(highest, index_[i].umsgid);
  }
  return static_cast<std::int32_t>(highest);
}

}  // namespace msgbase
