// The *.MSG store: a message area kept as a directory of numbered FidoNet
// stored messages (12.msg: a 190-byte header, then the text ended by a NUL).
// A new message is composed in a file of the directory that has no name yet
// and given its number only when complete, so tossers and readers never see
// half a message, and a process killed while composing leaves nothing. The
// store takes no lock; numbers taken by other programs are noticed when the
// number is given. The directory is held open from OpenArea on, and every
// message file is reached by its name in it. The directory is listed once,
// when the numbers are first needed: a reader that opens one message by its
// number looks up that number's spellings and lists nothing.
//
// Where the file system has no unnamed files (network file systems, some
// user-space ones), the message is composed in a temporary file named
// brevlin-<process id>-<serial>.tmp and renamed to its number: no program
// takes it for a message, and the store knows it for one of its own. One
// that outlived its process (killed while composing) is removed by the next
// message composed in the area.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/buffered_file.h"
#include "core/held_directory.h"
#include "msgbase/existing_file.h"
#include "msgbase/message_area.h"
#include "msgbase/msg_dir_layout.h"

namespace msgbase {

// Error words and file states of the store.
inline constexpr ErrorWord kMsgAreaMissing = 500;        // OpenArea: no such directory
inline constexpr ErrorWord kMsgAreaNotMade = 1;          // CreateArea: directory not there after
inline constexpr ErrorWord kMsgFileMissing = 200;        // ReadHeader: no file for the number
inline constexpr ErrorWord kMsgFileUnopenable = 1000;    // ReadHeader: the file cannot be opened
inline constexpr ErrorWord kMsgNoTempName = 1001;        // BeginNewMessage: no temporary name
inline constexpr ErrorWord kMsgTempUnopenable = 1002;    // BeginNewMessage: cannot open it
inline constexpr ErrorWord kMsgNumbersExhausted = 1003;  // SaveMessage: no number up to 31999 free
inline constexpr ErrorWord kMsgAreaReadOnly = 1004;      // a change to an area opened to read

// The meaning of a *.MSG store code; empty for a code that is not its own.
std::string_view MsgDirErrorMeaning(ErrorWord code);

class MsgDirArea : public MessageArea {
 public:
  static constexpr std::size_t kMaxPath = 110;  // the longest area path the store takes

  MsgDirArea();
  ~MsgDirArea() override;  // closes a read message, erases an unsaved one
  MsgDirArea(const MsgDirArea&) = delete;
  MsgDirArea& operator=(const MsgDirArea&) = delete;

  ErrorOwner Store() const override { return ErrorOwner::kMsgDir; }
  std::vector<std::string> AreaFiles() const override { return {areaPath_}; }
  ErrorWord SyncArea() override;
  std::int64_t LastNumberPossible() const override { return kHighestNumber; }
  OwnedError MessageReadError() const override {
    return {fileStatus_ != 0 ? ErrorOwner::kMsgDir : ErrorOwner::kDos, fileStatus_};
  }
  void AssignPath(std::string_view path) override;
  ErrorWord DoOpenArea() override;
  ErrorWord DoCloseArea() override;
  ErrorWord DoCreateArea(std::uint16_t maxMsgs, std::uint16_t keepDays) override;
  bool AreaExists() override;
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

  // The zone given to addresses read from a header without an INTL line.
  void PutDefaultZone(std::uint16_t zone);
  // Steps over a line feed at the text position, then over an SOH: from the
  // end of one line to the keyword of a control line that follows.
  void SkipLineBreakAndSoh();

 private:
  static constexpr std::int32_t kHighestNumber = 31999;

  // Area and numbering (msg_dir_area.cc).
  bool MayChange() const { return Access() == AreaAccess::kReadWrite; }
  bool HoldDirectory();
  std::string MessageName(std::int32_t n) const;
  bool NameTaken(std::string_view name) const;
  platform::DosError OpenMessage(std::int32_t n);
  bool IsUsed(std::int32_t n) const;
  void MarkUsed(std::int32_t n);
  void MarkFree(std::int32_t n);
  void RescanNumbers();
  // Lists the directory unless it was listed since OpenArea.
  void KnowNumbers() {
    if (!numbersKnown_) RescanNumbers();
  }
  ErrorWord CreateTemp();
  void RemoveStaleTemps();
  ErrorWord SaveUnnamed();
  ErrorWord SaveNamed();
  ErrorWord GiveNumber(const std::function<platform::DosError(const std::string&)>& place);
  void DiscardTemp();
  void CloseReadFile();

  // Bytes of the message file, valid until the next of these reads or a write.
  std::string_view BytesAt(std::int32_t position, std::int32_t count);
  void WriteBytesAt(std::int32_t position, std::string_view bytes);
  void NoteComposeFailure(ErrorWord code);
  std::uint8_t ReadByteAt(std::int32_t position);
  std::uint16_t ReadWordAt(std::int32_t position);
  std::string ReadStringAt(std::int32_t position, std::int32_t maxLen);
  void WriteWordAt(std::int32_t position, std::uint16_t w);
  void WriteStringAt(std::int32_t position, std::string_view s);
  void MarkAttribute(std::uint16_t mask, bool on);
  bool HasAttribute(std::uint16_t mask);
  void WriteAddressWords(const msgfile::AddressWords& words, const FidoAddress& addr);
  void AppendControlLineOfItsOwn(std::string_view text);

  // Reading (msg_dir_reading.cc).
  void SearchUpFrom(std::int64_t first);
  bool ParseDateField();
  void ParseControlLine(std::string_view line);
  void ParseIntlLine(std::string_view line);
  void ParsePointLines(std::string_view line);
  void ParseFlagsLine(std::string_view line);
  void ParseMsgIdLine(std::string_view line);

  // The temporary file of the message being composed. Replaced by a fresh
  // one when an unsaved message is thrown away, so that bytes whose write
  // failed are dropped with it instead of being retried into the next file.
  std::optional<core::BufferedFile> tempFile_;
  std::string tempBytes_;  // bytes read back from the temporary file
  // The area directory, held from OpenArea on.
  core::HeldDirectory directory_;
  // Temporary files of other processes that the last scan found; those whose
  // process has ended are removed when the next message is begun.
  std::vector<std::string> othersTemps_;
  std::uint32_t tempSerial_ = 0;
  // The existing message read (msgOpen_), changed in place by the header
  // operations.
  ExistingFile readFile_;
  std::int32_t textPos_ = msgfile::kHeaderSize;
  std::string tempName_;  // its name in the area directory; empty while it has none
  // The file system of the area has no unnamed files: messages are composed
  // in named temporary files.
  bool namedTempsOnly_ = false;
  bool tempOpen_ = false;
  bool msgOpen_ = false;
  ErrorWord fileStatus_ = 0;
  // First failed read or write of the message being composed; SaveMessage
  // returns it.
  ErrorWord composeError_ = 0;
  std::string areaPath_;
  FidoAddress dest_;
  FidoAddress orig_;
  std::int32_t textStart_ = msgfile::kHeaderSize;
  std::int32_t textEnd_ = 0;
  std::int32_t msgSize_ = 0;
  std::uint16_t defaultZone_ = 1;
  std::string dateStr_;
  std::string timeStr_;
  bool atEnd_ = false;
  std::int32_t currentNumber_ = 0;
  std::string searchName_;
  std::string searchAlias_;
  bool directFlag_ = false;
  std::string lastMsgId_;
  std::bitset<kHighestNumber + 1> usedNumbers_;
  std::int32_t highestUsed_ = 0;  // the highest number in usedNumbers_, 0 for none
  // Names the scan found spelled other than this store spells them, so a
  // message named 12.Msg by another program is opened directly instead of by
  // listing the directory again.
  std::map<std::int32_t, std::string> foundNames_;
  // Whether the directory was listed since OpenArea (usedNumbers_,
  // highestUsed_, foundNames_ and othersTemps_ hold what it gave).
  bool numbersKnown_ = false;
  // The message FindFrom found by its number before any listing, and its
  // name as the directory spells it.
  std::int32_t lookedUpNumber_ = 0;
  std::string lookedUpName_;
};

}  // namespace msgbase
