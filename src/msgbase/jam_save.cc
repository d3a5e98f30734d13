// Composing a JAM message and appending it to the base: control lines become
// subfields, the text is kept in the text buffer and the spill file, and
// SaveMessage appends text, index record and header under the base's lock.
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/address.h"
#include "core/byte_fields.h"
#include "core/crc32.h"
#include "core/day_numbers.h"
#include "core/text.h"
#include "msgbase/jam_area.h"

namespace msgbase {

using namespace jam;
namespace dos = platform::dos;

namespace {

constexpr std::int32_t kTextBufferSize = 4000;

// No byte of a message lies beyond this offset of the text or header file:
// readers take offsets and lengths as signed 32-bit numbers.
constexpr std::int64_t kReachableEnd = 0x7FFFFFFF;

// The line begins with the keyword as a word of its own ("FLAGS DIR",
// "TZUTC: 0100"), not as part of a longer one.
bool StartsWithWord(std::string_view line, std::string_view keyword) {
  return line.starts_with(keyword) && (line.size() == keyword.size() ||
                                       line[keyword.size()] == ' ' || line[keyword.size()] == ':');
}

}  // namespace

void JamArea::PutDestAddr(const FidoAddress& addr) {
  destPending_ = false;
  destAddr_ = addr;
}
void JamArea::PutOrigAddr(const FidoAddress& addr) {
  origPending_ = false;
  origAddr_ = addr;
}
void JamArea::PutFromName(std::string_view s) { fromName_.Put(s.substr(0, 65)); }
void JamArea::PutToName(std::string_view s) { toName_.Put(s.substr(0, 65)); }
void JamArea::PutSubject(std::string_view s) { subject_.Put(s.substr(0, 100)); }
void JamArea::PutCost(std::uint16_t cost) { PutHeaderField(kMsgCost, cost); }
void JamArea::PutReplyTo(std::int32_t n) {
  PutHeaderField(kMsgReplyTo, static_cast<std::uint32_t>(n));
}
void JamArea::PutFirstReply(std::int32_t n) {
  PutHeaderField(kMsgReply1st, static_cast<std::uint32_t>(n));
}
void JamArea::PutNextSiblingReply(std::int32_t n) {
  PutHeaderField(kMsgReplyNext, static_cast<std::uint32_t>(n));
}
void JamArea::PutDateText(std::string_view s) {
  SettleDateTexts();
  dateText_ = s.substr(0, 8);
}
void JamArea::PutTimeText(std::string_view s) {
  SettleDateTexts();
  timeText_ = s.substr(0, 5);
}

void JamArea::SetAttribute(std::uint32_t bit, bool on) {
  std::uint32_t value = HeaderField(kMsgAttribute);
  PutHeaderField(kMsgAttribute, on ? value | bit : value & ~bit);
}

void JamArea::MarkLocal(bool on) { SetAttribute(attribute::kLocal, on); }
void JamArea::MarkHold(bool on) { SetAttribute(attribute::kHold, on); }
void JamArea::MarkReceived(bool on) { SetAttribute(attribute::kRead, on); }
void JamArea::MarkPrivate(bool on) { SetAttribute(attribute::kPrivate, on); }
void JamArea::MarkCrash(bool on) { SetAttribute(attribute::kCrash, on); }
void JamArea::MarkDirect(bool on) { SetAttribute(attribute::kDirect, on); }
void JamArea::MarkKillSent(bool on) { SetAttribute(attribute::kKillSent, on); }
void JamArea::MarkSent(bool on) { SetAttribute(attribute::kSent, on); }
void JamArea::MarkFileAttach(bool on) { SetAttribute(attribute::kFileAttach, on); }
void JamArea::MarkReceiptRequest(bool on) { SetAttribute(attribute::kReceiptReq, on); }
void JamArea::MarkAuditRequest(bool on) { SetAttribute(attribute::kConfirmReq, on); }
void JamArea::MarkIsReceipt(bool) {}  // JAM has no such attribute
void JamArea::MarkFileRequest(bool on) { SetAttribute(attribute::kFileRequest, on); }

void JamArea::BeginNewMessage() {
  DiscardSpillFile();
  spillError_ = 0;
  textPos_ = 0;
  bufferStart_ = 0;
  msgIdText_.Keep();  // the MSGID read last stays known
  header_.fill(0);
  heldNumber_ = -1;
  PutHeaderField(kMsgIdCrc, kNoCrc);
  PutHeaderField(kMsgReplyCrc, kNoCrc);
  PutHeaderField(kMsgPasswordCrc, kNoCrc);
  for (HeaderText* text : {&fromName_, &toName_, &subject_}) text->Put({});
  destAddr_ = {};
  origAddr_ = {};
  datesPending_ = false;
  origPending_ = false;
  destPending_ = false;
  std::uint32_t now = core::PackedNow();
  dateText_ = core::PackedDateText(now);
  timeText_ = core::PackedTimeText(now).substr(0, 5);
}

void JamArea::AppendChar(char c) {
  if (c == '\r') {
    lineOpen_ = false;
  } else if (c != '\n') {
    lineOpen_ = true;
  }
  if (textPos_ < bufferStart_) {
    // Composing began without BeginNewMessage, after reading: start empty.
    textPos_ = 0;
    bufferStart_ = 0;
  }
  if (textPos_ - bufferStart_ >= kTextBufferSize) {
    ErrorWord result = SpillTextBuffer();
    if (result != 0) {
      lastError_ = result;
      if (spillError_ == 0) spillError_ = result;
    }
    bufferStart_ = textPos_;
  }
  text_[static_cast<std::size_t>(textPos_ - bufferStart_)] = c;
  ++textPos_;
}

void JamArea::AppendText(std::string_view s) {
  for (char c : s) AppendChar(c);
}

void JamArea::AppendLine(std::string_view s) {
  AppendText(s);
  AppendChar('\r');
}

ErrorWord JamArea::SpillTextBuffer() {
  if (bufferStart_ == 0) {
    std::string name = core::TempFileName("");
    if (name.empty()) return dos::kPathNotFound;
    spillName_ = name;
    if (ErrorWord result = spillFile_.Open(name, platform::open_mode::kReadWriteShared)) {
      DiscardSpillFile();
      return result;
    }
  }
  if (!spillFile_.IsOpen()) return dos::kFileNotOpen;
  return spillFile_.WriteAt(bufferStart_, text_.data(), kTextBufferSize);
}

void JamArea::DiscardSpillFile() {
  if (spillName_.empty()) return;
  if (spillFile_.IsOpen()) spillFile_.Close();
  platform::CurrentEnv().Erase(spillName_);
  spillName_.clear();
}

void JamArea::AddSubfield(std::uint16_t loId, std::string_view data) {
  std::uint64_t used = HeaderField(kMsgSubfieldLen);
  if (used + kSubfieldHead + data.size() >= kSubfieldRoom) return;  // no room: dropped
  std::uint8_t* at = header_.data() + kFixedSize + used;
  core::PutU16(at, 0, loId);
  core::PutU16(at, 2, 0);
  core::PutU32(at, 4, static_cast<std::uint32_t>(data.size()));
  std::memcpy(at + kSubfieldHead, data.data(), data.size());
  PutHeaderField(kMsgSubfieldLen, static_cast<std::uint32_t>(used + kSubfieldHead + data.size()));
}

void JamArea::AppendControlLine(std::string_view s) {
  if (!s.empty() && s.front() == '\x01') s.remove_prefix(1);
  // The value behind the keyword: leading colons, then blanks at both ends go.
  auto value = [s](std::size_t from, std::size_t limit) {
    std::string rest = core::TrimLeftChar(s.substr(std::min(from, s.size())), ':');
    return core::TrimChar(rest, ' ').substr(0, limit);
  };
  if (s.starts_with("PID")) {
    AddSubfield(subfield::kPid, value(3, 40));
  } else if (s.starts_with("MSGID")) {
    std::string msgId = value(5, 100);
    AddSubfield(subfield::kMsgId, msgId);
    PutHeaderField(kMsgIdCrc, core::NameCrc(msgId));
  } else if (s.starts_with("INTL") || s.starts_with("TOPT") || s.starts_with("FMPT")) {
    // The addresses travel in the DADDRESS and OADDRESS subfields.
  } else if (s.starts_with("REPLY:")) {  // not REPLYADDR, REPLYTO: those are kludges
    std::string reply = value(5, 100);
    AddSubfield(subfield::kReplyId, reply);
    PutHeaderField(kMsgReplyCrc, core::NameCrc(reply));
  } else if (s.starts_with("PATH")) {
    AddSubfield(subfield::kPath2d, value(4, std::string::npos));
  } else if (StartsWithWord(s, "FLAGS")) {
    // Tossers pass FLAGS on from its own subfield and drop kludge subfields.
    AddSubfield(subfield::kFlags, value(5, std::string::npos));
  } else if (StartsWithWord(s, "TZUTC")) {
    AddSubfield(subfield::kTzUtc, value(5, std::string::npos));
  } else {
    AddSubfield(subfield::kFtsKludge, core::TrimChar(s, ' '));
  }
}

std::uint32_t JamArea::DateWrittenSeconds() const {
  auto piece = [](const std::string& text, std::size_t from) {
    return static_cast<std::uint16_t>(core::StrToLong(text.substr(std::min(from, text.size()), 2)));
  };
  core::DateTimeFields fields;
  fields.Month = piece(dateText_, 0);
  fields.Day = piece(dateText_, 3);
  std::uint16_t year = piece(dateText_, 6);
  fields.Year = static_cast<std::uint16_t>(year + (year >= 80 ? 1900 : 2000));
  fields.Hour = piece(timeText_, 0);
  fields.Min = piece(timeText_, 3);
  return core::DateTimeToUnsignedSeconds(fields);
}

ErrorWord JamArea::DoSaveMessage() {
  if (ReadOnly()) return OwnCode(jam_error::kReadOnly);
  // A message saved from a header read keeps that header's values.
  SettleDateTexts();
  SettleAddresses();
  if (lineOpen_) {
    AppendChar('\r');
    AppendChar('\n');
  }
  core::PutU32(header_.data(), kMsgSignature, kSignature);
  static constexpr std::uint32_t kTypeBits[] = {attribute::kTypeLocal, attribute::kTypeEcho,
                                                attribute::kTypeNet};
  if (MailKindValue() < std::size(kTypeBits)) SetAttribute(kTypeBits[MailKindValue()], true);
  core::PutU16(header_.data(), kMsgRevision, 1);
  PutHeaderField(kMsgDateProcessed,
                 core::DateTimeToUnsignedSeconds(core::UnpackDateTime(core::PackedNow())));
  PutHeaderField(kMsgDateWritten, DateWrittenSeconds());

  NoteRepair(0);
  if (!LockArea()) return dos::kAccessDenied;
  ErrorWord result = AppendMessage();
  UnlockArea();
  ForgetWhatWasRead();
  heldNumber_ = -1;
  return result;
}

// The walk of ExamineTail: which ends of the files it has met, the fixed
// header read last, and its steps.
class JamArea::TailWalk {
 public:
  TailWalk(JamArea& area, std::int64_t indexCount, std::int64_t headerSize, std::int64_t textSize,
           Tail& tail)
      : area_(area),
        indexCount_(indexCount),
        headerSize_(headerSize),
        textSize_(textSize),
        tail_(tail),
        headerEndMet_(headerSize <= std::int64_t{kBlockSize}) {}  // no header to reach past

  // From the last index record back, until both ends are met.
  ErrorWord BackFromTheLastRecord() {
    for (std::int64_t k = indexCount_ - 1; k >= 0 && !EndsMet(); --k) {
      if (ErrorWord result = LookAtRecord(k)) return result;
    }
    return 0;
  }

  // Follows the headers that lie side by side from `next` on, as long as
  // the ends are not both met, noting those a writer stopped before
  // indexing. `result` is the error of the read that ended the run.
  ErrorWord FollowHeaders(std::int64_t next, ErrorWord& result) {
    while (!EndsMet() && HeaderAt(next, result)) {
      if (ErrorWord noted = NoteUnindexed(next)) return noted;
      next = Examine(next);
    }
    return 0;
  }

  ErrorWord EveryIndexedHeader() {
    for (std::int64_t k = 0; k < indexCount_; ++k) {
      IndexRecord record;
      if (ErrorWord result = area_.LocateIndex(area_.BaseNumber() + k, record)) return result;
      if (!record.present) return dos::kDiskRead;
      ErrorWord result = 0;
      if (!record.LooksDeleted() && HeaderAt(record.hdrOffset, result)) Examine(record.hdrOffset);
      if (result != 0) return result;
    }
    return 0;
  }

 private:
  bool EndsMet() const { return headerEndMet_ && textEndMet_; }

  // Reads the fixed header at `at` into fixed_: false when none begins there.
  bool HeaderAt(std::int64_t at, ErrorWord& result) {
    std::size_t got = 0;
    result = 0;
    if (at >= std::int64_t{kBlockSize} && at + std::int64_t{kFixedSize} <= headerSize_) {
      result = area_.headerWindow_.ReadAt(area_.headerFile_, at, fixed_.data(), kFixedSize, got);
    }
    return got == kFixedSize && core::GetU32(fixed_.data(), kMsgSignature) == kSignature;
  }

  // Lists the cuts of the header in fixed_ and which ends of the files it
  // meets; gives back where its subfields say it ends.
  std::int64_t Examine(std::int64_t at) {
    const std::uint32_t subfieldLen = core::GetU32(fixed_.data(), kMsgSubfieldLen);
    const std::int64_t headerEnd = at + std::int64_t{kFixedSize} + subfieldLen;
    tail_.headers.push_back({at, headerEnd});
    if (headerEnd > headerSize_) {
      tail_.repairs.push_back({&area_.headerFile_, at, at + std::int64_t{kMsgSubfieldLen},
                               subfieldLen,
                               static_cast<std::uint32_t>(headerSize_ - at - kFixedSize)});
      tail_.cutMessages = true;
    }
    headerEndMet_ |= headerEnd >= headerSize_;
    const std::int64_t txtOffset = core::GetU32(fixed_.data(), kMsgTxtOffset);
    const std::uint32_t txtLen = core::GetU32(fixed_.data(), kMsgTxtLen);
    if (txtOffset + txtLen > textSize_) {
      const std::int64_t held = std::max<std::int64_t>(textSize_ - txtOffset, 0);
      tail_.repairs.push_back({&area_.headerFile_, at, at + std::int64_t{kMsgTxtLen}, txtLen,
                               static_cast<std::uint32_t>(held)});
      tail_.cutMessages = true;
    }
    textEndMet_ |= txtLen > 0 && txtOffset < textSize_ && txtOffset + txtLen >= textSize_;
    return headerEnd;
  }

  // A whole header in fixed_ that carries the number next in turn, and is
  // not deleted, is a message a writer stopped before indexing.
  ErrorWord NoteUnindexed(std::int64_t at) {
    const std::int64_t nextNumber =
        area_.BaseNumber() + indexCount_ + static_cast<std::int64_t>(tail_.unindexed.size());
    const std::int64_t headerEnd =
        at + std::int64_t{kFixedSize} + core::GetU32(fixed_.data(), kMsgSubfieldLen);
    if (core::GetU32(fixed_.data(), kMsgNumber) != nextNumber || headerEnd > headerSize_ ||
        (core::GetU32(fixed_.data(), kMsgAttribute) & attribute::kDeleted) != 0) {
      return 0;
    }
    std::uint32_t crc = kNoCrc;
    if (ErrorWord result = area_.ReceiverCrcOf(at, fixed_.data(), crc)) return result;
    tail_.unindexed.push_back({at, crc});
    return 0;
  }

  // Index record k on the way back: passed over when deleted, marked
  // deleted when it is an orphan, else its message's header is examined.
  ErrorWord LookAtRecord(std::int64_t k) {
    IndexRecord record;
    if (ErrorWord result = area_.LocateIndex(area_.BaseNumber() + k, record)) return result;
    if (!record.present) return dos::kDiskRead;           // the index shrank under the lock
    if ((record.hdrOffset & 0x80000000u) != 0) return 0;  // deleted
    ErrorWord result = 0;
    if (!HeaderAt(record.hdrOffset, result)) {
      if (result != 0) return result;
      const bool reachesPastTheEnd =
          record.hdrOffset >= kBlockSize &&
          std::int64_t{record.hdrOffset} + std::int64_t{kFixedSize} > headerSize_;
      if (!messageFound_ || reachesPastTheEnd) MarkOrphan(k, record);
      return 0;
    }
    const std::int64_t next = Examine(record.hdrOffset);
    // Behind the last message's header may lie headers no record stands
    // for (a deleted last message's): they are followed, so that deleting
    // the last message does not send the next post through the whole index.
    if (!messageFound_) {
      if (ErrorWord noted = FollowHeaders(next, result)) return noted;
    }
    messageFound_ = true;
    return result;
  }

  void MarkOrphan(std::int64_t k, const IndexRecord& record) {
    const std::int64_t field = k * kIndexRecordSize;
    tail_.repairs.push_back({&area_.indexFile_, -1, field, record.userCrc, kNoCrc});
    tail_.repairs.push_back({&area_.indexFile_, -1, field + 4, record.hdrOffset, kNoCrc});
    ++tail_.orphans;
  }

  JamArea& area_;
  const std::int64_t indexCount_;
  const std::int64_t headerSize_;
  const std::int64_t textSize_;
  Tail& tail_;
  bool headerEndMet_;
  bool textEndMet_ = false;
  bool messageFound_ = false;
  std::array<std::uint8_t, kFixedSize> fixed_{};
};

// Looks at the end of the base before a save, from the last index record
// back, and lists what the save sets right before it writes its message:
// - Orphans: records after the last message that point at or past the end
//   of the header file, or at no header (the header block included), as a
//   post cut short leaves them (or an older writer that appended the index
//   record before the header). The new header would be written where such
//   a record points, so that two numbers would share it: each is marked
//   deleted instead, as the message it stands for was never complete. So is
//   any record the walk meets that points at a header cut short by the end
//   of the header file (a writer stopped within it): the new header would
//   become the rest of it, and a message no one wrote would read there.
// - Cut messages: a writer stopped while writing a header's subfields or a
//   message's text leaves a file shorter than the header says, and the new
//   header or text, appended at the file's end, would become the rest of
//   that message. Its SubfieldLen or TxtLen is cut to what the file holds,
//   which is all that readers read of it before.
// The walk goes back until it has met the headers that end the header file
// and the text file: a message elsewhere could reach past either end only
// over one of those, whose bytes are then no longer its own. In a base that
// other programs append to, the last record is that message and the walk
// looks at one header; a deleted last message's header is found right
// behind the header of the message before it. Records sharing a header, or
// a message rewritten in the middle, make the walk go further back, once,
// since the report saved then ends both files. Deleted records, records at
// no header and messages without text are passed over. Once a message must
// be cut, every header an index record stands for is examined as well.
ErrorWord JamArea::ExamineTail(std::int64_t indexCount, std::int64_t headerSize,
                               std::int64_t textSize, Tail& tail) {
  TailWalk walk(*this, indexCount, headerSize, textSize, tail);
  if (ErrorWord result = walk.BackFromTheLastRecord()) return result;
  // A base whose only messages were never indexed.
  if (indexCount == 0) {
    ErrorWord result = 0;
    if (ErrorWord noted = walk.FollowHeaders(kBlockSize, result)) return noted;
    if (result != 0) return result;
  }
  // A message to be cut means a writer stopped; then every header an index
  // record stands for is looked at, once, through the read window: any of
  // them may reach past the end of a file as well (two messages claiming
  // the same bytes there), or over the bytes a cut would change.
  if (tail.cutMessages) {
    if (ErrorWord result = walk.EveryIndexedHeader()) return result;
  }
  return RepairsStayInTheirHeaders(tail);
}

// A header whose subfields run over another header (a damaged base, not a
// writer stopped) cannot be cut without changing what the other message
// reads: such a base is refused.
ErrorWord JamArea::RepairsStayInTheirHeaders(const Tail& tail) {
  for (const Repair& repair : tail.repairs) {
    if (repair.header < 0) continue;  // an index record
    for (const auto& [start, end] : tail.headers) {
      if (start != repair.header && repair.offset + 4 > start && repair.offset < end) {
        return OwnCode(jam_error::kHeadersOverlap);
      }
    }
  }
  return 0;
}

// Writes the repairs; a failure puts back those written so far. Every
// orphan marked deleted counts as a change of the base.
ErrorWord JamArea::ApplyRepairs(Tail& tail) {
  for (; tail.applied < tail.repairs.size(); ++tail.applied) {
    const Repair& repair = tail.repairs[tail.applied];
    std::array<std::uint8_t, 4> bytes{};
    core::PutU32(bytes.data(), 0, repair.mended);
    if (ErrorWord result = repair.file->WriteAt(repair.offset, bytes.data(), bytes.size())) {
      UndoRepairs(tail);
      return result;
    }
  }
  PutBlockField(kBlockModCounter, BlockField(kBlockModCounter) + tail.orphans);
  return 0;
}

// Puts the fields repaired back as they were stored, for a save that failed.
void JamArea::UndoRepairs(Tail& tail) {
  for (; tail.applied > 0; --tail.applied) {
    const Repair& repair = tail.repairs[tail.applied - 1];
    std::array<std::uint8_t, 4> bytes{};
    core::PutU32(bytes.data(), 0, repair.stored);
    repair.file->WriteAt(repair.offset, bytes.data(), bytes.size());
  }
}

// Steps under the lock: all file positions are taken while it is held, so
// text, index record and header of one message agree when other programs
// append to the same base. Everything that can refuse the message is
// checked before anything is written. The order keeps the base readable
// wherever the program is stopped: the repairs of the base's end, the text
// and the header, which nothing points at yet, then the index record that
// makes the message, then the counters (under the outermost lock here,
// before the lock is let go). A failure of any write takes every file back
// to what it was before the save.
ErrorWord JamArea::AppendMessage() {
  if (spillError_ != 0) return spillError_;
  if (BlockField(kBlockSignature) != kSignature) return OwnCode(jam_error::kNotABase);
  ForgetWhatWasRead();  // other programs may have written since
  const std::int64_t textSize = RecordCount(textFile_, 1);
  const std::int64_t indexCount = RecordCount(indexFile_, kIndexRecordSize);
  const std::int64_t headerSize = RecordCount(headerFile_, 1);
  if (textSize < 0 || indexCount < 0 || headerSize < 0) return dos::kDiskRead;

  const std::uint32_t subfieldsBefore = HeaderField(kMsgSubfieldLen);
  const std::array<std::uint8_t, kBlockSize> blockBefore = block_;
  auto refuse = [&](ErrorWord result) {
    block_ = blockBefore;                              // UnlockArea puts the old counters back
    PutHeaderField(kMsgSubfieldLen, subfieldsBefore);  // a repeated save adds them once
    return result;
  };

  // An empty base numbered from 0 would give its first message a number no
  // reader takes for a message: it starts at 1.
  if (indexCount == 0 && BlockField(kBlockBaseMsgNum) == 0) PutBlockField(kBlockBaseMsgNum, 1);

  Tail tail;
  if (ErrorWord result = ExamineTail(indexCount, headerSize, textSize, tail)) {
    return refuse(result);
  }
  // Messages a stopped writer left without their index records take the
  // numbers their headers carry, before this one.
  const auto unindexed = static_cast<std::int64_t>(tail.unindexed.size());
  const std::int64_t number = indexCount + unindexed + BlockField(kBlockBaseMsgNum);
  if (number > std::numeric_limits<std::int32_t>::max()) {
    return refuse(OwnCode(jam_error::kNumbersUsedUp));
  }

  // The subfields are added behind those the buffer holds, which the texts
  // viewed there lie in; the names are the area's own from here on.
  if (!toName_.Empty()) AddSubfield(subfield::kReceiverName, toName_.Keep());
  if (!fromName_.Empty()) AddSubfield(subfield::kSenderName, fromName_.Keep());
  if (!subject_.Empty()) {
    AddSubfield(HasFileRequest() ? subfield::kEnclosedFreq : subfield::kSubject, subject_.Keep());
  }
  if (destAddr_ != FidoAddress{}) AddSubfield(subfield::kDAddress, core::AddressText(destAddr_));
  if (origAddr_ != FidoAddress{}) AddSubfield(subfield::kOAddress, core::AddressText(origAddr_));
  const std::uint32_t headerBytes = kFixedSize + HeaderField(kMsgSubfieldLen);
  if (textSize + textPos_ > kReachableEnd || headerSize + headerBytes > kReachableEnd) {
    return refuse(OwnCode(jam_error::kBaseFull));
  }
  PutHeaderField(kMsgTxtOffset, static_cast<std::uint32_t>(textSize));
  PutHeaderField(kMsgNumber, static_cast<std::uint32_t>(number));
  PutHeaderField(kMsgTxtLen, static_cast<std::uint32_t>(textPos_));

  ErrorWord result = ApplyRepairs(tail);
  if (result == 0) result = WriteText(textSize);
  if (result == 0) result = WriteAt(headerFile_, 1, headerSize, header_.data(), headerBytes);
  if (result == 0) {
    std::vector<std::uint8_t> records(static_cast<std::size_t>(unindexed + 1) * kIndexRecordSize);
    for (std::size_t i = 0; i < tail.unindexed.size(); ++i) {
      core::PutU32(records.data(), i * kIndexRecordSize, tail.unindexed[i].second);
      core::PutU32(records.data(), i * kIndexRecordSize + 4,
                   static_cast<std::uint32_t>(tail.unindexed[i].first));
    }
    const std::size_t own = tail.unindexed.size() * kIndexRecordSize;
    core::PutU32(records.data(), own, core::NameCrc(toName_.Keep()));
    core::PutU32(records.data(), own + 4, static_cast<std::uint32_t>(headerSize));
    result = WriteAt(indexFile_, kIndexRecordSize, indexCount, records.data(),
                     static_cast<std::size_t>(unindexed + 1));
  }
  if (result == 0) {
    const auto added = static_cast<std::uint32_t>(unindexed + 1);
    PutBlockField(kBlockActiveMsgs, BlockField(kBlockActiveMsgs) + added);
    PutBlockField(kBlockModCounter, BlockField(kBlockModCounter) + added);
    if (lockDepth_ == 1) result = WriteBlockImage();
  }
  if (result != 0) {
    for (auto [file, size] :
         {std::pair{&textFile_, textSize}, std::pair{&indexFile_, indexCount * kIndexRecordSize},
          std::pair{&headerFile_, headerSize}}) {
      file->Truncate(size);
    }
    UndoRepairs(tail);
    return refuse(result);
  }
  if (tail.cutMessages) {
    NoteRepair(jam_error::kCutMessagesClosed);
  } else if (!tail.unindexed.empty()) {
    NoteRepair(jam_error::kUnindexedHeadersIndexed);
  } else if (tail.orphans > 0) {
    NoteRepair(jam_error::kOrphansSkipped);
  }
  DiscardSpillFile();
  return 0;
}

// In the order a save writes them: the text, the header (with the header
// block), the index.
ErrorWord JamArea::SyncArea() {
  for (core::SharedFile* file : {&textFile_, &headerFile_, &indexFile_}) {
    if (ErrorWord result = file->Sync()) return result;
  }
  return 0;
}

ErrorWord JamArea::ReceiverCrcOf(std::int64_t at, const std::uint8_t* fixed, std::uint32_t& crc) {
  const std::uint32_t length = core::GetU32(fixed, kMsgSubfieldLen);
  std::vector<std::uint8_t> subfields(length);
  std::size_t got = 0;
  if (ErrorWord result = headerWindow_.ReadAt(headerFile_, at + std::int64_t{kFixedSize},
                                              subfields.data(), length, got)) {
    return result;
  }
  for (std::size_t pos = 0; pos + kSubfieldHead <= got;) {
    const std::uint16_t id = core::GetU16(subfields.data(), pos);
    const std::uint32_t size = core::GetU32(subfields.data(), pos + 4);
    if (size > got - pos - kSubfieldHead) break;
    if (id == subfield::kReceiverName) {
      crc = core::NameCrc(std::string_view(
          reinterpret_cast<const char*>(subfields.data()) + pos + kSubfieldHead, size));
      break;
    }
    pos += kSubfieldHead + size;
  }
  return 0;
}

// Appends the composed text at `offset`, the end of the text file: first
// what went to the spill file, then what is still in the text buffer. The
// spill file is kept until the whole save succeeded, so a failed save can be
// repeated.
ErrorWord JamArea::WriteText(std::int64_t offset) {
  if (bufferStart_ > 0) {
    if (!spillFile_.IsOpen()) return dos::kFileNotOpen;  // saved already
    std::array<std::uint8_t, 4001> block;
    for (std::int64_t done = 0; done < bufferStart_;) {
      std::size_t got = 0;
      const auto wanted = static_cast<std::size_t>(
          std::min<std::int64_t>(bufferStart_ - done, static_cast<std::int64_t>(block.size())));
      if (ErrorWord result = spillFile_.ReadAt(done, block.data(), wanted, got)) return result;
      if (got == 0) return dos::kDiskRead;
      if (ErrorWord result = textFile_.WriteAt(offset + done, block.data(), got)) return result;
      done += static_cast<std::int64_t>(got);
    }
  }
  const auto held = static_cast<std::size_t>(textPos_ - bufferStart_);
  if (held == 0) return 0;
  return textFile_.WriteAt(offset + bufferStart_, text_.data(), held);
}

}  // namespace msgbase
