// The Squish store: a message base of three files sharing one base path,
// the data file .SQD (base header, then message and free frames), the index
// .SQI (one 12-byte record per message, in message-chain order) and the
// last-read file .SQL (one 32-bit identifier per user record).
//
// A message's number is its unique identifier (umsgid). Control lines go to
// the control area behind the message header (each begins with SOH, no line
// ends, a zero byte behind the last), where other Squish programs look for
// them; the text ends with a zero byte. Control lines that other programs
// left in the text are read as they are.
// The base is changed only under the region lock on the first byte of the data
// file; while the lock is held the base header and the index live in memory,
// and what changed of them is written back when it is released. Other
// writers (a tosser) finish their index record after giving the lock back:
// a record this store did not change is never written, so theirs is never
// replaced by the copy read under the lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_layer.h"
#include "msgbase/message_area.h"
#include "msgbase/read_window.h"

namespace msgbase {

// Result codes of the Squish store, beside the DOS codes passed on from the
// file layer.
namespace squish_error {
inline constexpr ErrorWord kNotLocked = 5;        // SaveMessage, deletion: lock not obtained
inline constexpr ErrorWord kIndexOpen = 100;      // OpenArea: the index file did not open
inline constexpr ErrorWord kAreaOpen = 176;       // CreateArea while the data file is open
inline constexpr ErrorWord kIndexPosition = 300;  // positioning or cutting the index failed
inline constexpr ErrorWord kHeaderSize = 1001;    // OpenArea: len or sz_sqhdr out of range
// SaveMessage: the base already holds as many messages as the data file's
// 32-bit offsets can reach (kMaxIndexRecords); the message is refused and
// nothing is written. Also recorded when an index file holds more records
// than that: it is not read.
inline constexpr ErrorWord kIndexFull = 1002;
// A change asked of a base opened for reading only.
inline constexpr ErrorWord kReadOnly = 1003;
// SaveMessage: the next identifier would lie beyond 2^31 - 1, a number no
// reader can reach; nothing is written.
inline constexpr ErrorWord kIdentifierRange = 1004;
// Recorded as the last error by a save that succeeded: the base header's
// end_frame lay inside the data (or the base header), so the message was
// added at the end of the data file instead and end_frame set behind it.
inline constexpr ErrorWord kEndFrameInsideData = 1005;
// DeleteMessage, RewriteHeader: there is no current message, or its header
// was not read.
inline constexpr ErrorWord kNoCurrentMessage = 1006;
// SaveMessage: the data file would grow beyond the 4 GiB its offsets reach
// (also when a frame of it claims data beyond them).
inline constexpr ErrorWord kDataFileFull = 1007;
// Recorded as the last error by a save that succeeded: the data file ended
// inside a frame (it was cut short), so the message was added behind all the
// data that frame claims rather than at the end of the file.
inline constexpr ErrorWord kDataFileCutShort = 1008;
// A frame claims data so far beyond the end of the data file that no write
// cut short explains it: its header is damaged, and a message behind it
// would leave a gap of that size in the file. The save is refused.
inline constexpr ErrorWord kClaimFarBeyondEnd = 1009;
// A frame header the change would write (the base header's last frame, a
// neighbour in a chain) is not a frame header, or lies inside the frame of a
// listed message: writing it would change that message. Nothing is written.
inline constexpr ErrorWord kFrameLinkDamaged = 1010;
// Recorded as the last error by a save that succeeded: the base header
// counted more messages than the index file holds (a writer stopped between
// writing the two), and the index was mended: the message frames at the end
// of the chain the index lacked were indexed, or the count lowered to the
// index where the chain did not give them.
inline constexpr ErrorWord kIndexBehindCount = 1011;
// Recorded as the last error by a save that succeeded: the base holds more
// than its maximum, but another program's message is still being written
// (its index record does not point at its frame yet), and deleting the
// oldest would move that record; the purge is left to a later save.
inline constexpr ErrorWord kPurgePutOff = 1012;
// A deletion that would move the index record of a message another program
// is still writing; nothing is changed.
inline constexpr ErrorWord kWriterInProgress = 1013;
// Reading: the message's text is longer than kMaxReadText; only that much
// of it was read.
inline constexpr ErrorWord kTextTooLong = 1014;
}  // namespace squish_error

// The meaning of a Squish store code; empty for a code that is not its own.
std::string_view SquishErrorMeaning(ErrorWord code);

// Frame header: 28 bytes at the start of every frame of the data file.
struct SquishFrameHeader {
  static constexpr std::uint32_t kSize = 28;
  static constexpr std::uint32_t kFrameId = 0xAFAE4453;
  static constexpr std::uint16_t kMessageFrame = 0;
  static constexpr std::uint16_t kFreeFrame = 1;

  std::uint32_t id = 0;
  std::uint32_t nextFrame = 0;
  std::uint32_t prevFrame = 0;
  std::uint32_t frameLength = 0;  // bytes available behind the frame header
  std::uint32_t msgLength = 0;    // bytes used: message header, control info, text
  std::uint32_t clen = 0;         // control information length
  std::uint16_t frameType = 0;
  std::uint16_t reserved = 0;

  static SquishFrameHeader FromBytes(const std::uint8_t* bytes);
  void ToBytes(std::uint8_t* bytes) const;
};

struct SquishIndexRecord {
  static constexpr std::uint32_t kSize = 12;
  std::uint32_t ofs = 0;     // offset of the message's frame
  std::uint32_t umsgid = 0;  // the message's identifier
  std::uint32_t hash = 0;    // NameHash of the recipient, 0 once received
  friend bool operator==(const SquishIndexRecord&, const SquishIndexRecord&) = default;
};

// A free frame the store may reuse; an entry with offset 0 is empty.
struct SquishFreeFrame {
  std::uint32_t ofs = 0;
  std::uint32_t frameLength = 0;
};

class SquishArea final : public MessageArea {
 public:
  // Fixed sizes of the format and of this store.
  static constexpr std::uint16_t kDefaultBaseHeaderSize = 256;
  static constexpr std::uint16_t kMaxBaseHeaderSize = 356;
  static constexpr std::uint16_t kMessageHeaderSize = 238;
  // A composed text holds at most this much; a text read may be longer.
  static constexpr std::uint16_t kTextCapacity = 34000;
  // The most of one message's text that is read (a sane bound far beyond
  // any message a program writes).
  static constexpr std::uint32_t kMaxReadText = 16u << 20;
  // Control information a message carries or is read with; a control line
  // that does not fit is dropped whole.
  static constexpr std::uint16_t kControlCapacity = 4096;
  // Largest frame header a base may declare (Squish writes 28).
  static constexpr std::uint16_t kMaxFrameHeaderSize = 256;
  // The most messages a base can hold: every frame takes at least its two
  // headers, and frames lie at 32-bit offsets.
  static constexpr std::uint32_t kMaxIndexRecords = 0xFFFFFFFFu / (28 + kMessageHeaderSize);
  static constexpr std::uint16_t kFreeCacheEntries = 500;
  static constexpr std::size_t kBasePathLength = 80;

  // Attribute bits of the message header.
  static constexpr std::uint32_t kAttrPrivate = 0x00000001;
  static constexpr std::uint32_t kAttrCrash = 0x00000002;
  static constexpr std::uint32_t kAttrReceived = 0x00000004;
  static constexpr std::uint32_t kAttrSent = 0x00000008;
  static constexpr std::uint32_t kAttrFileAttach = 0x00000010;
  static constexpr std::uint32_t kAttrKillSent = 0x00000080;
  static constexpr std::uint32_t kAttrLocal = 0x00000100;
  static constexpr std::uint32_t kAttrHold = 0x00000200;
  static constexpr std::uint32_t kAttrFileRequest = 0x00000800;
  static constexpr std::uint32_t kAttrReceiptRequest = 0x00001000;
  static constexpr std::uint32_t kAttrIsReceipt = 0x00002000;
  static constexpr std::uint32_t kAttrAuditRequest = 0x00004000;
  static constexpr std::uint32_t kAttrScanned = 0x00010000;

  SquishArea();
  ~SquishArea() override;
  SquishArea(const SquishArea&) = delete;
  SquishArea& operator=(const SquishArea&) = delete;

  // The message-area operations, in the interface's order.
  ErrorOwner Store() const override { return ErrorOwner::kSquish; }
  ErrorWord SyncArea() override;
  bool TextWasCut() const override { return textCut_; }
  std::vector<std::string> AreaFiles() const override {
    return {FileName(".SQD"), FileName(".SQI"), FileName(".SQL")};
  }
  void AssignPath(std::string_view path) override;
  ErrorWord DoOpenArea() override;
  ErrorWord DoCloseArea() override;
  ErrorWord DoCreateArea(std::uint16_t maxMsgs, std::uint16_t keepDays) override;
  bool AreaExists() override;
  bool LockArea() override;
  bool UnlockArea() override;
  void PutDestAddr(const FidoAddress& addr) override;
  void PutOrigAddr(const FidoAddress& addr) override;
  void PutFromName(std::string_view s) override;
  void PutToName(std::string_view s) override;
  void PutSubject(std::string_view s) override;
  void PutReplyTo(std::int32_t n) override;
  void PutFirstReply(std::int32_t n) override;
  void PutDateText(std::string_view s) override;
  void PutTimeText(std::string_view s) override;
  void MarkLocal(bool on) override;
  void MarkHold(bool on) override;
  void MarkReceived(bool on) override;
  void MarkPrivate(bool on) override;
  void MarkCrash(bool on) override;
  void MarkDirect(bool on) override;
  void MarkKillSent(bool on) override;
  void MarkSent(bool on) override;
  void MarkFileAttach(bool on) override;
  void MarkReceiptRequest(bool on) override;
  void MarkAuditRequest(bool on) override;
  void MarkIsReceipt(bool on) override;
  void MarkFileRequest(bool on) override;
  void AppendText(std::string_view s) override;
  void AppendChar(char c) override;
  void AppendLine(std::string_view s) override;
  void AppendControlLine(std::string_view s) override;
  ErrorWord DoSaveMessage() override;
  char NextChar() override;
  bool AtTextEnd() override;
  std::string_view NextLineView(std::uint16_t maxLen) override;
  std::string_view NextStoredLine(bool& endedByReturn) override;
  std::string MsgIdText() override;
  std::string FromName() override;
  std::string ToName() override;
  std::string Subject() override;
  std::string DateText() override;
  std::string TimeText() override;
  std::int32_t ReplyTo() override;
  std::int32_t FirstReply() override;
  std::int32_t MsgNumber() override;
  void OrigAddr(FidoAddress& addr) override;
  void DestAddr(FidoAddress& addr) override;
  bool HasLocal() override;
  bool HasHold() override;
  bool HasCrash() override;
  bool HasDirect() override;
  bool HasKillSent() override;
  bool HasSent() override;
  bool HasFileAttach() override;
  bool HasReceiptRequest() override;
  bool HasAuditRequest() override;
  bool HasIsReceipt() override;
  bool HasFileRequest() override;
  bool HasReceived() override;
  bool HasPrivate() override;
  bool IsRemoved() override;
  bool HasEcho() override;
  std::int32_t Bookmark() override;
  void GoToBookmark(std::int32_t b) override;
  void ReadHeader() override;
  void RewindText() override;
  void BeginNewMessage() override;
  void FindFrom(std::int32_t n) override;
  void FindNext() override;
  void FindPrevious() override;
  bool FindOk() override;
  void FindAddressedFirst(std::string_view name, std::string_view alias) override;
  void FindAddressedNext() override;
  bool FindAddressedOk() override;
  std::int32_t HighestNumber() override;
  void PutMailKind(std::uint8_t kind) override;
  void RewriteHeader() override;
  void DeleteMessage() override;
  void MarkEcho(bool on) override;
  std::int32_t MessageCount() override;
  std::int32_t LastReadOf(std::int32_t user) override;
  void StoreLastRead(std::int32_t user, std::int32_t value) override;
  std::int32_t DisplayNumber() override;
  std::int32_t TextPosition() override;
  void SetTextPosition(std::int32_t p) override;
  std::int32_t HighestActive() override;

  // The store's own operations, used inside the store (public so that the
  // format can be checked record by record). Those that read or write report
  // success and record a failure as the last error.
  ErrorWord OpenDataFile();
  ErrorWord OpenIndexFile();
  ErrorWord CloseDataFile();
  ErrorWord CloseIndexFile();
  ErrorWord ReadBaseHeader();
  bool WriteBaseHeader();
  std::int32_t FirstFrameOffset();
  std::int32_t HighWaterMark();
  bool ReadFrameHeader(std::uint32_t ofs);
  bool ReadFrameHeaderInto(SquishFrameHeader& hdr, std::uint32_t ofs);
  bool WriteFrameHeader(std::uint32_t ofs);
  bool WriteFrameHeaderFrom(const SquishFrameHeader& hdr, std::uint32_t ofs);
  bool UnlinkFrame(const SquishFrameHeader& hdr);
  bool LinkFrameAfter(SquishFrameHeader& hdr, std::uint32_t prevOfs, std::uint32_t newOfs);
  bool FindFreeFrame(std::uint32_t& size, std::uint32_t& ofs);
  std::int32_t NextFrameOffset();
  bool ReadMessageHeader(std::uint32_t ofs);
  bool WriteMessageHeader(std::uint32_t ofs);
  bool WriteMessageText(std::uint32_t ofs);
  static std::uint32_t NameHash(std::string_view name);
  void ReadMessageText(std::uint32_t ofs);
  void ClearText();
  bool LoadIndex();
  // Writes the index records that differ from the file as it was read, each
  // at its own offset, and cuts the file only behind records this object
  // deleted.
  bool SaveIndex();
  std::int32_t CurrentFrameOffset();
  std::int32_t CurrentNameHash();
  void SetAttributeBits(bool on, std::uint32_t bits);
  void BuildFreeFrameCache();
  std::int32_t HighestIdentifier();

  // The bytes behind the message header of a frame that a reader takes: the
  // control information (clen, within msg_length), of which at most
  // kControlCapacity bytes are read, then at most kMaxReadText bytes of text.
  struct DataSpan {
    std::uint32_t controlLength = 0;  // the text lies this far behind the message header
    std::uint32_t controlRead = 0;
    std::uint32_t textLength = 0;
    bool textCut = false;  // the frame holds more text than is read
    // How far behind the message header reading goes.
    std::uint64_t End() const {
      return textLength > 0 ? std::uint64_t{controlLength} + textLength : controlRead;
    }
  };
  static DataSpan DataSpanOf(const SquishFrameHeader& hdr);

  // Removes the message with this identifier: its frame joins the free chain.
  void DeleteByIdentifier(std::uint32_t id);
  // Deletes the oldest messages not protected by skip_msg while the base
  // holds more than max_msg; false when that was put off, because another
  // program's message is still being written.
  bool PurgeExcess();

  // State, for checks of the store.
  ErrorWord LastError() const { return lastError_; }
  const std::string& BasePath() const { return basePath_; }
  bool Locked() const { return locked_; }
  std::uint32_t IndexedRecords() const { return static_cast<std::uint32_t>(index_.size()); }

 private:
  // Takes the lock for one change when this object does not hold it yet and
  // gives it back at the end, writing the base header and the index.
  class LockScope {
   public:
    explicit LockScope(SquishArea& area);
    ~LockScope();
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
    bool Held() const { return area_.locked_; }
    // Gives the lock back now: the error of writing back, 0 if none.
    ErrorWord Release();

   private:
    SquishArea& area_;
    bool took_ = false;
  };

  std::string FileName(std::string_view extension) const;
  std::uint8_t OpenMode() const;
  std::uint32_t BaseField(std::size_t offset) const;
  void PutBaseField(std::size_t offset, std::uint32_t value);
  // Messages the index holds: num_msg, but never beyond the records read.
  std::uint32_t IndexedCount() const;
  bool IsMessagePosition(std::uint32_t position) const;
  // A record whose frame lies inside the base header is no message.
  bool IsFrameRecord(const SquishIndexRecord& record) const;
  // The first message position from `position` on; beyond the messages when
  // there is none.
  std::uint32_t MessagePositionFrom(std::uint32_t position) const;
  // Whether a record of the index is another writer's message in progress:
  // its offset does not point at a frame yet.
  bool HasRecordInProgress(std::uint32_t from) const;
  // Mends a base header that counts more messages than the index holds;
  // the repair word, 0 when nothing was out of step.
  ErrorWord MendIndexBehindCount();
  // The index hash of the message header: the recipient's, bit 31 set once
  // the message was received.
  std::uint32_t IndexHash();
  // Records a refused change when the base was opened for reading only.
  bool Writable();
  // Every record of the index file.
  bool ReadIndexFile(std::vector<SquishIndexRecord>& records);
  // The control information of the frame at `ofs` (as far as it fits),
  // and the MSGID it gives.
  void ReadControlArea(std::uint32_t ofs);
  // The header read last belongs to the message at the current position.
  bool HeaderIsCurrent() const;
  void RefreshFromFiles();
  std::uint32_t Attributes() const;
  // The reading position is past the data read or at the zero byte ending it.
  bool TextUsedUp() const;
  // Finds the first zero byte of the text read from index `from` on.
  void FindTextZero(std::size_t from);
  // Forgets where the text's zero byte was found, after the text changed.
  void ForgetTextZero() { zeroFrom_ = kNoZeroSearch; }
  // Drops what was read of the data file (after a write, or when other
  // programs may have changed it): the window and the control area kept.
  void ForgetDataRead() {
    dataWindow_.Forget();
    controlFrame_ = 0;
  }
  // The text being read, for the word wrapping of NextLine.
  class ReadText;
  bool ReadData(std::uint64_t position, void* buffer, std::uint32_t count);
  // As many of `count` bytes as the file holds; false on a read error.
  bool ReadDataUpTo(std::uint64_t position, void* buffer, std::uint32_t count, std::size_t& got);
  bool WriteData(std::uint64_t position, const void* buffer, std::uint32_t count);
  // Takes a neighbour's frame header, records it for undoing a failed save,
  // applies `change` and writes it back.
  template <typename Change>
  bool UpdateFrameHeader(std::uint32_t ofs, Change change);
  bool LiesInsideListedFrame(std::uint32_t ofs);
  ErrorWord StoreComposedMessage();
  bool PlaceAtDataEnd(std::uint32_t& ofs, std::uint32_t need, ErrorWord& repair);
  // A stretch [first, second) of the data file.
  using Extent = std::pair<std::uint64_t, std::uint64_t>;
  // The stretches beyond the end of the data file (`fileSize` bytes) that
  // frames claim; false when a frame header could not be read.
  bool ClaimsBeyondFileEnd(std::uint64_t fileSize, bool headerWrong, std::vector<Extent>& claims);
  // From the frame's start to the end of what it claims (its frame_length)
  // or a reader of it reads, whichever lies further.
  Extent FrameExtent(std::uint32_t ofs, const SquishFrameHeader& hdr) const;
  void UndoFrameWrites();
  ErrorWord WriteBackAndUnlock();

  // Work record.
  std::string basePath_;
  // Composing: the text, positions 1 to kTextCapacity. Reading: the control
  // lines (each ended by a carriage return), then the text.
  std::vector<std::uint8_t> text_;
  // Composing: the control lines, each with its SOH. Reading: the control
  // area as stored, as far as it fits.
  std::string control_;
  // The frame whose control area control_ holds as read (0: none), so that
  // reading a message's text after its header does not read it again.
  std::uint32_t controlFrame_ = 0;
  std::string msgId_;
  ErrorWord lastError_ = 0;
  core::SharedFile dataFile_;
  core::SharedFile indexFile_;
  ReadWindow dataWindow_;
  std::array<std::uint8_t, kMaxBaseHeaderSize> baseHeader_{};
  bool dataOpen_ = false;
  bool indexOpen_ = false;
  bool locked_ = false;
  bool cacheValid_ = false;
  std::uint16_t cacheCount_ = 0;
  SquishFrameHeader frameHeader_;
  std::array<std::uint8_t, kMessageHeaderSize> messageHeader_{};
  // ReadHeader found both headers whole in the file; only such a header is
  // written back.
  bool headerWhole_ = false;
  // While composing, the characters in the text buffer; while reading, the
  // reading position.
  std::uint32_t textLength_ = 0;
  std::uint32_t textRead_ = 0;  // bytes the last ReadMessageText delivered
  // The first zero byte of the text from index zeroFrom_ on lies at zeroAt_
  // (textRead_ when there is none): found once for all the lines before it,
  // not again for each. kNoZeroSearch: no search holds.
  static constexpr std::size_t kNoZeroSearch = SIZE_MAX;
  std::size_t zeroFrom_ = kNoZeroSearch;
  std::size_t zeroAt_ = 0;
  bool endOfText_ = false;
  std::uint32_t indexPosition_ = 0;  // from 1; 0 = before the first message
  std::string dateText_;
  std::string timeText_;
  std::uint32_t currentFrameOffset_ = 0;
  std::uint32_t currentIdentifier_ = 0;
  std::array<std::string, 2> searchNames_;
  std::array<std::uint32_t, 2> searchHashes_{};

  // Sizes taken from the base this object opened: every base keeps its own,
  // so several open bases never mix their layouts.
  std::uint16_t baseHeaderSize_ = kDefaultBaseHeaderSize;
  std::uint16_t frameHeaderSize_ = SquishFrameHeader::kSize;

  std::vector<SquishIndexRecord> index_;  // the index, num_msg records once a save changes it
  // The index file's records as they were read, so that only what changed
  // is written back.
  std::vector<SquishIndexRecord> indexOnDisk_;
  // A deletion moved records down: the file is cut behind num_msg.
  bool indexCut_ = false;
  // The text read last was longer than kMaxReadText.
  bool textCut_ = false;
  std::array<SquishFreeFrame, kFreeCacheEntries> cache_{};

  // Frame headers changed on disk by the save in progress, with their old
  // contents, so that a failed save can put the chains back.
  bool journaling_ = false;
  std::vector<std::pair<std::uint32_t, SquishFrameHeader>> journal_;
};

}  // namespace msgbase
