// The JAM store: a base of four files sharing one base path, the header file
// (.JHR), the text file (.JDT), the index file (.JDX) and the last-read file
// (.JLR). Other programs of the BBS (tossers, readers, the NNTP gateway) use
// the same files at the same time, so every change is made under the base's
// lock, a region lock on the first byte of the header file, with the header
// block's counters read afresh once the lock is held.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_fields.h"
#include "core/file_layer.h"
#include "msgbase/jam_layout.h"
#include "msgbase/message_area.h"
#include "msgbase/read_window.h"

namespace msgbase {

// The JAM store's own error words; every other code it gives is DOS's.
namespace jam_error {
inline constexpr ErrorWord kReadOnly = 1101;         // a change asked of a base opened to read
inline constexpr ErrorWord kNotABase = 1102;         // the header file lacks the JAM signature
inline constexpr ErrorWord kBaseFull = 1103;         // the message would lie beyond 2 GiB
inline constexpr ErrorWord kNumbersUsedUp = 1104;    // no message number is left below 2^31
inline constexpr ErrorWord kNoCurrentHeader = 1105;  // the header read is not the current one
inline constexpr ErrorWord kStrayFiles = 1106;       // CreateArea: base files without a header file
inline constexpr ErrorWord kOrphansSkipped =
    1107;                                     // a save marked index records of a cut post deleted
inline constexpr ErrorWord kNoHeader = 1108;  // the index record points at no message header
inline constexpr ErrorWord kHeadersOverlap = 1110;  // a header's subfields run over another
inline constexpr ErrorWord kCutMessagesClosed =
    1109;  // a save cut messages that ran past the end of a file to what it holds
// A save found whole headers behind the last index record that no record
// stands for (a writer stopped between a header and its index record), and
// indexed them before its own message.
inline constexpr ErrorWord kUnindexedHeadersIndexed = 1111;
}  // namespace jam_error

// The meaning of a JAM store code; empty for a code that is not its own.
std::string_view JamErrorMeaning(ErrorWord code);

class JamArea final : public MessageArea {
 public:
  static constexpr std::size_t kMaxPath = 124;  // the longest base path the store takes

  JamArea() = default;
  ~JamArea() override;  // closes the files, discards an unsaved spill file
  JamArea(const JamArea&) = delete;
  JamArea& operator=(const JamArea&) = delete;

  ErrorOwner Store() const override { return ErrorOwner::kJam; }
  ErrorWord SyncArea() override;
  std::vector<std::string> AreaFiles() const override {
    return {FileName(".JHR"), FileName(".JDT"), FileName(".JDX"), FileName(".JLR")};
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
  void PutCost(std::uint16_t cost) override;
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
  std::uint16_t Cost() override;
  std::string DateText() override;
  std::string TimeText() override;
  std::int32_t ReplyTo() override;
  std::int32_t FirstReply() override;
  std::int32_t NextSiblingReply() override;
  void PutNextSiblingReply(std::int32_t n) override;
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
  void RewriteHeader() override;
  void DeleteMessage() override;
  std::int32_t MessageCount() override;
  std::int32_t LastReadOf(std::int32_t user) override;
  void StoreLastRead(std::int32_t user, std::int32_t value) override;
  std::int32_t TextPosition() override;
  void SetTextPosition(std::int32_t p) override;
  std::int32_t HighestActive() override;

  // The I/O result that the last operation without a result of its own
  // recorded (spill writes, reading, searches, last-read access); 0 = none.
  std::uint16_t LastError() const { return lastError_; }

 private:
  struct IndexRecord {
    bool present = false;  // false past the end of the index file
    std::uint32_t userCrc = jam::kNoCrc;
    std::uint32_t hdrOffset = jam::kNoCrc;
    // Deleted messages, and messages without a recipient, are passed over.
    bool LooksDeleted() const { return userCrc == jam::kNoCrc || (hdrOffset & 0x80000000u) != 0; }
  };
  // A subfield as it stands in the header buffer, its data cut to what the
  // buffer holds.
  struct Subfield {
    std::uint16_t loId = 0;
    std::string_view data;
  };
  // File access: positions and counts in records of the file.
  static ErrorWord ReadAt(core::SharedFile& file, std::uint32_t recordSize, std::int64_t position,
                          void* buffer, std::uint32_t count, std::uint32_t& got);
  static ErrorWord WriteAt(core::SharedFile& file, std::uint32_t recordSize, std::int64_t position,
                           const void* buffer, std::uint32_t count);
  // Whole records in the file; -1 when its size cannot be had.
  static std::int64_t RecordCount(core::SharedFile& file, std::uint32_t recordSize);
  std::string FileName(std::string_view extension) const;
  ErrorWord ReadBlockImage();
  ErrorWord WriteBlockImage();
  void CloseFiles(ErrorWord& firstError);
  bool ReadOnly() const { return Access() == AreaAccess::kReadOnly; }
  // What this area wrote itself is read afresh.
  void ForgetWhatWasRead();

  std::uint32_t HeaderField(std::size_t offset) const {
    return core::GetU32(header_.data(), offset);
  }
  void PutHeaderField(std::size_t offset, std::uint32_t value) {
    core::PutU32(header_.data(), offset, value);
  }
  std::uint32_t BlockField(std::size_t offset) const { return core::GetU32(block_.data(), offset); }
  void PutBlockField(std::size_t offset, std::uint32_t value) {
    core::PutU32(block_.data(), offset, value);
  }
  void SetAttribute(std::uint32_t bit, bool on);
  bool HasAttribute(std::uint32_t bit) const;

  // Writing side.
  void AddSubfield(std::uint16_t loId, std::string_view data);
  ErrorWord SpillTextBuffer();
  void DiscardSpillFile();
  std::uint32_t DateWrittenSeconds() const;
  ErrorWord AppendMessage();
  // A 32-bit field of a file that a save sets right before it writes its
  // message, with the value stored there before.
  struct Repair {
    core::SharedFile* file = nullptr;
    std::int64_t header = -1;  // the header the field belongs to; -1 for an index record
    std::int64_t offset = 0;
    std::uint32_t stored = 0;
    std::uint32_t mended = 0;
  };
  // What a save found at the end of the base (see ExamineTail), and how many
  // of the repairs are written.
  struct Tail {
    std::vector<Repair> repairs;
    std::size_t applied = 0;
    std::uint32_t orphans = 0;
    bool cutMessages = false;
    // The messages' headers looked at: where each starts and where its
    // subfields say it ends.
    std::vector<std::pair<std::int64_t, std::int64_t>> headers;
    // Whole headers behind the last message that carry the numbers next in
    // turn but have no index record: where each starts and its recipient's
    // CRC.
    std::vector<std::pair<std::int64_t, std::uint32_t>> unindexed;
  };
  // The CRC of the recipient in the subfields of the header at `at` (its
  // fixed part in `fixed`), as the index record keeps it.
  ErrorWord ReceiverCrcOf(std::int64_t at, const std::uint8_t* fixed, std::uint32_t& crc);
  ErrorWord ExamineTail(std::int64_t indexCount, std::int64_t headerSize, std::int64_t textSize,
                        Tail& tail);
  class TailWalk;
  ErrorWord RepairsStayInTheirHeaders(const Tail& tail);
  ErrorWord ApplyRepairs(Tail& tail);
  void UndoRepairs(Tail& tail);
  ErrorWord WriteText(std::int64_t offset);

  // Reading side.
  std::int64_t BaseNumber() const;
  // The highest number of the index; its size is asked again only when
  // `number` lies beyond what is known of it (a shared base only grows).
  std::int64_t HighestCovering(std::int64_t number);
  std::int64_t KnownHighest() const;
  ErrorWord LocateIndex(std::int64_t number, IndexRecord& record);
  bool HeaderBeginsAt(std::uint32_t hdrOffset);
  // The record is that of a message a reader reads: not deleted, and a
  // header where it points.
  bool StandsForMessage(const IndexRecord& record);
  ErrorWord ReadHeaderAt(std::uint32_t hdrOffset);
  // The subfield of the header held at `position` (0 for the first), as far
  // as the buffer holds it, with `position` moved to the next; false past
  // the last.
  bool NextSubfield(std::uint64_t& position, Subfield& field) const;
  // Makes the date and time texts, and the addresses, of the header read
  // last, which ReadHeader leaves to be made when first asked for.
  void SettleDateTexts();
  void SettleAddresses();
  void AddControlLine(std::string_view prefix, std::string_view value);
  std::string_view CharactersAhead();
  void MovePast(std::size_t count);
  // The text being read, for the word wrapping of NextLine.
  class ReadText;
  ErrorWord CurrentHeaderOffset(std::uint32_t& hdrOffset);
  ErrorWord WriteFixedHeader();
  ErrorWord FindLastRead(core::SharedFile& file, std::int32_t user, std::int64_t& position,
                         std::array<std::uint8_t, jam::kLastReadRecordSize>& record);

  // Open files and the base path (at most 124 characters, no extension).
  core::SharedFile headerFile_;
  core::SharedFile textFile_;
  core::SharedFile indexFile_;
  std::string basePath_;
  // Header block as read at opening or at the last outermost lock.
  std::array<std::uint8_t, jam::kBlockSize> block_{};

  // A text of the header: viewed where the header buffer holds it, from
  // the header read last until the buffer changes, so that reading a header
  // copies none of its texts; or the area's own (put for a message being
  // composed, or kept before the buffer changed).
  class HeaderText {
   public:
    std::string Text() const { return viewed_ ? std::string(view_) : own_; }
    bool Empty() const { return viewed_ ? view_.empty() : own_.empty(); }
    void View(std::string_view text) {
      view_ = text;
      viewed_ = true;
    }
    void Put(std::string_view text) {
      own_ = text;
      viewed_ = false;
    }
    // The header buffer is to change: a text viewed there becomes the area's own.
    const std::string& Keep() {
      if (viewed_) Put(view_);
      return own_;
    }

   private:
    std::string_view view_;
    std::string own_;
    bool viewed_ = false;
  };
  // Before the header buffer is read into or written over.
  void KeepHeaderTexts();

  // Header values of the message being composed or read.
  FidoAddress destAddr_;
  FidoAddress origAddr_;
  HeaderText fromName_;
  HeaderText toName_;
  HeaderText subject_;
  std::string dateText_;
  std::string timeText_;
  // Fixed header and subfields of the message being composed or read.
  std::array<std::uint8_t, jam::kFixedSize + jam::kSubfieldRoom> header_{};
  std::uint16_t subfieldsHeld_ = 0;  // subfield bytes the last header read brought in
  // The message whose header the buffer holds (number and header offset);
  // -1 when it holds none read from the base.
  std::int64_t heldNumber_ = -1;
  std::uint32_t heldOffset_ = 0;

  // While composing, the characters appended so far (the text buffer holds
  // those from bufferStart_ on, the spill file those before it); while
  // reading, the reading position.
  std::int32_t textPos_ = 0;
  std::int32_t bufferStart_ = 0;
  std::array<std::uint8_t, 4001> text_{};
  core::SharedFile spillFile_;
  std::string spillName_;  // the spill file's name while it exists
  // A spill write that failed: the next SaveMessage fails with it.
  ErrorWord spillError_ = 0;
  std::int32_t lockDepth_ = 0;

  // Reading: the current number, the addressed search, the windows on the
  // three files, and the control lines of the message read.
  std::int64_t current_ = 0;
  std::array<std::string, 2> searchNames_;
  std::array<std::uint32_t, 2> searchCrcs_{};
  std::int64_t textOffset_ = 0;  // TxtOffset and TxtLen of the message read,
  std::int64_t textEnd_ = -1;    // bounded by the text file
  std::int64_t knownIndexRecords_ = 0;
  std::int64_t knownTextSize_ = 0;
  // Files are read 64 KiB at a time.
  ReadWindow indexWindow_;
  ReadWindow headerWindow_;
  ReadWindow textWindow_;
  std::array<char, 2001> controlLines_{};
  std::uint16_t controlFill_ = 0;
  HeaderText msgIdText_;  // MSGID of the header read last in this area
  // What the header read last gives for the values made when first asked
  // for: a reader that goes through a base for its texts never pays for
  // formatting dates or parsing addresses.
  bool datesPending_ = false;
  std::uint32_t pendingDateWritten_ = 0;
  bool origPending_ = false;
  bool destPending_ = false;
  std::string_view pendingOrig_;  // in the header buffer
  std::string_view pendingDest_;

  std::uint16_t lastError_ = 0;
};

}  // namespace msgbase
