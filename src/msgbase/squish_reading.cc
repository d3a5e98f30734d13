// The read side of the Squish store: moving through the messages in index
// order, their headers and texts, the search for messages addressed to a
// user, rewriting a header, deleting, and the per-user last-read values.
//
// A base may be damaged or written by a careless program: every offset,
// length and count taken from its files is kept within the buffers here, and
// every loop ends.
#include <algorithm>

#include "core/byte_fields.h"
#include "core/text.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "msgbase/wrapped_line.h"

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

// A frame that cannot be read (its offset lies beyond the data file) leaves
// empty headers, so nothing of the message read before is shown as this
// one's or written back over it.
void SquishArea::ReadHeader() {
  if (!FindOk()) return;
  currentFrameOffset_ = index_[indexPosition_ - 1].ofs;
  currentIdentifier_ = index_[indexPosition_ - 1].umsgid;
  if (!ReadFrameHeader(currentFrameOffset_) || !ReadMessageHeader(currentFrameOffset_)) {
    frameHeader_ = {};
    messageHeader_.fill(0);
  }
}

void SquishArea::RewindText() { ReadMessageText(currentFrameOffset_); }

// Control information and text in one read. Only the bytes actually read
// count as text, whatever the frame header claims; the reading position
// starts behind the control information, at most at the end of the text.
void SquishArea::ReadMessageText(std::uint32_t ofs) {
  const std::uint32_t dataLength =
      frameHeader_.msgLength > kMessageHeaderSize ? frameHeader_.msgLength - kMessageHeaderSize : 0;
  const auto wanted =
      static_cast<std::uint32_t>(std::min<std::uint32_t>(dataLength, kTextCapacity));
  std::size_t got = 0;
  if (wanted > 0) {
    if (ErrorWord result = dataFile_.ReadAt(
            std::int64_t{ofs} + frameHeaderSize_ + kMessageHeaderSize, text_.data(), wanted, got)) {
      lastError_ = result;
      got = 0;
    }
  }
  textRead_ = static_cast<std::uint16_t>(got);
  textLength_ =
      static_cast<std::uint16_t>(std::min<std::uint32_t>(frameHeader_.clen, textRead_) + 1);
  endOfText_ = false;
  LineOpen = false;
}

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

// The text from the reading position up to its NUL or the end of what was
// read; empty when it is used up.
std::string_view SquishArea::TextRun() const {
  if (TextUsedUp()) return {};
  const std::string_view rest(reinterpret_cast<const char*>(text_.data()) + textLength_ - 1,
                              textRead_ - (textLength_ - 1));
  return rest.substr(0, rest.find('\0'));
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
  std::string_view Run() override { return area_.TextRun(); }
  void Take(std::size_t count) override {
    area_.textLength_ = static_cast<std::uint16_t>(area_.textLength_ + count);
  }
  std::int32_t Position() override { return area_.textLength_; }
  void SetPosition(std::int32_t position) override {
    area_.textLength_ = static_cast<std::uint16_t>(position);
  }

 private:
  SquishArea& area_;
};

// Lines are wrapped at most at 255 characters; a soft carriage return ends
// a line as a carriage return does.
void SquishArea::NextLineInto(std::uint16_t maxLen, std::string& line) {
  ReadText text(*this);
  NextWrappedLine(text, std::clamp<std::uint16_t>(maxLen, 1, 255), SoftReturn::ClosesLine, LineOpen,
                  line);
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

void SquishArea::FindFrom(std::int32_t n) {
  indexPosition_ = 1;
  RefreshFromFiles();
  while (IsMessagePosition(indexPosition_) &&
         static_cast<std::int32_t>(index_[indexPosition_ - 1].umsgid) < n) {
    FindNext();
  }
}

void SquishArea::FindNext() {
  if (indexPosition_ < 0xFFFF) ++indexPosition_;
}

void SquishArea::FindPrevious() { indexPosition_ = indexPosition_ < 2 ? 0 : indexPosition_ - 1; }

bool SquishArea::FindOk() { return IsMessagePosition(indexPosition_); }

void SquishArea::FindAddressedFirst(std::string_view name, std::string_view alias) {
  indexPosition_ = 0;
  RefreshFromFiles();
  searchNames_ = {core::UpperCase(name.substr(0, 35)), core::UpperCase(alias.substr(0, 35))};
  searchHashes_ = {NameHash(name), NameHash(alias)};
  FindAddressedNext();
}

// The index hashes are compared first; a header is read only where a hash
// matches one of the two names. Received messages carry hash 0 once their
// header was rewritten and are passed over by the hash test.
void SquishArea::FindAddressedNext() {
  const std::uint16_t count = IndexedCount();
  while (indexPosition_ <= count) {
    ++indexPosition_;
    while (indexPosition_ <= count && index_[indexPosition_ - 1].hash != searchHashes_[0] &&
           index_[indexPosition_ - 1].hash != searchHashes_[1]) {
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
// another program deleted meanwhile (its frame perhaps reused) is left alone.
void SquishArea::RewriteHeader() {
  LockScope lock(*this);
  if (!lock.Held() || frameHeader_.id != SquishFrameHeader::kFrameId) return;
  const auto end = index_.begin() + IndexedCount();
  const auto record = std::find_if(index_.begin(), end, [this](const SquishIndexRecord& r) {
    return r.ofs == currentFrameOffset_ && r.umsgid == currentIdentifier_;
  });
  if (record == end || !WriteMessageHeader(currentFrameOffset_)) return;
  record->hash = HasReceived() ? 0 : NameHash(ToName());
}

void SquishArea::DeleteMessage() { DeleteByIdentifier(currentIdentifier_); }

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
  if (user < 0) return;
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

std::int32_t SquishArea::DisplayNumber() { return indexPosition_; }

std::int32_t SquishArea::TextPosition() { return textLength_; }

void SquishArea::SetTextPosition(std::int32_t p) { textLength_ = static_cast<std::uint16_t>(p); }

std::int32_t SquishArea::HighestActive() { return MessageCount(); }

}  // namespace msgbase
