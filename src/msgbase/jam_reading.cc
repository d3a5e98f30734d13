// Reading a JAM base: moving through the messages by number, turning a
// header's subfields back into header values and control lines, the text
// line by line, the addressed search, rewriting and deleting a message, and
// the last-read records. The base may be damaged or written by any program:
// every length and offset taken from its files is held to what the files and
// buffers really hold, and a failure is recorded as the last error.
#include <algorithm>
#include <limits>

#include "core/address.h"
#include "core/byte_fields.h"
#include "core/crc32.h"
#include "core/day_numbers.h"
#include "core/text.h"
#include "msgbase/jam_area.h"
#include "msgbase/wrapped_line.h"

namespace msgbase {

using namespace jam;
namespace dos = platform::dos;

namespace {

// A length or offset that points past the end of its file.
constexpr ErrorWord kPastEnd = dos::kDiskRead;

constexpr std::size_t kIndexCacheRecords = 500;

std::int32_t ClampToLong(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool JamArea::HasAttribute(std::uint32_t bit) const {
  return (HeaderField(kMsgAttribute) & bit) != 0;
}

std::string JamArea::MsgIdText() { return msgIdText_; }
std::string JamArea::FromName() { return fromName_; }
std::string JamArea::ToName() { return toName_; }
std::string JamArea::Subject() { return subject_; }
std::uint16_t JamArea::Cost() { return static_cast<std::uint16_t>(HeaderField(kMsgCost)); }
std::string JamArea::DateText() { return dateText_; }
std::string JamArea::TimeText() { return timeText_; }
std::int32_t JamArea::ReplyTo() { return static_cast<std::int32_t>(HeaderField(kMsgReplyTo)); }
std::int32_t JamArea::FirstReply() { return static_cast<std::int32_t>(HeaderField(kMsgReply1st)); }
std::int32_t JamArea::NextSiblingReply() {
  return static_cast<std::int32_t>(HeaderField(kMsgReplyNext));
}
std::int32_t JamArea::MsgNumber() { return static_cast<std::int32_t>(HeaderField(kMsgNumber)); }
void JamArea::OrigAddr(FidoAddress& addr) { addr = origAddr_; }
void JamArea::DestAddr(FidoAddress& addr) { addr = destAddr_; }

bool JamArea::HasLocal() { return HasAttribute(attribute::kLocal); }
bool JamArea::HasHold() { return HasAttribute(attribute::kHold); }
bool JamArea::HasCrash() { return HasAttribute(attribute::kCrash); }
bool JamArea::HasDirect() { return HasAttribute(attribute::kDirect); }
bool JamArea::HasKillSent() { return HasAttribute(attribute::kKillSent); }
bool JamArea::HasSent() { return HasAttribute(attribute::kSent); }
bool JamArea::HasFileAttach() { return HasAttribute(attribute::kFileAttach); }
bool JamArea::HasReceiptRequest() { return HasAttribute(attribute::kReceiptReq); }
bool JamArea::HasAuditRequest() { return HasAttribute(attribute::kConfirmReq); }
bool JamArea::HasIsReceipt() { return false; }
bool JamArea::HasFileRequest() { return HasAttribute(attribute::kFileRequest); }
bool JamArea::HasReceived() { return HasAttribute(attribute::kRead); }
bool JamArea::HasPrivate() { return HasAttribute(attribute::kPrivate); }
bool JamArea::IsRemoved() { return HasAttribute(attribute::kDeleted); }
bool JamArea::HasEcho() { return true; }

std::int32_t JamArea::Bookmark() { return MsgNumber(); }
void JamArea::GoToBookmark(std::int32_t b) { current_ = b; }
std::int32_t JamArea::MessageCount() {
  return static_cast<std::int32_t>(BlockField(kBlockActiveMsgs));
}
std::int32_t JamArea::HighestActive() { return MessageCount(); }
std::int32_t JamArea::TextPosition() { return textPos_; }
void JamArea::SetTextPosition(std::int32_t p) { textPos_ = p; }

std::int64_t JamArea::BaseNumber() const { return BlockField(kBlockBaseMsgNum); }

std::int64_t JamArea::Highest() {
  std::int64_t records = RecordCount(indexFile_, kIndexRecordSize);
  return std::max<std::int64_t>(records, 0) + BaseNumber() - 1;
}

std::int32_t JamArea::HighestNumber() { return ClampToLong(Highest()); }

bool JamArea::FindOk() { return current_ >= BaseNumber() && current_ <= Highest(); }
bool JamArea::FindAddressedOk() { return FindOk(); }

// Index records are read 500 at a time, from 30 before the wanted one, so
// that moving to nearby numbers in either direction needs no file access.
ErrorWord JamArea::LocateIndex(std::int64_t number, IndexRecord& record) {
  record = {};
  std::int64_t k = number - BaseNumber();
  if (k < 0) return 0;
  if (k < cacheStart_ || k >= cacheStart_ + cacheCount_) {
    cacheStart_ = std::max<std::int64_t>(k - 30, 0);
    cacheCount_ = 0;
    std::uint32_t got = 0;
    ErrorWord result = ReadAt(indexFile_, kIndexRecordSize, cacheStart_, indexCache_.data(),
                              kIndexCacheRecords, got);
    if (result != 0) return result;
    cacheCount_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(got, kIndexCacheRecords));
    if (k >= cacheStart_ + cacheCount_) return 0;  // past the end of the index file
  }
  auto at = static_cast<std::size_t>(k - cacheStart_) * kIndexRecordSize;
  record.present = true;
  record.userCrc = core::GetU32(indexCache_.data(), at);
  record.hdrOffset = core::GetU32(indexCache_.data(), at + 4);
  return 0;
}

void JamArea::FindFrom(std::int32_t n) {
  current_ = std::max<std::int64_t>(std::int64_t{n} - 1, BaseNumber() - 1);
  FindNext();
}

void JamArea::FindNext() {
  std::int64_t highest = Highest();
  if (current_ <= highest) ++current_;
  IndexRecord record;
  ErrorWord result = LocateIndex(current_, record);
  if (result != 0) lastError_ = result;
  while (current_ <= highest && record.LooksDeleted()) {
    ++current_;
    result = LocateIndex(current_, record);
    if (result != 0) lastError_ = result;
  }
}

void JamArea::FindPrevious() {
  std::int64_t base = BaseNumber();
  if (current_ >= base) --current_;
  IndexRecord record;
  ErrorWord result = LocateIndex(current_, record);
  if (result != 0) lastError_ = result;
  while (current_ >= base && record.LooksDeleted()) {
    --current_;
    result = LocateIndex(current_, record);
    if (result != 0) lastError_ = result;
  }
}

// Reads the fixed header and subfields at `hdrOffset` into the header
// buffer; what lies beyond the end of the header file reads as zeros.
ErrorWord JamArea::ReadHeaderAt(std::uint32_t hdrOffset) {
  std::uint32_t got = 0;
  ErrorWord result = ReadAt(headerFile_, 1, hdrOffset, header_.data(), header_.size(), got);
  if (result != 0) got = 0;
  std::fill(header_.begin() + got, header_.end(), 0);
  subfieldsHeld_ = got > kFixedSize ? static_cast<std::uint16_t>(got - kFixedSize) : 0;
  if (result == 0 && got < kFixedSize) result = kPastEnd;
  return result;
}

std::vector<JamArea::Subfield> JamArea::Subfields() const {
  std::vector<Subfield> subfields;
  std::uint64_t end = std::min<std::uint64_t>(HeaderField(kMsgSubfieldLen), subfieldsHeld_);
  std::uint64_t p = 0;
  while (p + kSubfieldHead <= end) {
    const std::uint8_t* at = header_.data() + kFixedSize + p;
    std::uint64_t datLen = core::GetU32(at, 4);
    std::uint64_t held = std::min(datLen, end - p - kSubfieldHead);
    subfields.push_back(
        {core::GetU16(at, 0),
         std::string_view(reinterpret_cast<const char*>(at) + kSubfieldHead, held)});
    p += kSubfieldHead + datLen;
  }
  return subfields;
}

// Control lines are kept as text, each ended by a carriage return, in the
// 2001 characters of the buffer. A line that does not fit with its carriage
// return is dropped whole, so that no cut control line runs into the next
// line or the text.
void JamArea::AddControlLine(std::string_view prefix, std::string_view value) {
  if (controlFill_ + prefix.size() + value.size() + 1 > controlLines_.size()) return;
  char* at = controlLines_.data() + controlFill_;
  at = std::copy(prefix.begin(), prefix.end(), at);
  at = std::copy(value.begin(), value.end(), at);
  *at = '\r';
  controlFill_ = static_cast<std::uint16_t>(controlFill_ + prefix.size() + value.size() + 1);
}

void JamArea::ReadHeader() {
  lastError_ = 0;
  msgIdText_.clear();
  fromName_.clear();
  toName_.clear();
  subject_.clear();
  // A message without address subfields has no addresses, not those of the
  // message read before it.
  origAddr_ = {};
  destAddr_ = {};
  LineOpen = false;
  controlFill_ = 0;
  textOffset_ = 0;
  textEnd_ = -1;
  if (!FindOk()) return;

  IndexRecord record;
  ErrorWord result = LocateIndex(current_, record);
  if (result == 0 && !record.present) result = kPastEnd;
  if (result == 0) result = ReadHeaderAt(record.hdrOffset);
  if (result != 0) {
    lastError_ = result;
    return;
  }

  core::DateTimeFields written = core::UnsignedSecondsToDateTime(HeaderField(kMsgDateWritten));
  dateText_ = core::FormatDateTime("MM-DD-YY", written);
  timeText_ = core::FormatDateTime("HH:II", written);

  for (const Subfield& field : Subfields()) {
    auto value = [&field](std::size_t limit) { return std::string(field.data.substr(0, limit)); };
    switch (field.loId) {
      case subfield::kOAddress:
        origAddr_ = {};
        core::ParseAddress(value(128), FidoAddress{}, origAddr_);
        break;
      case subfield::kDAddress:
        destAddr_ = {};
        core::ParseAddress(value(128), FidoAddress{}, destAddr_);
        break;
      case subfield::kSenderName:
        fromName_ = value(65);
        break;
      case subfield::kReceiverName:
        toName_ = value(65);
        break;
      case subfield::kMsgId:
        AddControlLine("\x01MSGID: ", value(240));
        msgIdText_ = value(240);
        break;
      case subfield::kReplyId:
        AddControlLine("\x01REPLY: ", value(240));
        break;
      case subfield::kSubject:
        subject_ = value(100);
        break;
      case subfield::kPid:
        AddControlLine("\x01PID: ", value(240));
        break;
      case subfield::kTrace:
        AddControlLine("\x01Via ", value(240));
        break;
      case subfield::kEnclosedFile:
        if (HasFileAttach()) subject_ = value(100);
        break;
      case subfield::kEnclosedFreq:
        if (HasFileRequest()) subject_ = value(100);
        break;
      case subfield::kFtsKludge:
        AddControlLine("\x01", value(240));
        break;
      case subfield::kSeenBy2d:
        AddControlLine("SEEN-BY: ", value(240));
        break;
      case subfield::kPath2d:
        AddControlLine("\x01PATH: ", value(240));
        break;
      case subfield::kFlags:
        AddControlLine(
            "\x01"
            "FLAGS: ",
            value(240));
        break;
      default:
        break;
    }
  }

  // The text as far as the text file holds it.
  std::int64_t textSize =
      std::min<std::int64_t>(std::max<std::int64_t>(RecordCount(textFile_, 1), 0),
                             std::numeric_limits<std::int32_t>::max());
  std::int64_t offset = HeaderField(kMsgTxtOffset);
  std::int64_t end = offset + HeaderField(kMsgTxtLen);
  if (end > textSize) lastError_ = kPastEnd;
  textOffset_ = std::min(offset, textSize);
  textEnd_ = std::min(end, textSize) - 1;
}

void JamArea::RewindText() {
  LineOpen = false;
  textPos_ =
      controlFill_ > 0 ? -std::int32_t{controlFill_} : static_cast<std::int32_t>(textOffset_);
}

bool JamArea::AtTextEnd() {
  return textPos_ >= 0 && (textPos_ < textOffset_ || textPos_ > textEnd_);
}

// The control lines come first (negative positions), then the text, read
// through a window of up to 4001 bytes that starts 80 bytes before the wanted
// position so that short steps back stay inside it. What lies before the
// control lines, or beyond what the text file gave, reads as zeros.
std::string_view JamArea::CharactersAhead() {
  static constexpr char kZero[1] = {'\0'};
  if (textPos_ < 0) {
    std::int64_t at = std::int64_t{controlFill_} + textPos_;
    if (at < 0) return std::string_view(kZero, 1);
    return std::string_view(controlLines_.data() + at, static_cast<std::size_t>(controlFill_ - at));
  }
  if (textPos_ < bufferStart_ || textPos_ >= std::int64_t{bufferStart_} + bufferFill_) {
    bufferStart_ = std::max(textPos_ - 80, 0);
    std::uint32_t got = 0;
    ErrorWord result = ReadAt(textFile_, 1, bufferStart_, text_.data(), text_.size(), got);
    if (result != 0) {
      lastError_ = result;
      got = 0;
    }
    bufferFill_ = static_cast<std::uint16_t>(std::min<std::size_t>(got, text_.size()));
  }
  std::int64_t at = std::int64_t{textPos_} - bufferStart_;
  if (at >= bufferFill_) return std::string_view(kZero, 1);
  return std::string_view(reinterpret_cast<const char*>(text_.data()) + at,
                          static_cast<std::size_t>(bufferFill_ - at));
}

// The last control line is followed by the text at its offset.
void JamArea::MovePast(std::size_t count) {
  if (textPos_ < 0) {
    textPos_ = static_cast<std::int32_t>(textPos_ + static_cast<std::int64_t>(count));
    if (textPos_ == 0) textPos_ = static_cast<std::int32_t>(textOffset_);
    return;
  }
  textPos_ = ClampToLong(std::int64_t{textPos_} + static_cast<std::int64_t>(count));
}

char JamArea::NextChar() {
  const char c = CharactersAhead().front();
  MovePast(1);
  return c;
}

// The text of the message read: the control lines, then the text as far as
// the text file holds it.
class JamArea::ReadText final : public WrappableText {
 public:
  explicit ReadText(JamArea& area) : area_(area) {}
  bool AtEnd() override { return area_.AtTextEnd(); }
  std::string_view Run() override {
    const std::string_view run = area_.CharactersAhead();
    if (area_.textPos_ < 0) return run;
    return run.substr(0, static_cast<std::size_t>(area_.textEnd_ + 1 - area_.textPos_));
  }
  void Take(std::size_t count) override { area_.MovePast(count); }
  std::int32_t Position() override { return area_.textPos_; }
  void SetPosition(std::int32_t position) override { area_.textPos_ = position; }

 private:
  JamArea& area_;
};

// Lines are wrapped at most at 255 characters, the control lines first.
void JamArea::NextLineInto(std::uint16_t maxLen, std::string& line) {
  ReadText text(*this);
  NextWrappedLine(text, std::clamp<std::uint16_t>(maxLen, 1, 255), SoftReturn::KeepsLineOpen,
                  LineOpen, line);
}

void JamArea::FindAddressedFirst(std::string_view name, std::string_view alias) {
  searchNames_ = {std::string(name.substr(0, 35)), std::string(alias.substr(0, 35))};
  searchCrcs_ = {core::NameCrc(searchNames_[0]), core::NameCrc(searchNames_[1])};
  lastError_ = 0;
  current_ = BaseNumber() - 1;
  FindAddressedNext();
}

// Compares the index's recipient CRCs first and reads a header only for a
// candidate. Deleted messages are never candidates, also when a search name
// is empty (whose CRC is that of a deleted record). An I/O error ends the
// search with nothing found.
void JamArea::FindAddressedNext() {
  const std::string wanted[] = {core::UpperCase(searchNames_[0]), core::UpperCase(searchNames_[1])};
  std::int64_t highest = Highest();
  while (current_ <= highest) {
    ++current_;
    if (current_ > highest) return;
    IndexRecord record;
    ErrorWord result = LocateIndex(current_, record);
    if (result == 0 && (record.LooksDeleted() ||
                        (record.userCrc != searchCrcs_[0] && record.userCrc != searchCrcs_[1]))) {
      continue;
    }
    if (result == 0) result = ReadHeaderAt(record.hdrOffset);
    if (result != 0) {
      lastError_ = result;
      current_ = highest + 1;
      return;
    }
    if (HasReceived()) continue;
    toName_.clear();
    for (const Subfield& field : Subfields()) {
      if (field.loId == subfield::kReceiverName) toName_ = field.data.substr(0, 65);
    }
    std::string upper = core::UpperCase(toName_);
    if (upper == wanted[0] || upper == wanted[1]) return;
  }
}

// Writes the fixed header of the current message back in place. Only a
// header that was read as one (it carries the signature) is written, and
// never past the end of the header file, where the index record of a
// deleted message or of a damaged base points.
ErrorWord JamArea::WriteFixedHeader() {
  IndexRecord record;
  ErrorWord result = LocateIndex(current_, record);
  if (result != 0) return result;
  std::int64_t headerSize = RecordCount(headerFile_, 1);
  if (!record.present || record.LooksDeleted() || HeaderField(kMsgSignature) != kSignature ||
      std::int64_t{record.hdrOffset} + std::int64_t{kFixedSize} > headerSize) {
    return kPastEnd;
  }
  return WriteAt(headerFile_, 1, record.hdrOffset, header_.data(), kFixedSize);
}

void JamArea::RewriteHeader() {
  lastError_ = 0;
  if (!LockArea()) {
    lastError_ = dos::kAccessDenied;
    return;
  }
  ErrorWord result = WriteFixedHeader();
  if (result != 0) lastError_ = result;
  UnlockArea();
}

// Marks the header deleted and the index record empty; header, subfields and
// text stay where they are. The counters change only when both writes
// succeeded, and only the one index record is written, so records that other
// programs changed meanwhile are left as they are.
void JamArea::DeleteMessage() {
  if (IsRemoved()) return;
  lastError_ = 0;
  if (!LockArea()) {
    lastError_ = dos::kAccessDenied;
    return;
  }
  SetAttribute(attribute::kDeleted, true);
  ErrorWord result = WriteFixedHeader();
  const bool headerMarked = result == 0;
  const std::int64_t k = current_ - BaseNumber();
  if (headerMarked) {
    std::array<std::uint8_t, kIndexRecordSize> deleted;
    deleted.fill(0xFF);
    result = WriteAt(indexFile_, kIndexRecordSize, k, deleted.data(), 1);
  }
  if (result != 0) {
    SetAttribute(attribute::kDeleted, false);
    if (headerMarked) WriteFixedHeader();  // take the mark back
    lastError_ = result;
  } else {
    if (k >= cacheStart_ && k < cacheStart_ + cacheCount_) {
      std::fill_n(indexCache_.begin() + (k - cacheStart_) * kIndexRecordSize, kIndexRecordSize,
                  0xFF);
    }
    PutBlockField(kBlockActiveMsgs, BlockField(kBlockActiveMsgs) - 1);
    PutBlockField(kBlockModCounter, BlockField(kBlockModCounter) + 1);
  }
  UnlockArea();
}

// Opens the last-read file and finds the user's record: blocks of 100
// records are read until one holds a record of the user (the last such in
// that block counts). `position` is -1 when there is none.
ErrorWord JamArea::FindLastRead(core::SharedFile& file, std::int32_t user, std::int64_t& position,
                                std::array<std::uint8_t, kLastReadRecordSize>& record) {
  position = -1;
  if (ErrorWord result = file.Open(FileName(".JLR"), platform::open_mode::kReadWriteShared)) {
    return result;
  }
  std::array<std::uint8_t, 100 * kLastReadRecordSize> block;
  for (std::int64_t first = 0;;) {
    std::uint32_t got = 0;
    ErrorWord result = ReadAt(file, kLastReadRecordSize, first, block.data(), 100, got);
    if (result != 0) return result;
    got = std::min<std::uint32_t>(got, 100);
    for (std::uint32_t i = 0; i < got; ++i) {
      if (core::GetU32(block.data(), i * kLastReadRecordSize + kLastReadUserId) ==
          static_cast<std::uint32_t>(user)) {
        position = first + i;
        std::copy_n(block.begin() + i * kLastReadRecordSize, kLastReadRecordSize, record.begin());
      }
    }
    if (position >= 0 || got < 100) return 0;
    first += got;
  }
}

std::int32_t JamArea::LastReadOf(std::int32_t user) {
  core::SharedFile file;
  std::int64_t position = -1;
  std::array<std::uint8_t, kLastReadRecordSize> record{};
  lastError_ = FindLastRead(file, user, position, record);
  if (file.IsOpen()) {
    const ErrorWord closed = file.Close();
    if (lastError_ == 0) lastError_ = closed;
  }
  if (lastError_ != 0 || position < 0) return 0;
  return static_cast<std::int32_t>(core::GetU32(record.data(), kLastReadHighMsg));
}

void JamArea::StoreLastRead(std::int32_t user, std::int32_t value) {
  core::SharedFile file;
  std::int64_t position = -1;
  std::array<std::uint8_t, kLastReadRecordSize> record{};
  lastError_ = FindLastRead(file, user, position, record);
  if (lastError_ == 0) {
    if (position < 0) {
      // A new record at the end; users are known by number only.
      core::PutU32(record.data(), kLastReadUserCrc, static_cast<std::uint32_t>(user));
      core::PutU32(record.data(), kLastReadUserId, static_cast<std::uint32_t>(user));
      position = std::max<std::int64_t>(RecordCount(file, kLastReadRecordSize), 0);
    }
    core::PutU32(record.data(), kLastReadMsg, static_cast<std::uint32_t>(value));
    core::PutU32(record.data(), kLastReadHighMsg, static_cast<std::uint32_t>(value));
    lastError_ = WriteAt(file, kLastReadRecordSize, position, record.data(), 1);
  }
  if (file.IsOpen()) {
    const ErrorWord closed = file.Close();
    if (lastError_ == 0) lastError_ = closed;
  }
}

}  // namespace msgbase
