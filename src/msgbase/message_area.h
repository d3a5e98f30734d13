// One interface for the three message-base formats (*.MSG directories, JAM
// and Squish bases). The report composer and every reader talk only to this.
// Operations that can fail return a 16-bit error word (0 = success: a DOS
// error code or a store's own code); nothing throws across this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"

namespace msgbase {

using core::FidoAddress;
using ErrorWord = std::uint16_t;

// First character selects the store (F, J, S, either case); the rest, at most
// 128 characters, is the store's path.
using AreaId = std::string;

// Who gives an error word its meaning: DOS, for codes passed on from the
// file layer, or the store whose own code it is. The same number means
// different things to each (100 is a disk read error to DOS, an index that
// did not open to a Squish base).
enum class ErrorOwner : std::uint8_t { kDos, kMsgDir, kJam, kSquish };
struct OwnedError {
  ErrorOwner owner = ErrorOwner::kDos;
  ErrorWord code = 0;
};

// How every program shows an error word: "error 100 (disk read error)",
// with the meaning its owner gives it.
std::string ErrorWordText(OwnedError error);

// What the caller will do with an area. A reader that only reads asks for
// kReadOnly before OpenArea: the store then opens its files read-only (a base
// the user may only read, or on a read-only mount, still reads) and refuses
// every change with an error word of its own.
enum class AreaAccess : std::uint8_t { kReadWrite, kReadOnly };

enum MailKind : std::uint8_t { kLocalMail = 0, kEchoMail = 1, kNetMail = 2 };

class MessageArea {
 public:
  virtual ~MessageArea() = default;  // Destroy: closes what is still open

  // The operations below keep the interface's fixed order. Each group says
  // what it requires of the caller and what it promises.

  // The area's life. AssignPath requires nothing and keeps at most the
  // store's path limit (store_table.h). OpenArea requires a path and the
  // access wanted (SetAccess); it promises 0 with the area open, or an error
  // word with the area not open. CreateArea requires a path and an area not
  // open; it promises 0 with an empty area there, and never starts one over
  // an area that exists (a JAM or Squish base is refused with 80, an
  // existing *.MSG directory is kept as it is). CloseArea promises the files
  // closed. LockArea requires an open area that may be changed; each true
  // LockArea needs its UnlockArea.
  virtual void AssignPath(std::string_view path) = 0;
  // These four record their failure as a value with its owner: OperationError.
  ErrorWord OpenArea() {
    return Recorded([&] { return DoOpenArea(); });
  }
  ErrorWord CloseArea() {
    return Recorded([&] { return DoCloseArea(); });
  }
  ErrorWord CreateArea(std::uint16_t maxMsgs, std::uint16_t keepDays) {
    return Recorded([&] { return DoCreateArea(maxMsgs, keepDays); });
  }
  virtual bool AreaExists() = 0;
  virtual bool LockArea() { return true; }
  virtual bool UnlockArea() { return true; }

  // Composing. The Put, Mark and Append operations require a message begun
  // (BeginNewMessage) and change only the message held: nothing reaches the
  // area before SaveMessage, and they may come in any order, the header's
  // before or after the text. None of them fails; what goes wrong on the way
  // (a spill file that cannot be written) is the result of SaveMessage.
  virtual void PutDestAddr(const FidoAddress& addr) = 0;
  virtual void PutOrigAddr(const FidoAddress& addr) = 0;
  virtual void PutFromName(std::string_view s) = 0;
  virtual void PutToName(std::string_view s) = 0;
  virtual void PutSubject(std::string_view s) = 0;
  virtual void PutCost(std::uint16_t) {}
  virtual void PutReplyTo(std::int32_t n) = 0;
  virtual void PutFirstReply(std::int32_t n) = 0;
  virtual void PutDateText(std::string_view s) = 0;
  virtual void PutTimeText(std::string_view s) = 0;
  virtual void MarkLocal(bool on) = 0;
  virtual void MarkHold(bool on) = 0;
  virtual void MarkReceived(bool on) = 0;
  virtual void MarkPrivate(bool on) = 0;
  virtual void MarkCrash(bool on) = 0;
  virtual void MarkDirect(bool on) = 0;
  virtual void MarkKillSent(bool on) = 0;
  virtual void MarkSent(bool on) = 0;
  virtual void MarkFileAttach(bool on) = 0;
  virtual void MarkReceiptRequest(bool on) = 0;
  virtual void MarkAuditRequest(bool on) = 0;
  virtual void MarkIsReceipt(bool on) = 0;
  virtual void MarkFileRequest(bool on) = 0;
  virtual void AppendText(std::string_view s) = 0;
  virtual void AppendChar(char c) = 0;
  virtual void AppendLine(std::string_view s) = 0;
  virtual void AppendControlLine(std::string_view s) { AppendLine(s); }
  // Requires an open area that may be changed, and a message begun. Promises
  // 0 with the message in the area, whole, under the highest number
  // (MsgNumber gives it); or an error word with no part of the message in
  // the area. What the save set right in the base on its way is in
  // SaveRepair. The next message needs its own BeginNewMessage.
  ErrorWord SaveMessage() {
    return Recorded([&] { return DoSaveMessage(); });
  }

  // Reading the text. Requires a message read (ReadHeader); gives its text
  // from the text position on, never past its end: NextChar gives 0 once
  // AtTextEnd.
  virtual char NextChar() = 0;
  virtual bool AtTextEnd() = 0;
  // The next line of the text, valid until the area reads or moves again:
  // it lies in the area's own buffers, so that reading a whole message costs
  // no copy and no allocation per line.
  virtual std::string_view NextLineView(std::uint16_t maxLen) = 0;
  std::string NextLine(std::uint16_t maxLen) { return std::string(NextLineView(maxLen)); }
  // The next line of the text as it is stored, without the carriage return
  // that ends it: the characters NextChar gives up to that carriage return,
  // nothing wrapped, passed over or dropped. `endedByReturn` is false for
  // the text's last line, which the text's end ends (AtTextEnd is true
  // after it; a zero byte that ends the text is left off, as NextChar's
  // reader leaves it). Valid until the area reads or moves again, as a view
  // of NextLineView is; a reader that shows a message as it was written
  // takes it a line at a time instead of a character at a time.
  virtual std::string_view NextStoredLine(bool& endedByReturn);
  virtual std::string MsgIdText() { return {}; }
  virtual std::string NextTextLine(std::uint16_t maxLen);
  virtual bool LineWasWrapped() { return lineOpen_; }

  // The header of the message read last: requires one (ReadHeader).
  virtual std::string FromName() = 0;
  virtual std::string ToName() = 0;
  virtual std::string Subject() = 0;
  virtual std::uint16_t Cost() { return 0; }
  virtual std::string DateText() = 0;
  virtual std::string TimeText() = 0;
  virtual std::int32_t ReplyTo() = 0;
  virtual std::int32_t FirstReply() = 0;
  virtual std::int32_t NextSiblingReply() { return 0; }
  virtual void PutNextSiblingReply(std::int32_t) {}
  virtual std::int32_t MsgNumber() = 0;
  virtual void OrigAddr(FidoAddress& addr) = 0;
  virtual void DestAddr(FidoAddress& addr) = 0;
  virtual bool HasLocal() = 0;
  virtual bool HasHold() = 0;
  virtual bool HasCrash() = 0;
  virtual bool HasDirect() = 0;
  virtual bool HasKillSent() = 0;
  virtual bool HasSent() = 0;
  virtual bool HasFileAttach() = 0;
  virtual bool HasReceiptRequest() = 0;
  virtual bool HasAuditRequest() = 0;
  virtual bool HasIsReceipt() = 0;
  virtual bool HasFileRequest() = 0;
  virtual bool HasReceived() = 0;
  virtual bool HasPrivate() = 0;
  virtual bool IsRemoved() = 0;
  virtual bool HasEcho() = 0;

  // Moving. Each requires an open area. A search promises FindOk (or
  // FindAddressedOk) true with the message found current, false when none
  // was found; ReadHeader requires a message current and makes it the
  // message read; GoToBookmark returns to the message whose Bookmark it is
  // given. BeginNewMessage discards a message being composed.
  virtual std::int32_t Bookmark() = 0;
  virtual void GoToBookmark(std::int32_t b) = 0;
  virtual void ReadHeader() = 0;
  virtual void RewindText() = 0;
  virtual void BeginNewMessage() = 0;
  virtual void FindFrom(std::int32_t n) = 0;
  virtual void FindNext() = 0;
  virtual void FindPrevious() = 0;
  virtual bool FindOk() = 0;
  virtual void FindAddressedFirst(std::string_view name, std::string_view alias) = 0;
  virtual void FindAddressedNext() = 0;
  virtual bool FindAddressedOk() = 0;
  virtual std::int32_t HighestNumber() = 0;
  virtual void PutMailKind(std::uint8_t kind) { mailKind_ = kind; }
  virtual std::uint16_t SubAreaNumber() { return 0; }

  // Changes of a message in the area. Each requires an open area that may
  // be changed and a current message (RewriteHeader: the message read, its
  // header changed by the Put and Mark operations). Neither has a result.
  virtual void RewriteHeader() = 0;
  virtual void DeleteMessage() = 0;
  virtual void MarkEcho(bool) {}
  virtual std::int32_t MessageCount() = 0;

  // The last-read pointers of the area's users; require an open area.
  virtual std::int32_t LastReadOf(std::int32_t user) = 0;
  virtual void StoreLastRead(std::int32_t user, std::int32_t value) = 0;
  virtual std::int32_t DisplayNumber() { return MsgNumber(); }
  virtual std::int32_t TextPosition() = 0;
  virtual void SetTextPosition(std::int32_t p) = 0;
  virtual std::int32_t HighestActive();

  std::uint8_t MailKindValue() const { return mailKind_; }

  // Set before OpenArea; an area is opened for reading and writing unless
  // the caller asks for less.
  void SetAccess(AreaAccess access) { access_ = access; }
  AreaAccess Access() const { return access_; }

  // What the last SaveMessage repaired in the base on its way (the store's
  // own code; 0 for nothing): the message was saved, but the base was not
  // as it should have been, and the sysop should hear of it.
  OwnedError SaveRepair() const { return saveRepair_; }

  // The store this area is; its own error words mean what it says.
  virtual ErrorOwner Store() const { return ErrorOwner::kDos; }
  // The highest number a message of this store can have: an area whose
  // HighestNumber has reached it takes no more messages.
  virtual std::int64_t LastNumberPossible() const { return 0x7FFFFFFF; }
  // Whether the text of the message read last was longer than the store
  // reads of one message (a Squish text beyond 16 MiB): it was cut there.
  virtual bool TextWasCut() const { return false; }
  // Puts on the disk what the last SaveMessage wrote (the message's file and
  // its name, or the base's files), so that a power cut after it cannot take
  // the message back: a report is synced before its day is recorded. 0, or
  // the DOS error of the host.
  virtual ErrorWord SyncArea() { return 0; }
  // Why the message of the last ReadHeader could not be read at all (its
  // file would not open: missing, a FIFO, a link not followed); nothing
  // when it was read.
  virtual OwnedError MessageReadError() const { return {}; }
  // The paths (as assigned, DOS or host) of the files and directories the
  // area is made of.
  virtual std::vector<std::string> AreaFiles() const { return {}; }
  // What the last OpenArea, CloseArea, CreateArea or SaveMessage returned,
  // with its owner: the store, for a code the store made during that very
  // operation, else DOS (a code passed on from the file layer). Code 0
  // after one that succeeded.
  OwnedError OperationError() const { return operationError_; }

 protected:
  // The stores' own work of the four operations that record their failure.
  virtual ErrorWord DoOpenArea() = 0;
  virtual ErrorWord DoCloseArea() = 0;
  virtual ErrorWord DoCreateArea(std::uint16_t maxMsgs, std::uint16_t keepDays) = 0;
  virtual ErrorWord DoSaveMessage() = 0;

  // Marks `code` as the store's own, not a DOS code, and gives it back.
  ErrorWord OwnCode(ErrorWord code) {
    ownCode_ = code;
    return code;
  }

  // Records what a save repaired (0: nothing); called by every save.
  void NoteRepair(ErrorWord code) { saveRepair_ = {code != 0 ? Store() : ErrorOwner::kDos, code}; }

  // Line state shared by writing and reading (see NextLine).
  bool lineOpen_ = false;
  // Where a line that does not lie whole in the store's text is made.
  std::string lineBuffer_;

 private:
  // Runs one of the recorded operations: a code is the store's when the
  // store marked it during the operation itself.
  template <typename Operation>
  ErrorWord Recorded(Operation operation) {
    ownCode_ = 0;
    const ErrorWord code = operation();
    operationError_ = {code != 0 && code == ownCode_ ? Store() : ErrorOwner::kDos, code};
    return code;
  }

  std::uint8_t mailKind_ = kLocalMail;
  ErrorWord ownCode_ = 0;
  OwnedError operationError_;
  AreaAccess access_ = AreaAccess::kReadWrite;
  OwnedError saveRepair_;
};

// Factory: constructs the store the identifier selects and hands it the path.
// Requires nothing of `area`; promises true with a new object there (not
// open, nothing on the disk touched), or false with `area` empty.
bool CreateAreaObject(std::unique_ptr<MessageArea>& area, std::string_view id);
// Promises `area` empty; an object there is destroyed, closing what it held.
void DestroyAreaObject(std::unique_ptr<MessageArea>& area);
// The longest path the store that the identifier selects takes (the rest
// of a longer one would be cut off); 0 when it selects none.
std::size_t MaxAreaPathLength(std::string_view id);
// Constructs and opens an existing area with the access given; never creates one.
// Promises true with an open area in `area`, or false with `area` empty.
bool OpenAreaById(std::unique_ptr<MessageArea>& area, std::string_view id,
                  AreaAccess access = AreaAccess::kReadWrite);
// CloseArea, then destroy; true when CloseArea returned 0. Promises `area`
// empty whatever CloseArea returned; false, and nothing done, when it was.
bool CloseAreaById(std::unique_ptr<MessageArea>& area);

// One line for each file of the area that its directory also holds in
// another spelling of the same name (SQECHO.SQD beside sqecho.sqd): "the
// area's file ... is also there as ...; this one is used". Other programs on Linux open the
// spelling in their own configuration, so the two may well not be the same base to them.
std::vector<std::string> AreaTwinSpellings(const MessageArea& area);

}  // namespace msgbase
