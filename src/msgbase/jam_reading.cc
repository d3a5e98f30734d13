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

std::int32_t ClampToLong(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool JamArea::HasAttribute(std::uint32_t bit) const {
  return (HeaderField(kMsgAttribute) & bit) != 0;
}

std::string JamArea::MsgIdText() { return msgIdText_.Text(); }
std::string JamArea::FromName() { return fromName_.Text(); }
std::string JamArea::ToName() { return toName_.Text(); }
std::string JamArea::Subject() { return subject_.Text(); }
std::uint16_t JamArea::Cost() { return static_cast<std::uint16_t>(HeaderField(kMsgCost)); }
std::string JamArea::DateText() {
  SettleDateTexts();
  return dateText_;
}
std::string JamArea::TimeText() {
  SettleDateTexts();
  return timeText_;
}
std::int32_t JamArea::ReplyTo() { return static_cast<std::int32_t>(HeaderField(kMsgReplyTo)); }
std::int32_t JamArea::FirstReply() { return static_cast<std::int32_t>(HeaderField(kMsgReply1st)); }
std::int32_t JamArea::NextSiblingReply() {
  return static_cast<std::int32_t>(HeaderField(kMsgReplyNext));
}
std::int32_t JamArea::MsgNumber() { return static_cast<std::int32_t>(HeaderField(kMsgNumber)); }
void JamArea::OrigAddr(FidoAddress& addr) {
  SettleAddresses();
  addr = origAddr_;
}
void JamArea::DestAddr(FidoAddress& addr) {
  SettleAddresses();
  addr = destAddr_;
}

void JamArea::SettleDateTexts() {
  if (!datesPending_) return;
  datesPending_ = false;
  const core::DateTimeFields written = core::UnsignedSecondsToDateTime(pendingDateWritten_);
  dateText_ = core::FormatDateTime("MM-DD-YY", written);
  timeText_ = core::FormatDateTime("HH:II", written);
}

void JamArea::KeepHeaderTexts() {
  for (HeaderText* text : {&fromName_, &toName_, &subject_, &msgIdText_}) text->Keep();
  SettleAddresses();
}

// The last address subfield of each kind counts.
void JamArea::SettleAddresses() {
  if (origPending_) {
    origPending_ = false;
    origAddr_ = {};
    core::ParseAddress(pendingOrig_, FidoAddress{}, origAddr_);
  }
  if (destPending_) {
    destPending_ = false;
    destAddr_ = {};
    core::ParseAddress(pendingDest_, FidoAddress{}, destAddr_);
  }
}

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
// The highest number whose index record does not look deleted; the current
// message stays where it is.
std::int32_t JamArea::HighestActive() {
  const std::int64_t base = BaseNumber();
  for (std::int64_t n = HighestCovering(std::numeric_limits<std::int64_t>::max()); n >= base; --n) {
    IndexRecord record;
    if (ErrorWord result = LocateIndex(n, record)) {
      lastError_ = result;
      return 0;
    }
    if (StandsForMessage(record)) return ClampToLong(n);
  }
  return 0;
}
std::int32_t JamArea::TextPosition() { return textPos_; }
void JamArea::SetTextPosition(std::int32_t p) { textPos_ = p; }

std::int64_t JamArea::BaseNumber() const { return BlockField(kBlockBaseMsgNum); }

std::int64_t JamArea::KnownHighest() const { return knownIndexRecords_ + BaseNumber() - 1; }

std::int64_t JamArea::HighestCovering(std::int64_t number) {
  if (number > KnownHighest()) {
    knownIndexRecords_ = std::max<std::int64_t>(RecordCount(indexFile_, kIndexRecordSize), 0);
  }
  return KnownHighest();
}

// The caller asks for the highest number of the base as it is now.
std::int32_t JamArea::HighestNumber() {
  return ClampToLong(HighestCovering(std::numeric_limits<std::int64_t>::max()));
}

bool JamArea::FindOk() { return current_ >= BaseNumber() && current_ <= HighestCovering(current_); }
bool JamArea::FindAddressedOk() { return FindOk(); }

// Index records are read through a window of 64 KiB that reaches 30 records
// behind the wanted one when moving forwards, and 30 beyond it when moving
// backwards, so that nearby numbers in the direction of travel need no file
// access.
ErrorWord JamArea::LocateIndex(std::int64_t number, IndexRecord& record) {
  record = {};
  const std::int64_t k = number - BaseNumber();
  if (k < 0) return 0;
  const std::int64_t at = k * kIndexRecordSize;
  if (!indexWindow_.Holds(at, kIndexRecordSize)) {
    constexpr std::int64_t kRecords = ReadWindow::kSize / kIndexRecordSize;
    const bool backwards = !indexWindow_.Empty() && at < indexWindow_.Start();
    const std::int64_t first = std::max<std::int64_t>(backwards ? k - kRecords + 31 : k - 30, 0);
    if (ErrorWord result = indexWindow_.Load(indexFile_, first * kIndexRecordSize)) {
      return result;
    }
    if (!indexWindow_.Holds(at, kIndexRecordSize)) return 0;  // past the end of the index file
  }
  const std::uint8_t* bytes = indexWindow_.At(at);
  record.present = true;
  record.userCrc = core::GetU32(bytes, 0);
  record.hdrOffset = core::GetU32(bytes, 4);
  return 0;
}

void JamArea::FindFrom(std::int32_t n) {
  current_ = std::max<std::int64_t>(std::int64_t{n} - 1, BaseNumber() - 1);
  FindNext();
}

void JamArea::FindNext() {
  std::int64_t highest = HighestCovering(current_ + 1);
  if (current_ <= highest) ++current_;
  IndexRecord record;
  ErrorWord result = LocateIndex(current_, record);
  if (result != 0) lastError_ = result;
  while (current_ <= highest && !StandsForMessage(record)) {
    highest = HighestCovering(++current_);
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
  while (current_ >= base && !StandsForMessage(record)) {
    --current_;
    result = LocateIndex(current_, record);
    if (result != 0) lastError_ = result;
  }
}

// Whether a header begins at `hdrOffset`: what a record points at without
// the signature (the zeros of a post cut short, the middle of another
// header, a header cut short by the end of the file, the space past it) is
// no message, nor is the header block. The header is
// looked at through the window ReadHeaderAt reads it from next. A failed
// read is recorded and taken for a header, so that reading it tells of the
// failure.
bool JamArea::HeaderBeginsAt(std::uint32_t hdrOffset) {
  if (hdrOffset < kBlockSize) return false;  // the header block, which has the signature too
  if (!headerWindow_.Holds(hdrOffset, kFixedSize)) {
    if (ErrorWord result = headerWindow_.Load(headerFile_, hdrOffset)) {
      lastError_ = result;
      return true;
    }
    if (!headerWindow_.Holds(hdrOffset, kFixedSize)) return false;  // cut by the file's end
  }
  return core::GetU32(headerWindow_.At(hdrOffset), 0) == kSignature;
}

bool JamArea::StandsForMessage(const IndexRecord& record) {
  return record.present && !record.LooksDeleted() && HeaderBeginsAt(record.hdrOffset);
}

// Reads the fixed header and subfields at `hdrOffset` into the header
// buffer, through a window of the header file that usually holds the
// headers that follow too; what lies beyond the end of the file reads as
// zeros. Bytes without the signature, or the header block, are no header.
ErrorWord JamArea::ReadHeaderAt(std::uint32_t hdrOffset) {
  heldNumber_ = -1;
  std::int64_t wanted = kFixedSize;
  ErrorWord result = 0;
  for (int pass = 0; pass < 2 && result == 0; ++pass) {
    if (!headerWindow_.Holds(hdrOffset, wanted)) {
      result = headerWindow_.Load(headerFile_, hdrOffset);
    }
    if (result == 0 && headerWindow_.Holds(hdrOffset, kFixedSize)) {
      const std::uint8_t* fixed = headerWindow_.At(hdrOffset);
      wanted =
          std::min(std::int64_t{kFixedSize} + std::int64_t{core::GetU32(fixed, kMsgSubfieldLen)},
                   static_cast<std::int64_t>(header_.size()));
    }
  }
  std::size_t got = 0;
  if (result == 0 && hdrOffset >= headerWindow_.Start()) {
    const std::int64_t available = headerWindow_.End() - hdrOffset;
    got = static_cast<std::size_t>(std::clamp<std::int64_t>(available, 0, wanted));
    std::copy_n(headerWindow_.At(hdrOffset), got, header_.begin());
  }
  // Zeros stand for what the file did not give, as far as the header held
  // claims to reach: nothing reads the buffer beyond its subfield length.
  const auto zero = [this](std::size_t from, std::size_t to) {
    if (from < to) std::fill(header_.begin() + from, header_.begin() + to, 0);
  };
  zero(got, kFixedSize);
  zero(std::max(got, kFixedSize),
       std::min<std::size_t>(kFixedSize + std::size_t{HeaderField(kMsgSubfieldLen)},
                             header_.size()));
  subfieldsHeld_ = got > kFixedSize ? static_cast<std::uint16_t>(got - kFixedSize) : 0;
  if (result == 0 && got < kFixedSize) result = kPastEnd;
  if (result == 0 && (hdrOffset < kBlockSize || HeaderField(kMsgSignature) != kSignature)) {
    result = OwnCode(jam_error::kNoHeader);
  }
  return result;
}

inline bool JamArea::NextSubfield(std::uint64_t& position, Subfield& field) const {
  const std::uint64_t end = std::min<std::uint64_t>(HeaderField(kMsgSubfieldLen), subfieldsHeld_);
  if (position + kSubfieldHead > end) return false;
  const std::uint8_t* at = header_.data() + kFixedSize + position;
  const std::uint64_t datLen = core::GetU32(at, 4);
  const std::uint64_t held = std::min(datLen, end - position - kSubfieldHead);
  field = {core::GetU16(at, 0),
           std::string_view(reinterpret_cast<const char*>(at) + kSubfieldHead, held)};
  position += kSubfieldHead + datLen;
  return true;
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
  for (HeaderText* text : {&fromName_, &toName_, &subject_, &msgIdText_}) text->View({});
  // A message without address subfields has no addresses, not those of the
  // message read before it.
  origAddr_ = {};
  destAddr_ = {};
  origPending_ = false;
  destPending_ = false;
  lineOpen_ = false;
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
  heldNumber_ = current_;
  heldOffset_ = record.hdrOffset;

  datesPending_ = true;
  pendingDateWritten_ = HeaderField(kMsgDateWritten);

  Subfield field;
  for (std::uint64_t position = 0; NextSubfield(position, field);) {
    auto value = [&field](std::size_t limit) { return field.data.substr(0, limit); };
    switch (field.loId) {
      case subfield::kOAddress:
        origPending_ = true;
        pendingOrig_ = value(128);
        break;
      case subfield::kDAddress:
        destPending_ = true;
        pendingDest_ = value(128);
        break;
      case subfield::kSenderName:
        fromName_.View(value(65));
        break;
      case subfield::kReceiverName:
        toName_.View(value(65));
        break;
      case subfield::kMsgId:
        AddControlLine("\x01MSGID: ", value(240));
        msgIdText_.View(value(240));
        break;
      case subfield::kReplyId:
        AddControlLine("\x01REPLY: ", value(240));
        break;
      case subfield::kSubject:
        subject_.View(value(100));
        break;
      case subfield::kPid:
        AddControlLine("\x01PID: ", value(240));
        break;
      case subfield::kTrace:
        AddControlLine("\x01Via ", value(240));
        break;
      case subfield::kEnclosedFile:
        if (HasFileAttach()) subject_.View(value(100));
        break;
      case subfield::kEnclosedFreq:
        if (HasFileRequest()) subject_.View(value(100));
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
      case subfield::kFlags:  // the kludge's own form: no colon
        AddControlLine(
            "\x01"
            "FLAGS ",
            value(240));
        break;
      case subfield::kTzUtc:
        AddControlLine("\x01TZUTC: ", value(240));
        break;
      default:
        break;
    }
  }

  // The text as far as the text file holds it; its size is asked again only
  // for a text that ends beyond what is known of it.
  const std::int64_t offset = HeaderField(kMsgTxtOffset);
  const std::int64_t end = offset + HeaderField(kMsgTxtLen);
  if (end > knownTextSize_) knownTextSize_ = std::max<std::int64_t>(RecordCount(textFile_, 1), 0);
  const std::int64_t textSize =
      std::min<std::int64_t>(knownTextSize_, std::numeric_limits<std::int32_t>::max());
  if (end > textSize) lastError_ = kPastEnd;
  textOffset_ = std::min(offset, textSize);
  textEnd_ = std::min(end, textSize) - 1;
}

void JamArea::RewindText() {
  lineOpen_ = false;
  textPos_ =
      controlFill_ > 0 ? -std::int32_t{controlFill_} : static_cast<std::int32_t>(textOffset_);
}

bool JamArea::AtTextEnd() {
  return textPos_ >= 0 && (textPos_ < textOffset_ || textPos_ > textEnd_);
}

// The control lines come first (negative positions), then the text, read
// through a window of 64 KiB that starts 80 bytes before the wanted position
// so that short steps back stay inside it. What lies before the control
// lines, or beyond what the text file gave, reads as zeros.
std::string_view JamArea::CharactersAhead() {
  static constexpr char kZero[1] = {'\0'};
  if (textPos_ < 0) {
    std::int64_t at = std::int64_t{controlFill_} + textPos_;
    if (at < 0) return std::string_view(kZero, 1);
    return std::string_view(controlLines_.data() + at, static_cast<std::size_t>(controlFill_ - at));
  }
  if (!textWindow_.Holds(textPos_, 1)) {
    if (ErrorWord result = textWindow_.Load(textFile_, std::max(textPos_ - 80, 0))) {
      lastError_ = result;
    }
    if (!textWindow_.Holds(textPos_, 1)) return std::string_view(kZero, 1);
  }
  return textWindow_.From(textPos_);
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
// the text file holds it. Nearly every line lies in the window already read;
// those are handed over and taken here directly, and CharactersAhead and
// MovePast serve the control lines and the reading of another window.
class JamArea::ReadText final : public WrappableText {
 public:
  explicit ReadText(JamArea& area) : area_(area) {}
  bool AtEnd() override { return area_.AtTextEnd(); }
  std::string_view Run() override {
    const std::int32_t at = area_.textPos_;
    if (at < 0) return area_.CharactersAhead();
    const std::string_view run =
        area_.textWindow_.Holds(at, 1) ? area_.textWindow_.From(at) : area_.CharactersAhead();
    return run.substr(0, static_cast<std::size_t>(area_.textEnd_ + 1 - at));
  }
  // Within a run of the text, which ends inside the text file's positions.
  void Take(std::size_t count) override {
    if (area_.textPos_ < 0) return area_.MovePast(count);
    area_.textPos_ += static_cast<std::int32_t>(count);
  }
  std::int32_t Position() override { return area_.textPos_; }
  void SetPosition(std::int32_t position) override { area_.textPos_ = position; }

 private:
  JamArea& area_;
};

// Lines are wrapped at most at 255 characters, the control lines first. A
// line that lies whole in the control lines or in the text window read last
// is taken here.
std::string_view JamArea::NextLineView(std::uint16_t maxLen) {
  const std::size_t limit = std::clamp<std::uint16_t>(maxLen, 1, 255);
  const std::int32_t at = textPos_;
  std::string_view run;
  if (at < 0) {
    if (at >= -std::int32_t{controlFill_}) {
      run =
          std::string_view(controlLines_.data() + controlFill_ + at, static_cast<std::size_t>(-at));
    }
  } else if (at >= textOffset_ && at <= textEnd_ && textWindow_.Holds(at, 1)) {
    run = textWindow_.From(at).substr(0, static_cast<std::size_t>(textEnd_ + 1 - at));
  }
  std::string_view line;
  std::size_t taken = 0;
  if (!run.empty() &&
      wrapping::LineLyingWhole(run, limit, SoftReturn::KeepsLineOpen, lineOpen_, line, taken)) {
    if (at < 0) {
      MovePast(taken);  // on to the text after the last control line
    } else {
      textPos_ = at + static_cast<std::int32_t>(taken);
    }
    return line;
  }
  ReadText text(*this);
  return NextWrappedLine(text, limit, SoftReturn::KeepsLineOpen, lineOpen_, lineBuffer_);
}

std::string_view JamArea::NextStoredLine(bool& endedByReturn) {
  ReadText text(*this);
  return NextStoredLineOf(text, lineBuffer_, endedByReturn);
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
  while (current_ <= KnownHighest()) {
    ++current_;
    const std::int64_t highest = HighestCovering(current_);
    if (current_ > highest) return;
    IndexRecord record;
    ErrorWord result = LocateIndex(current_, record);
    if (result == 0 && (record.LooksDeleted() ||
                        (record.userCrc != searchCrcs_[0] && record.userCrc != searchCrcs_[1]) ||
                        !HeaderBeginsAt(record.hdrOffset))) {
      continue;
    }
    KeepHeaderTexts();
    if (result == 0) result = ReadHeaderAt(record.hdrOffset);
    if (result != 0) {
      lastError_ = result;
      current_ = highest + 1;
      return;
    }
    heldNumber_ = current_;
    heldOffset_ = record.hdrOffset;
    if (HasReceived()) continue;
    toName_.Put({});
    Subfield field;
    for (std::uint64_t position = 0; NextSubfield(position, field);) {
      if (field.loId == subfield::kReceiverName) toName_.Put(field.data.substr(0, 65));
    }
    std::string upper = core::UpperCase(toName_.Text());
    if (upper == wanted[0] || upper == wanted[1]) return;
  }
}

// The header offset of the current message, whose header the buffer must
// hold: changes made to the header of another message are never written
// over this one.
ErrorWord JamArea::CurrentHeaderOffset(std::uint32_t& hdrOffset) {
  IndexRecord record;
  if (ErrorWord result = LocateIndex(current_, record)) return result;
  // A deleted number, or a damaged base, has no header there to write.
  if (!record.present || record.LooksDeleted()) return kPastEnd;
  if (heldNumber_ != current_ || heldOffset_ != record.hdrOffset) {
    return OwnCode(jam_error::kNoCurrentHeader);
  }
  hdrOffset = record.hdrOffset;
  return 0;
}

// Writes the fixed header of the current message back in place, never past
// the end of the header file.
ErrorWord JamArea::WriteFixedHeader() {
  std::uint32_t hdrOffset = 0;
  if (ErrorWord result = CurrentHeaderOffset(hdrOffset)) return result;
  if (std::int64_t{hdrOffset} + std::int64_t{kFixedSize} > RecordCount(headerFile_, 1)) {
    return kPastEnd;
  }
  headerWindow_.Forget();  // what is written here is read afresh
  return WriteAt(headerFile_, 1, hdrOffset, header_.data(), kFixedSize);
}

void JamArea::RewriteHeader() {
  lastError_ = 0;
  if (ReadOnly()) {
    lastError_ = OwnCode(jam_error::kReadOnly);
    return;
  }
  if (!LockArea()) {
    lastError_ = dos::kAccessDenied;
    return;
  }
  ErrorWord result = WriteFixedHeader();
  if (result != 0) lastError_ = result;
  UnlockArea();
}

// Marks the header deleted and the index record empty; header, subfields and
// text stay where they are. The header deleted is that of the current
// message, read first when the buffer holds another. The counters change
// only when both writes succeeded, and only the one index record is written,
// so records that other programs changed meanwhile are left as they are.
void JamArea::DeleteMessage() {
  lastError_ = 0;
  if (ReadOnly()) {
    lastError_ = OwnCode(jam_error::kReadOnly);
    return;
  }
  if (!FindOk()) {
    lastError_ = kPastEnd;
    return;
  }
  IndexRecord record;
  ErrorWord located = LocateIndex(current_, record);
  if (located == 0 && record.present && !record.LooksDeleted() &&
      (heldNumber_ != current_ || heldOffset_ != record.hdrOffset)) {
    const std::int64_t number = current_;
    KeepHeaderTexts();
    located = ReadHeaderAt(record.hdrOffset);
    if (located == 0) {
      heldNumber_ = number;
      heldOffset_ = record.hdrOffset;
    }
  }
  if (located != 0) {
    lastError_ = located;
    return;
  }
  if (IsRemoved()) return;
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
    indexWindow_.Forget();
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
  const std::uint8_t mode =
      ReadOnly() ? platform::open_mode::kReadShared : platform::open_mode::kReadWriteShared;
  if (ErrorWord result = file.Open(FileName(".JLR"), mode)) {
    return result;
  }
  std::array<std::uint8_t, std::size_t{100} * kLastReadRecordSize> block;
  for (std::int64_t first = 0;;) {
    std::uint32_t got = 0;
    ErrorWord result = ReadAt(file, kLastReadRecordSize, first, block.data(), 100, got);
    if (result != 0) return result;
    got = std::min<std::uint32_t>(got, 100);
    for (std::uint32_t i = 0; i < got; ++i) {
      const std::size_t at = std::size_t{i} * kLastReadRecordSize;
      if (core::GetU32(block.data(), at + kLastReadUserId) == static_cast<std::uint32_t>(user)) {
        position = first + i;
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), kLastReadRecordSize,
                    record.begin());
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
  if (ReadOnly()) {
    lastError_ = OwnCode(jam_error::kReadOnly);
    return;
  }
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
