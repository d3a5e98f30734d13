// The read side of the Squish store: moving through the messages in index
// order, their headers and texts, the search for messages addressed to a
// user, rewriting a header, deleting, and the per-user last-read values.
//
// A base may be damaged or written by a careless program: every offset,
// length and count taken from its files is kept within the buffers here, and
// every loop ends.
#include <algorithm>
#include <cstring>

#include "core/byte_fields.h"
#include "core/text.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "msgbase/wrapped_line.h"
#include "platform/dos_error.h"

namespace msgbase {

using namespace squish;

namespace {

void GetAddress(const std::uint8_t* field, FidoAddress& addr) {
  addr.Zone = core::GetU16(field, 0);
  addr.Net = core::GetU16(field, 2);
  addr.Node = core::GetU16(field, 4);
  addr.Point = core::GetU16(field, 6);
}

// The DOS packed date and time of a Squish date field (date word first).
std::uint32_t GetDosDateTime(const std::uint8_t* field) {
  return std::uint32_t{core::GetU16(field, 0)} << 16 | core::GetU16(field, 2);
}

// The value of a MSGID control line (SOH left off), blanks around it
// dropped; empty for any other line.
std::string MsgIdValue(std::string_view line) {
  constexpr std::string_view kKeyword = "MSGID:";
  if (!line.starts_with(kKeyword)) return {};
  line.remove_prefix(kKeyword.size());
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

std::uint32_t SquishArea::Attributes() const {
  return core::GetU32(messageHeader_.data(), kMsgAttr);
}

std::string SquishArea::FromName() {
  return core::AsciizToStr(messageHeader_.data() + kMsgFrom, kNameSize);
}

std::string SquishArea::ToName() {
  return core::AsciizToStr(messageHeader_.data() + kMsgTo, kNameSize);
}

std::string SquishArea::Subject() {
  return core::AsciizToStr(messageHeader_.data() + kMsgSubj, kSubjSize);
}

std::string SquishArea::DateText() {
  return core::PackedDateText(GetDosDateTime(messageHeader_.data() + kMsgDateWritten));
}

std::string SquishArea::TimeText() {
  return core::PackedTimeText(GetDosDateTime(messageHeader_.data() + kMsgDateWritten));
}

std::int32_t SquishArea::ReplyTo() {
  return static_cast<std::int32_t>(core::GetU32(messageHeader_.data(), kMsgReplyTo));
}

std::int32_t SquishArea::FirstReply() {
  return static_cast<std::int32_t>(core::GetU32(messageHeader_.data(), kMsgReplies));
}

std::int32_t SquishArea::MsgNumber() {
  if (!IsMessagePosition(indexPosition_)) return -1;
  return static_cast<std::int32_t>(index_[indexPosition_ - 1].umsgid);
}

void SquishArea::OrigAddr(FidoAddress& addr) { GetAddress(messageHeader_.data() + kMsgOrig, addr); }

void SquishArea::DestAddr(FidoAddress& addr) { GetAddress(messageHeader_.data() + kMsgDest, addr); }

bool SquishArea::HasLocal() { return (Attributes() & kAttrLocal) != 0; }
bool SquishArea::HasHold() { return (Attributes() & kAttrHold) != 0; }
bool SquishArea::HasCrash() { return (Attributes() & kAttrCrash) != 0; }
bool SquishArea::HasDirect() { return false; }
bool SquishArea::HasKillSent() { return (Attributes() & kAttrKillSent) != 0; }
bool SquishArea::HasSent() { return (Attributes() & kAttrSent) != 0; }
bool SquishArea::HasFileAttach() { return (Attributes() & kAttrFileAttach) != 0; }
bool SquishArea::HasReceiptRequest() { return (Attributes() & kAttrReceiptRequest) != 0; }
bool SquishArea::HasAuditRequest() { return (Attributes() & kAttrAuditRequest) != 0; }
bool SquishArea::HasIsReceipt() { return (Attributes() & kAttrIsReceipt) != 0; }
bool SquishArea::HasFileRequest() { return (Attributes() & kAttrFileRequest) != 0; }
bool SquishArea::HasReceived() { return (Attributes() & kAttrReceived) != 0; }
bool SquishArea::HasPrivate() { return (Attributes() & kAttrPrivate) != 0; }
bool SquishArea::IsRemoved() { return false; }
bool SquishArea::HasEcho() { return (Attributes() & kAttrScanned) == 0; }

std::int32_t SquishArea::Bookmark() { return MsgNumber(); }

void SquishArea::GoToBookmark(std::int32_t b) { FindFrom(b); }

// A frame cut short by the end of the data file reads as far as the file
// holds it and as zeros beyond (a frame past the end: empty headers), so
// nothing of the message read before is shown as this one's, and the zeros
// a later frame puts behind the end of the file leave it reading the same.
// The header and the control information: the MSGID is known from here.
void SquishArea::ReadHeader() {
  if (!FindOk()) return;
  currentFrameOffset_ = index_[indexPosition_ - 1].ofs;
  currentIdentifier_ = index_[indexPosition_ - 1].umsgid;
  std::array<std::uint8_t, SquishFrameHeader::kSize> frameBytes{};
  std::size_t frameGot = 0, messageGot = 0;
  messageHeader_.fill(0);
  if (ReadDataUpTo(currentFrameOffset_, frameBytes.data(), frameBytes.size(), frameGot) &&
      ReadDataUpTo(std::uint64_t{currentFrameOffset_} + frameHeaderSize_, messageHeader_.data(),
                   messageHeader_.size(), messageGot)) {
    headerWhole_ = frameGot == frameBytes.size() && messageGot == messageHeader_.size();
    if (!headerWhole_) lastError_ = platform::dos::kDiskRead;  // the file ended inside
  } else {
    frameBytes.fill(0);
    messageHeader_.fill(0);
    headerWhole_ = false;
  }
  frameHeader_ = SquishFrameHeader::FromBytes(frameBytes.data());
  ReadControlArea(currentFrameOffset_);
}

void SquishArea::RewindText() { ReadMessageText(currentFrameOffset_); }

SquishArea::DataSpan SquishArea::DataSpanOf(const SquishFrameHeader& hdr) {
  const std::uint32_t dataLength =
      hdr.msgLength > kMessageHeaderSize ? hdr.msgLength - kMessageHeaderSize : 0;
  DataSpan span;
  span.controlLength = std::min(hdr.clen, dataLength);
  span.controlRead = std::min<std::uint32_t>(span.controlLength, kControlCapacity);
  span.textLength = std::min<std::uint32_t>(dataLength - span.controlLength, kMaxReadText);
  span.textCut = dataLength - span.controlLength > kMaxReadText;
  return span;
}

void SquishArea::ReadControlArea(std::uint32_t ofs) {
  const std::uint32_t wanted = DataSpanOf(frameHeader_).controlRead;
  control_.resize(wanted);
  std::size_t got = 0;
  controlFrame_ = ofs;
  if (wanted > 0 && !ReadDataUpTo(std::uint64_t{ofs} + frameHeaderSize_ + kMessageHeaderSize,
                                  control_.data(), wanted, got)) {
    got = 0;
    controlFrame_ = 0;  // read again next time
  }
  control_.resize(got);
  control_.resize(std::min(control_.find('\0'), control_.size()));
  msgId_.clear();
  for (std::size_t at = control_.find('\x01'); at != std::string::npos && msgId_.empty();) {
    const std::size_t next = control_.find('\x01', at + 1);
    msgId_ = MsgIdValue(std::string_view(control_).substr(at + 1, next - std::min(next, at + 1)));
    at = next;
  }
}

// The control lines of the control area come first, each ended by a
// carriage return as a line of the text would be, then the text; so the
// kludges of a message read alike wherever its writer put them. Only the
// bytes actually read count, whatever the frame header claims.
void SquishArea::ReadMessageText(std::uint32_t ofs) {
  if (controlFrame_ != ofs) ReadControlArea(ofs);
  std::size_t filled = 0;
  for (std::size_t at = control_.find('\x01'); at != std::string::npos;) {
    const std::size_t next = control_.find('\x01', at + 1);
    const std::string_view line =
        std::string_view(control_).substr(at, next == std::string::npos ? next : next - at);
    // Line ends inside a control line are dropped; a control line nearly
    // never has one, and is copied whole.
    char* const out = reinterpret_cast<char*>(text_.data()) + filled;
    std::memcpy(out, line.data(), line.size());
    std::size_t kept = line.size();
    if (std::memchr(out, '\r', kept) != nullptr || std::memchr(out, '\n', kept) != nullptr) {
      kept = static_cast<std::size_t>(
          std::remove_if(out, out + kept, [](char c) { return c == '\r' || c == '\n'; }) - out);
    }
    if (kept > 1) {  // not a bare SOH
      filled += kept;
      text_[filled++] = '\r';
    }
    at = next;
  }

  const DataSpan span = DataSpanOf(frameHeader_);
  const std::uint32_t wanted = span.textLength;
  // The buffer grows for a long text and stays grown.
  if (text_.size() < filled + wanted) text_.resize(filled + wanted);
  textCut_ = span.textCut;
  if (textCut_) lastError_ = OwnCode(squish_error::kTextTooLong);
  std::size_t got = 0;
  if (wanted > 0 &&
      !ReadDataUpTo(std::uint64_t{ofs} + frameHeaderSize_ + kMessageHeaderSize + span.controlLength,
                    text_.data() + filled, wanted, got)) {
    got = 0;
  }
  textRead_ = static_cast<std::uint32_t>(filled + got);
  ForgetTextZero();
  textLength_ = 1;
  endOfText_ = false;
  lineOpen_ = false;

  // A message whose writer kept its control lines in the text gives its
  // MSGID from there.
  if (msgId_.empty()) {
    const std::string_view text(reinterpret_cast<const char*>(text_.data()) + filled, got);
    for (std::size_t at = text.find('\x01'); at != std::string_view::npos && msgId_.empty();
         at = text.find('\x01', at + 1)) {
      const std::size_t end = text.find_first_of(std::string_view("\r\0\x01\x8D", 4), at + 1);
      msgId_ = MsgIdValue(text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
    }
  }
}

std::string SquishArea::MsgIdText() { return msgId_; }

bool SquishArea::TextUsedUp() const {
  return textLength_ < 1 || textLength_ > textRead_ || text_[textLength_ - 1] == 0;
}

char SquishArea::NextChar() {
  if (TextUsedUp()) {
    endOfText_ = true;
    return '\0';
  }
  return static_cast<char>(text_[textLength_++ - 1]);
}

bool SquishArea::AtTextEnd() { return endOfText_; }

// Out of line, so that the common path of a run saves no registers for it.
[[gnu::noinline]] void SquishArea::FindTextZero(std::size_t from) {
  zeroFrom_ = from;
  const void* zero = std::memchr(text_.data() + from, 0, textRead_ - from);
  zeroAt_ = zero != nullptr
                ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - text_.data())
                : textRead_;
}

// The text from the reading position. Finding it used up ends the text, as
// NextChar does: the line that reaches the end leaves AtTextEnd true.
class SquishArea::ReadText final : public WrappableText {
 public:
  explicit ReadText(SquishArea& area) : area_(area) {}
  bool AtEnd() override {
    if (area_.TextUsedUp()) area_.endOfText_ = true;
    return area_.endOfText_;
  }
  // The text up to its zero byte or the end of what was read; empty when it
  // is used up. A position before the zero byte found last is neither past
  // the data read nor at a zero byte, so nearly every line is handed its run
  // without a test of the text.
  std::string_view Run() override {
    const std::size_t from = area_.textLength_ - 1u;
    if (from < area_.zeroFrom_ || from >= area_.zeroAt_) {
      if (area_.TextUsedUp()) return {};
      area_.FindTextZero(from);
    }
    return std::string_view(reinterpret_cast<const char*>(area_.text_.data()) + from,
                            area_.zeroAt_ - from);
  }
  void Take(std::size_t count) override {
    area_.textLength_ = static_cast<std::uint32_t>(area_.textLength_ + count);
  }
  std::int32_t Position() override { return static_cast<std::int32_t>(area_.textLength_); }
  void SetPosition(std::int32_t position) override {
    area_.textLength_ = static_cast<std::uint32_t>(position);
  }

 private:
  SquishArea& area_;
};

// Lines are wrapped at most at 255 characters; a soft carriage return ends
// a line as a carriage return does. A line that lies whole in the text read
// is taken here. Its end is searched for among the stops, a zero byte among
// them, so a line taken here ends before the zero byte that ends the text,
// and the text needs no search for that byte first.
std::string_view SquishArea::NextLineView(std::uint16_t maxLen) {
  const std::size_t limit = std::clamp<std::uint16_t>(maxLen, 1, 255);
  const std::size_t from = textLength_ - 1u;
  std::string_view line;
  std::size_t taken = 0;
  if (!endOfText_ && from < textRead_ &&
      wrapping::LineLyingWhole(
          std::string_view(reinterpret_cast<const char*>(text_.data()) + from, textRead_ - from),
          limit, SoftReturn::ClosesLine, lineOpen_, line, taken)) {
    textLength_ = static_cast<std::uint32_t>(textLength_ + taken);
    return line;
  }
  ReadText text(*this);
  return NextWrappedLine(text, limit, SoftReturn::ClosesLine, lineOpen_, lineBuffer_);
}

std::string_view SquishArea::NextStoredLine(bool& endedByReturn) {
  ReadText text(*this);
  return NextStoredLineOf(text, lineBuffer_, endedByReturn);
}

// Takes over what other programs added: the base header with the index, so
// that num_msg counts the records read. Under this object's own lock the
// copies in memory are the current ones (and may hold changes not yet
// written), so they are kept.
void SquishArea::RefreshFromFiles() {
  if (locked_) return;
  ReadBaseHeader();
  LoadIndex();
}

// Records whose frame would lie inside the base header are passed over: they
// are no messages.
void SquishArea::FindFrom(std::int32_t n) {
  RefreshFromFiles();
  indexPosition_ = MessagePositionFrom(1);
  while (IsMessagePosition(indexPosition_) &&
         static_cast<std::int32_t>(index_[indexPosition_ - 1].umsgid) < n) {
    FindNext();
  }
}

void SquishArea::FindNext() {
  if (indexPosition_ <= IndexedCount()) indexPosition_ = MessagePositionFrom(indexPosition_ + 1u);
}

void SquishArea::FindPrevious() {
  std::uint32_t position = indexPosition_ < 2 ? 0 : indexPosition_ - 1;
  while (position >= 1 && position <= IndexedCount() && !IsFrameRecord(index_[position - 1])) {
    --position;
  }
  indexPosition_ = position;
}

bool SquishArea::FindOk() { return IsMessagePosition(indexPosition_); }

void SquishArea::FindAddressedFirst(std::string_view name, std::string_view alias) {
  indexPosition_ = 0;
  RefreshFromFiles();
  searchNames_ = {core::UpperCase(name.substr(0, 35)), core::UpperCase(alias.substr(0, 35))};
  searchHashes_ = {NameHash(name), NameHash(alias)};
  FindAddressedNext();
}

// The index hashes are compared first; a header is read only where a hash
// matches one of the two names. Received messages carry bit 31 in their hash
// and are passed over by the hash test.
void SquishArea::FindAddressedNext() {
  const std::uint32_t count = IndexedCount();
  while (indexPosition_ <= count) {
    ++indexPosition_;
    while (indexPosition_ <= count && ((index_[indexPosition_ - 1].hash != searchHashes_[0] &&
                                        index_[indexPosition_ - 1].hash != searchHashes_[1]) ||
                                       !IsFrameRecord(index_[indexPosition_ - 1]))) {
      ++indexPosition_;
    }
    if (indexPosition_ > count) return;
    ReadHeader();
    const std::string to = core::UpperCase(ToName());
    if ((to == searchNames_[0] || to == searchNames_[1]) && !HasReceived()) return;
  }
}

bool SquishArea::FindAddressedOk() { return indexPosition_ <= IndexedCount(); }

// Only the message header is written: the header operations change nothing
// in the frame header, and writing back a copy taken before the lock could
// undo links that another program has set meanwhile. The index, taken again
// under the lock, must still hold this message at this frame; a message that
// another program deleted meanwhile (its frame perhaps reused) is left alone,
// and so is a header read before the caller moved to another message.
void SquishArea::RewriteHeader() {
  if (!Writable()) return;
  if (!HeaderIsCurrent()) {
    lastError_ = OwnCode(squish_error::kNoCurrentMessage);
    return;
  }
  LockScope lock(*this);
  if (!lock.Held() || !headerWhole_ || frameHeader_.id != SquishFrameHeader::kFrameId) return;
  const auto end = index_.begin() + IndexedCount();
  const auto record = std::find_if(index_.begin(), end, [this](const SquishIndexRecord& r) {
    return r.ofs == currentFrameOffset_ && r.umsgid == currentIdentifier_;
  });
  if (record == end || !WriteMessageHeader(currentFrameOffset_)) return;
  record->hash = IndexHash();
}

bool SquishArea::HeaderIsCurrent() const {
  return IsMessagePosition(indexPosition_) &&
         index_[indexPosition_ - 1].ofs == currentFrameOffset_ &&
         index_[indexPosition_ - 1].umsgid == currentIdentifier_;
}

// The message at the current position, whether or not its header was read.
void SquishArea::DeleteMessage() {
  if (!IsMessagePosition(indexPosition_)) {
    lastError_ = OwnCode(squish_error::kNoCurrentMessage);
    return;
  }
  DeleteByIdentifier(index_[indexPosition_ - 1].umsgid);
}

// As the data file on disk holds it, not as this object may hold it unsaved
// under its lock.
std::int32_t SquishArea::MessageCount() {
  std::array<std::uint8_t, kDefaultBaseHeaderSize> header{};
  if (core::ReadFileStart(FileName(".SQD"), header.data(), header.size()) != 0) return 0;
  return static_cast<std::int32_t>(core::GetU32(header.data(), kBaseNumMsg));
}

std::int32_t SquishArea::LastReadOf(std::int32_t user) {
  if (user < 0) return 0;
  const std::int64_t position = std::int64_t{user} * 4;
  const std::string name = FileName(".SQL");
  if (core::FileSizeByName(name) < position + 4) return 0;
  std::uint8_t value[4];
  const ErrorWord code = core::ReadFileAt(name, value, sizeof value, position);
  if (code != 0) {
    lastError_ = code;
    return 0;
  }
  return static_cast<std::int32_t>(core::GetU32(value, 0));
}

void SquishArea::StoreLastRead(std::int32_t user, std::int32_t value) {
  if (user < 0 || !Writable()) return;
  const std::int64_t position = std::int64_t{user} * 4;
  const std::string name = FileName(".SQL");
  if (core::FileSizeByName(name) < position + 4) {
    const ErrorWord code = core::ExtendFile(name, position + 4);
    if (code != 0) {
      lastError_ = code;
      return;
    }
  }
  std::uint8_t bytes[4];
  core::PutU32(bytes, 0, static_cast<std::uint32_t>(value));
  const ErrorWord code = core::WriteFileAt(name, bytes, sizeof bytes, position);
  if (code != 0) lastError_ = code;
}

std::int32_t SquishArea::DisplayNumber() { return static_cast<std::int32_t>(indexPosition_); }

std::int32_t SquishArea::TextPosition() { return static_cast<std::int32_t>(textLength_); }

void SquishArea::SetTextPosition(std::int32_t p) { textLength_ = static_cast<std::uint32_t>(p); }

// The highest identifier among the messages the index file holds now (under
// this object's lock, the index in memory), without moving the position.
std::int32_t SquishArea::HighestActive() {
  if (locked_) return HighestIdentifier();
  std::array<std::uint8_t, kMaxBaseHeaderSize> header{};
  std::size_t got = 0;
  if (dataFile_.ReadAt(0, header.data(), baseHeaderSize_, got) != 0 || got < kBaseFieldsEnd) {
    return 0;
  }
  std::vector<SquishIndexRecord> records;
  if (!ReadIndexFile(records)) return 0;
  const std::size_t count =
      std::min<std::size_t>(records.size(), core::GetU32(header.data(), kBaseNumMsg));
  std::uint32_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (IsFrameRecord(records[i])) highest = std::max(highest, records[i].umsgid);
  }
  return static_cast<std::int32_t>(std::min<std::uint32_t>(highest, 0x7FFFFFFF));
}

}  // namespace msgbase
