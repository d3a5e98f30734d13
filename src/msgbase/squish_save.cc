// The write side of the Squish store: composing a message, placing it in a
// free frame or at the end of the data file, linking it into the message
// chain, keeping the base within its maximum count, and deleting messages.
#include <algorithm>
#include <array>
#include <set>

#include "core/byte_fields.h"
#include "core/text.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "platform/dos_error.h"

namespace msgbase {

using namespace squish;

namespace {

// Characters `first` to `first + count - 1` (counted from 1) of `text`, as
// far as it reaches.
std::string_view Piece(std::string_view text, std::size_t first, std::size_t count) {
  if (first > text.size()) return {};
  return text.substr(first - 1, count);
}

void PutAddress(std::uint8_t* field, const FidoAddress& addr) {
  core::PutU16(field, 0, addr.Zone);
  core::PutU16(field, 2, addr.Net);
  core::PutU16(field, 4, addr.Node);
  core::PutU16(field, 6, addr.Point);
}

// Squish keeps a DOS date and time with the date word first.
void PutDosDateTime(std::uint8_t* field, std::uint32_t packed) {
  core::PutU16(field, 0, static_cast<std::uint16_t>(packed >> 16));
  core::PutU16(field, 2, static_cast<std::uint16_t>(packed & 0xFFFF));
}

}  // namespace

void SquishArea::BeginNewMessage() {
  messageHeader_.fill(0);
  frameHeader_ = {};
  ClearText();
  control_.clear();
  controlFrame_ = 0;
  dateText_.clear();
  timeText_.clear();
}

void SquishArea::PutDestAddr(const FidoAddress& addr) {
  PutAddress(messageHeader_.data() + kMsgDest, addr);
}

void SquishArea::PutOrigAddr(const FidoAddress& addr) {
  PutAddress(messageHeader_.data() + kMsgOrig, addr);
}

void SquishArea::PutFromName(std::string_view s) {
  core::StrToAsciiz(s, kNameSize, messageHeader_.data() + kMsgFrom);
}

void SquishArea::PutToName(std::string_view s) {
  core::StrToAsciiz(s, kNameSize, messageHeader_.data() + kMsgTo);
}

void SquishArea::PutSubject(std::string_view s) {
  core::StrToAsciiz(s, kSubjSize, messageHeader_.data() + kMsgSubj);
}

void SquishArea::PutReplyTo(std::int32_t n) {
  core::PutU32(messageHeader_.data(), kMsgReplyTo, static_cast<std::uint32_t>(n));
}

void SquishArea::PutFirstReply(std::int32_t n) {
  core::PutU32(messageHeader_.data(), kMsgReplies, static_cast<std::uint32_t>(n));
}

void SquishArea::PutDateText(std::string_view s) { dateText_ = s.substr(0, 8); }

void SquishArea::PutTimeText(std::string_view s) { timeText_ = s.substr(0, 8); }

void SquishArea::SetAttributeBits(bool on, std::uint32_t bits) {
  std::uint32_t attr = Attributes();
  attr = on ? (attr | bits) : (attr & ~bits);
  core::PutU32(messageHeader_.data(), kMsgAttr, attr);
}

void SquishArea::MarkLocal(bool on) { SetAttributeBits(on, kAttrLocal); }
void SquishArea::MarkHold(bool on) { SetAttributeBits(on, kAttrHold); }
void SquishArea::MarkReceived(bool on) { SetAttributeBits(on, kAttrReceived); }
void SquishArea::MarkPrivate(bool on) { SetAttributeBits(on, kAttrPrivate); }
void SquishArea::MarkCrash(bool on) { SetAttributeBits(on, kAttrCrash); }
void SquishArea::MarkDirect(bool) {}  // Squish has no Direct attribute
void SquishArea::MarkKillSent(bool on) { SetAttributeBits(on, kAttrKillSent); }
void SquishArea::MarkSent(bool on) { SetAttributeBits(on, kAttrSent); }
void SquishArea::MarkFileAttach(bool on) { SetAttributeBits(on, kAttrFileAttach); }
void SquishArea::MarkReceiptRequest(bool on) { SetAttributeBits(on, kAttrReceiptRequest); }
void SquishArea::MarkAuditRequest(bool on) { SetAttributeBits(on, kAttrAuditRequest); }
void SquishArea::MarkIsReceipt(bool on) { SetAttributeBits(on, kAttrIsReceipt); }
void SquishArea::MarkFileRequest(bool on) { SetAttributeBits(on, kAttrFileRequest); }

// An echomail message still to be exported is one not yet Scanned.
void SquishArea::MarkEcho(bool on) { SetAttributeBits(!on, kAttrScanned); }

void SquishArea::PutMailKind(std::uint8_t) {}  // the kind shows in the control lines only

// A text holds at most 34000 characters; the rest is dropped.
void SquishArea::AppendChar(char c) {
  if (textLength_ < kTextCapacity) text_[textLength_++] = static_cast<std::uint8_t>(c);
  ForgetTextZero();
}

void SquishArea::AppendText(std::string_view s) {
  for (char c : s) AppendChar(c);
}

void SquishArea::AppendLine(std::string_view s) {
  AppendText(s);
  AppendChar('\r');
}

// Control lines go to the control area, joined: each begins with SOH and
// none has a line end. The SOH is added when the caller left it off.
void SquishArea::AppendControlLine(std::string_view s) {
  if (!s.empty() && s.front() == '\x01') s.remove_prefix(1);
  std::string line(1, '\x01');
  for (char c : s) {
    if (c != '\r' && c != '\n' && c != '\0') line += c;
  }
  // Room is kept for the zero byte that ends the area.
  if (control_.size() + line.size() < kControlCapacity) control_ += line;
}

std::int32_t SquishArea::HighestNumber() {
  return static_cast<std::int32_t>(BaseField(kBaseUid) - 1);
}

ErrorWord SquishArea::DoSaveMessage() {
  if (!Writable()) return OwnCode(squish_error::kReadOnly);
  AppendChar('\0');

  core::DateTimeFields fields;
  const std::int32_t year = core::StrToLong(Piece(dateText_, 7, 2));
  fields.Year = static_cast<std::uint16_t>(year > 79 ? 1900 + year : 2000 + year);
  fields.Month = static_cast<std::uint16_t>(core::StrToLong(Piece(dateText_, 1, 2)));
  fields.Day = static_cast<std::uint16_t>(core::StrToLong(Piece(dateText_, 4, 2)));
  fields.Hour = static_cast<std::uint16_t>(core::StrToLong(Piece(timeText_, 1, 2)));
  fields.Min = static_cast<std::uint16_t>(core::StrToLong(Piece(timeText_, 4, 2)));
  fields.Sec = 0;
  const std::string ftscDate =
      core::FormatDateTime("DD NNN YY  ", fields) + std::string(Piece(timeText_, 1, 5)) + ":00";
  core::StrToAsciiz(ftscDate, kFtscDateSize, messageHeader_.data() + kMsgFtscDate);
  PutDosDateTime(messageHeader_.data() + kMsgDateWritten, core::PackDateTime(fields));
  PutDosDateTime(messageHeader_.data() + kMsgDateArrived, core::PackedNow());

  LockScope lock(*this);
  if (!lock.Held()) return OwnCode(squish_error::kNotLocked);
  const ErrorWord result = StoreComposedMessage();
  const ErrorWord writeBack = lock.Release();
  return result != 0 ? result : writeBack;
}

// Places the composed message under the lock. Every frame header changed on
// disk is journalled; if any read or write fails, the journal is written back
// and the base header and free-frame cache are restored, so the chains stay
// as they were and hold only whole messages.
ErrorWord SquishArea::StoreComposedMessage() {
  if (BaseField(kBaseNumMsg) >= kMaxIndexRecords)
    return lastError_ = OwnCode(squish_error::kIndexFull);
  // Mended under the lock before anything is placed; the mend is written
  // back with the new message, or alone when the save fails.
  ErrorWord repair = MendIndexBehindCount();
  // A next identifier of 0 (a base header another program left so) numbers
  // the message behind the highest one the index holds; one beyond 2^31 - 1
  // would give a message no reader can reach.
  std::uint64_t next = BaseField(kBaseUid);
  if (next == 0) next = std::uint64_t{static_cast<std::uint32_t>(HighestIdentifier())} + 1;
  if (next > 0x7FFFFFFFu) return lastError_ = OwnCode(squish_error::kIdentifierRange);
  const auto uid = static_cast<std::uint32_t>(next);

  const std::uint32_t clen = control_.empty() ? 0 : static_cast<std::uint32_t>(control_.size()) + 1;
  const std::uint32_t need = std::uint32_t{textLength_} + clen + kMessageHeaderSize;
  const auto savedBaseHeader = baseHeader_;
  const auto savedCache = cache_;
  const std::uint16_t savedCacheCount = cacheCount_;
  const bool savedCacheValid = cacheValid_;
  journal_.clear();
  journaling_ = true;

  std::uint32_t frameLength = need;
  std::uint32_t ofs = 0;
  bool ok = FindFreeFrame(frameLength, ofs);
  if (ok && frameLength == 0) ok = PlaceAtDataEnd(ofs, need, repair);
  std::uint32_t prev = 0;
  if (ok) {
    const std::uint32_t lastFrame = BaseField(kBaseLastFrame);
    if (lastFrame != 0) {
      ok = UpdateFrameHeader(lastFrame, [ofs](SquishFrameHeader& hdr) { hdr.nextFrame = ofs; });
      prev = lastFrame;
    } else {
      PutBaseField(kBaseBeginFrame, ofs);
    }
    PutBaseField(kBaseLastFrame, ofs);
  }
  if (ok) {
    frameHeader_ = {};
    frameHeader_.id = SquishFrameHeader::kFrameId;
    frameHeader_.prevFrame = prev;
    frameHeader_.frameLength = frameLength;
    frameHeader_.msgLength = need;
    frameHeader_.clen = clen;
    frameHeader_.frameType = SquishFrameHeader::kMessageFrame;
    if (frameLength == 0) {
      frameHeader_.frameLength = need;
      PutBaseField(kBaseEndFrame, ofs + frameHeaderSize_ + need);
    }
    ok = WriteFrameHeader(ofs) && WriteMessageHeader(ofs) && WriteMessageText(ofs);
  }
  journaling_ = false;

  if (!ok) {
    const ErrorWord error = lastError_;
    UndoFrameWrites();
    baseHeader_ = savedBaseHeader;
    cache_ = savedCache;
    cacheCount_ = savedCacheCount;
    cacheValid_ = savedCacheValid;
    return lastError_ = error;
  }
  journal_.clear();

  // Records the file holds beyond num_msg are no messages: the new one
  // takes the place behind the last message.
  const std::uint32_t numMsg = BaseField(kBaseNumMsg) + 1;
  index_.resize(numMsg - 1);
  index_.push_back({ofs, uid, IndexHash()});
  PutBaseField(kBaseNumMsg, numMsg);
  PutBaseField(kBaseUid, uid + 1);
  PutBaseField(kBaseHighMsg, numMsg);
  if (!PurgeExcess() && repair == 0) repair = squish_error::kPurgePutOff;
  indexPosition_ = IndexedCount();
  NoteRepair(repair);
  if (repair != 0) lastError_ = repair;
  return 0;
}

// A writer that stopped between writing the base header and the index (this
// store writes them in that order) leaves num_msg ahead of the index: the
// message it added is in the chain but not indexed, and a record appended at
// num_msg would leave a record of zeros before it. The frames at the end of
// the chain that no record points at are indexed again, numbered below the
// next identifier as they were given; where the chain does not give as many,
// the count comes down to what the index holds.
ErrorWord SquishArea::MendIndexBehindCount() {
  const std::uint32_t numMsg = BaseField(kBaseNumMsg);
  if (numMsg <= index_.size()) return 0;
  const std::uint32_t missing = numMsg - static_cast<std::uint32_t>(index_.size());
  std::set<std::uint32_t> indexed;
  for (const SquishIndexRecord& record : index_) indexed.insert(record.ofs);
  std::vector<std::uint32_t> frames;
  for (std::uint32_t ofs = BaseField(kBaseLastFrame);
       frames.size() < missing && ofs >= baseHeaderSize_ && indexed.insert(ofs).second;) {
    SquishFrameHeader hdr;
    if (!ReadFrameHeaderInto(hdr, ofs) || hdr.id != SquishFrameHeader::kFrameId ||
        hdr.frameType != SquishFrameHeader::kMessageFrame) {
      break;
    }
    frames.push_back(ofs);
    ofs = hdr.prevFrame;
  }
  const std::uint64_t next = BaseField(kBaseUid);
  const std::uint64_t highest = static_cast<std::uint32_t>(HighestIdentifier());
  if (next <= highest + frames.size()) frames.clear();  // no numbers free for them
  std::uint64_t uid = next - frames.size();
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame, ++uid) {
    std::array<std::uint8_t, kMessageHeaderSize> header{};
    std::size_t got = 0;
    if (!ReadDataUpTo(std::uint64_t{*frame} + frameHeaderSize_, header.data(), header.size(),
                      got)) {
      header.fill(0);
    }
    std::uint32_t hash = NameHash(core::AsciizToStr(header.data() + kMsgTo, kNameSize));
    if ((core::GetU32(header.data(), kMsgAttr) & kAttrReceived) != 0) hash |= 0x80000000u;
    index_.push_back({*frame, static_cast<std::uint32_t>(uid), hash});
  }
  PutBaseField(kBaseNumMsg, static_cast<std::uint32_t>(index_.size()));
  PutBaseField(kBaseHighMsg, static_cast<std::uint32_t>(index_.size()));
  return squish_error::kIndexBehindCount;
}

// A frame added at end_frame must not land on data: an end_frame inside the
// base header (0 included) or below the end of the data file (a program that
// stopped between writing a frame and the base header leaves one so) would
// put the message over others; the message then goes to the end of the data
// file. Nor may it land where a frame of a data file that was cut short
// claims to go on: that message would then read on into the new one. The
// message goes behind every such claim it would meet. `repair` tells which
// of the two was mended. Offsets are 32-bit: a file that would grow beyond
// them takes no more messages.
namespace {

// More than any message a program writes at once (Squish texts stay far
// below it).
constexpr std::uint64_t kMostClaimedBeyondEnd = 16u << 20;

}  // namespace

bool SquishArea::PlaceAtDataEnd(std::uint32_t& ofs, std::uint32_t need, ErrorWord& repair) {
  std::int64_t size = 0;
  if (ErrorWord result = dataFile_.Size(size)) {
    lastError_ = result;
    return false;
  }
  const std::uint64_t fileSize = static_cast<std::uint64_t>(size);
  std::uint64_t at = ofs;
  if (at < baseHeaderSize_ || at < fileSize) {
    at = std::max<std::uint64_t>(fileSize, baseHeaderSize_);
    repair = squish_error::kEndFrameInsideData;
  }
  std::vector<Extent> claims;
  if (!ClaimsBeyondFileEnd(fileSize, repair != 0, claims)) return false;
  std::sort(claims.begin(), claims.end());
  const std::uint64_t length = std::uint64_t{frameHeaderSize_} + need;
  const std::uint64_t wanted = at;
  for (const auto& [start, end] : claims) {
    if (end <= at) continue;
    if (start >= at + length) break;
    at = end;
  }
  if (at > wanted) repair = squish_error::kDataFileCutShort;
  // A write cut short leaves at most one message's worth unwritten; a claim
  // reaching much further is a damaged length, and following it would blow
  // the data file up to a gap of gigabytes.
  if (at > std::max(fileSize, wanted) + kMostClaimedBeyondEnd) {
    lastError_ = OwnCode(squish_error::kClaimFarBeyondEnd);
    return false;
  }
  if (at + length > std::uint64_t{0xFFFFFFFF}) {
    lastError_ = OwnCode(squish_error::kDataFileFull);
    return false;
  }
  ofs = static_cast<std::uint32_t>(at);
  return true;
}

// The bytes between the end of the file and a frame added behind it read as
// zeros, which end a text and read as a header that is not there: only what
// lies beyond the file's end matters. The index and the base header tell
// cheaply whether anything does; only then (or when the base header is
// known to be wrong) is every message's frame header read.
bool SquishArea::ClaimsBeyondFileEnd(std::uint64_t fileSize, bool headerWrong,
                                     std::vector<Extent>& claims) {
  const std::uint64_t headersLength = std::uint64_t{frameHeaderSize_} + kMessageHeaderSize;
  // As a reader takes the frame: a frame header cut by the end of the file
  // has zeros for its missing bytes, and the headers count whole.
  const auto claimOf = [&](std::uint32_t ofs, Extent& extent) {
    std::array<std::uint8_t, SquishFrameHeader::kSize> bytes{};
    std::size_t got = 0;
    if (ofs < fileSize && !ReadDataUpTo(ofs, bytes.data(), bytes.size(), got)) return false;
    extent = FrameExtent(ofs, SquishFrameHeader::FromBytes(bytes.data()));
    extent.second = std::max(extent.second, ofs + headersLength);
    return true;
  };
  bool cutShort = headerWrong || BaseField(kBaseEndFrame) > fileSize ||
                  (BaseField(kBaseLastFrame) == 0 && IndexedCount() > 0);
  std::vector<std::uint32_t> whole;  // frames whose headers the file holds
  Extent extent;
  for (std::uint32_t i = 0; i < IndexedCount(); ++i) {
    if (!IsFrameRecord(index_[i])) continue;
    const std::uint32_t ofs = index_[i].ofs;
    if (ofs + headersLength > fileSize) {
      if (!claimOf(ofs, extent)) return false;
      claims.push_back(extent);
      cutShort = true;
    } else {
      whole.push_back(ofs);
    }
  }
  // The last frames of both chains are where a cut shows first.
  for (std::size_t field : {kBaseLastFrame, kBaseLastFreeFrame}) {
    const std::uint32_t ofs = BaseField(field);
    if (ofs < baseHeaderSize_ || ofs + headersLength > fileSize) continue;
    whole.push_back(ofs);
    if (!claimOf(ofs, extent)) return false;
    if (extent.second > fileSize) cutShort = true;
  }
  if (!cutShort) return true;
  for (std::uint32_t ofs : whole) {
    if (!claimOf(ofs, extent)) return false;
    if (extent.second > fileSize) claims.push_back(extent);
  }
  return true;
}

SquishArea::Extent SquishArea::FrameExtent(std::uint32_t ofs, const SquishFrameHeader& hdr) const {
  const std::uint64_t data = std::uint64_t{ofs} + frameHeaderSize_;
  const std::uint64_t read = data + kMessageHeaderSize + DataSpanOf(hdr).End();
  return {ofs, std::max(read, data + hdr.frameLength)};
}

std::uint32_t SquishArea::IndexHash() {
  const std::uint32_t hash = NameHash(core::AsciizToStr(messageHeader_.data() + kMsgTo, kNameSize));
  return HasReceived() ? hash | 0x80000000u : hash;
}

// Changes the links of the frame header at `ofs`, which must be one: in a
// damaged base the base header or a chain may point into a message, whose
// bytes would then be written over.
template <typename Change>
bool SquishArea::UpdateFrameHeader(std::uint32_t ofs, Change change) {
  SquishFrameHeader hdr;
  if (!ReadFrameHeaderInto(hdr, ofs)) return false;
  if (hdr.id != SquishFrameHeader::kFrameId || LiesInsideListedFrame(ofs)) {
    lastError_ = OwnCode(squish_error::kFrameLinkDamaged);
    return false;
  }
  if (journaling_) journal_.emplace_back(ofs, hdr);
  change(hdr);
  return WriteFrameHeaderFrom(hdr, ofs);
}

// Whether `ofs` lies inside the frame of the listed message nearest before
// it (only that one can hold it, frames of a sound base lying side by side).
bool SquishArea::LiesInsideListedFrame(std::uint32_t ofs) {
  std::uint32_t nearest = 0;
  for (std::uint32_t i = 0; i < IndexedCount(); ++i) {
    const std::uint32_t listed = index_[i].ofs;
    if (IsFrameRecord(index_[i]) && listed < ofs && listed > nearest) nearest = listed;
  }
  if (nearest == 0) return false;
  SquishFrameHeader hdr;
  return ReadFrameHeaderInto(hdr, nearest) && ofs < FrameExtent(nearest, hdr).second;
}

// Newest change first, so a header changed twice ends as it was at first.
void SquishArea::UndoFrameWrites() {
  for (auto entry = journal_.rbegin(); entry != journal_.rend(); ++entry) {
    WriteFrameHeaderFrom(entry->second, entry->first);
  }
  journal_.clear();
}

bool SquishArea::UnlinkFrame(const SquishFrameHeader& hdr) {
  bool ok = true;
  if (hdr.prevFrame != 0) {
    ok = UpdateFrameHeader(hdr.prevFrame,
                           [&hdr](SquishFrameHeader& prev) { prev.nextFrame = hdr.nextFrame; });
  }
  if (ok && hdr.nextFrame != 0) {
    ok = UpdateFrameHeader(hdr.nextFrame,
                           [&hdr](SquishFrameHeader& next) { next.prevFrame = hdr.prevFrame; });
  }
  return ok;
}

bool SquishArea::LinkFrameAfter(SquishFrameHeader& hdr, std::uint32_t prevOfs,
                                std::uint32_t newOfs) {
  if (prevOfs == 0) return true;
  hdr.prevFrame = prevOfs;
  return UpdateFrameHeader(prevOfs, [newOfs](SquishFrameHeader& prev) { prev.nextFrame = newOfs; });
}

// Best fit: the smallest cached free frame longer than `size` (the first of
// equal ones); a frame exactly as long is not taken. The whole frame is
// taken out of the free chain. Without a fitting frame, `size` becomes 0 and
// `ofs` the end of the data file.
bool SquishArea::FindFreeFrame(std::uint32_t& size, std::uint32_t& ofs) {
  if (!cacheValid_) BuildFreeFrameCache();
  const SquishFreeFrame* best = nullptr;
  for (std::uint16_t i = 0; i < cacheCount_; ++i) {
    const SquishFreeFrame& entry = cache_[i];
    if (entry.ofs != 0 && entry.frameLength > size &&
        (best == nullptr || entry.frameLength < best->frameLength)) {
      best = &entry;
    }
  }
  if (best == nullptr) {
    size = 0;
    ofs = BaseField(kBaseEndFrame);
    return true;
  }
  ofs = best->ofs;
  SquishFrameHeader hdr;
  if (!ReadFrameHeaderInto(hdr, ofs)) return false;
  if (journaling_) journal_.emplace_back(ofs, hdr);  // the new frame header replaces it
  cache_[static_cast<std::size_t>(best - cache_.data())] = {};
  if (!UnlinkFrame(hdr)) return false;
  if (hdr.prevFrame == 0) PutBaseField(kBaseFreeFrame, hdr.nextFrame);
  if (hdr.nextFrame == 0) PutBaseField(kBaseLastFreeFrame, hdr.prevFrame);
  size = hdr.frameLength;
  return true;
}

// Follows the free chain into the cache. The chain ends early at a frame
// already taken (a chain that loops), at an offset inside the base header and
// at anything that is not a free frame: reusing such a frame would put two
// messages into one frame or overwrite a message. A free frame that holds a
// frame the index still lists (a program stopped half-way through deleting
// or adding it) is passed over and the chain followed on: that message is
// still read, and must stay as it is.
void SquishArea::BuildFreeFrameCache() {
  cache_.fill({});
  cacheValid_ = true;
  cacheCount_ = 0;
  std::vector<std::uint32_t> listed;
  listed.reserve(IndexedCount() + 2);
  for (std::uint32_t i = 0; i < IndexedCount(); ++i) listed.push_back(index_[i].ofs);
  listed.push_back(BaseField(kBaseBeginFrame));
  listed.push_back(BaseField(kBaseLastFrame));
  std::sort(listed.begin(), listed.end());
  const auto holdsListedFrame = [&listed, this](std::uint32_t ofs, std::uint32_t frameLength) {
    const auto first = std::lower_bound(listed.begin(), listed.end(), ofs);
    return first != listed.end() && *first < std::uint64_t{ofs} + frameHeaderSize_ + frameLength;
  };
  // Each frame passed over holds a listed one, so the walk is bounded.
  std::set<std::uint32_t> seen;
  std::uint32_t ofs = BaseField(kBaseFreeFrame);
  while (ofs != 0 && cacheCount_ < kFreeCacheEntries &&
         seen.size() < std::size_t{kFreeCacheEntries} + listed.size()) {
    if (ofs < baseHeaderSize_ || !seen.insert(ofs).second) break;
    SquishFrameHeader hdr;
    if (!ReadFrameHeaderInto(hdr, ofs) || hdr.id != SquishFrameHeader::kFrameId ||
        hdr.frameType != SquishFrameHeader::kFreeFrame) {
      break;
    }
    if (!holdsListedFrame(ofs, hdr.frameLength)) cache_[cacheCount_++] = {ofs, hdr.frameLength};
    ofs = hdr.nextFrame;
  }
}

bool SquishArea::PurgeExcess() {
  LockScope lock(*this);
  if (!lock.Held()) {
    lastError_ = OwnCode(squish_error::kNotLocked);
    return true;
  }
  const std::uint32_t maxMsg = BaseField(kBaseMaxMsg);
  const std::uint32_t skipMsg = BaseField(kBaseSkipMsg);
  if (maxMsg == 0 || maxMsg <= skipMsg) return true;
  // Stops when a deletion fails, rather than trying the same one forever.
  while (BaseField(kBaseNumMsg) > maxMsg && skipMsg < IndexedCount()) {
    if (HasRecordInProgress(skipMsg)) return false;
    const std::uint32_t before = BaseField(kBaseNumMsg);
    DeleteByIdentifier(index_[skipMsg].umsgid);
    if (BaseField(kBaseNumMsg) >= before) break;
  }
  return true;
}

// The base is changed only under the lock: without it nothing is deleted.
void SquishArea::DeleteByIdentifier(std::uint32_t id) {
  if (!Writable()) return;
  LockScope lock(*this);
  if (!lock.Held()) {
    lastError_ = OwnCode(squish_error::kNotLocked);
    return;
  }
  const std::uint32_t numMsg = IndexedCount();
  const auto end = index_.begin() + numMsg;
  const auto record = std::find_if(index_.begin(), end, [id, this](const SquishIndexRecord& r) {
    return r.umsgid == id && IsFrameRecord(r);
  });
  if (record == end) return;
  const auto position = record - index_.begin();
  // The records behind move down one place: one another program is still
  // to fill in would then be written over a message's.
  if (HasRecordInProgress(static_cast<std::uint32_t>(position))) {
    lastError_ = OwnCode(squish_error::kWriterInProgress);
    return;
  }
  // What the record points at must be a frame: freeing anything else (a
  // damaged index may point into the base header) would overwrite it.
  const std::uint32_t ofs = record->ofs;
  SquishFrameHeader hdr;
  if (!ReadFrameHeaderInto(hdr, ofs) || hdr.id != SquishFrameHeader::kFrameId) return;

  if (hdr.prevFrame == 0) PutBaseField(kBaseBeginFrame, hdr.nextFrame);
  if (hdr.nextFrame == 0) PutBaseField(kBaseLastFrame, hdr.prevFrame);
  hdr.frameType = SquishFrameHeader::kFreeFrame;
  UnlinkFrame(hdr);

  const std::uint32_t lastFree = BaseField(kBaseLastFreeFrame);
  if (BaseField(kBaseFreeFrame) == 0 || lastFree == 0) {
    PutBaseField(kBaseFreeFrame, ofs);
    PutBaseField(kBaseLastFreeFrame, ofs);
    hdr.nextFrame = 0;
    hdr.prevFrame = 0;
  } else {
    hdr.prevFrame = lastFree;
    hdr.nextFrame = 0;
    UpdateFrameHeader(lastFree, [ofs](SquishFrameHeader& last) { last.nextFrame = ofs; });
    PutBaseField(kBaseLastFreeFrame, ofs);
  }
  WriteFrameHeaderFrom(hdr, ofs);

  const auto empty = std::find_if(cache_.begin(), cache_.end(),
                                  [](const SquishFreeFrame& e) { return e.ofs == 0; });
  if (empty != cache_.end()) {
    *empty = {ofs, hdr.frameLength};
    cacheCount_ = std::max<std::uint16_t>(cacheCount_,
                                          static_cast<std::uint16_t>(empty - cache_.begin() + 1));
  }

  index_.resize(numMsg);
  index_.erase(index_.begin() + position);
  indexCut_ = true;
  PutBaseField(kBaseNumMsg, numMsg - 1);
  PutBaseField(kBaseHighMsg, BaseField(kBaseHighMsg) - 1);
}

// The data file first, as the frames are written before the index points
// at them.
ErrorWord SquishArea::SyncArea() {
  if (ErrorWord result = dataFile_.Sync()) return result;
  return indexFile_.Sync();
}

// The Squish hash of a name, lower-cased. The top bits are folded back with
// OR, not exclusive-or, and stay set until the final mask: other programs of
// the base compute it exactly this way, so the index hashes must match theirs.
std::uint32_t SquishArea::NameHash(std::string_view name) {
  std::uint32_t h = 0;
  for (char c : name) {
    const auto ch = static_cast<std::uint8_t>(core::LowerChar(c));
    h = (h << 4) + ch;
    const std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h = h | (g >> 24) | g;
  }
  return h & 0x7FFFFFFFu;
}

}  // namespace msgbase
