// A message area that keeps no messages: it records the composing calls made
// on it, in order, as "Operation(argument)", so a test can hold the composer's
// calls against the expected sequence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "msgbase/message_area.h"

namespace stats {

// The composing operations (Put..., Mark..., Append... and BeginNewMessage) pass through Record;
// the rest do nothing or answer zero, false or empty. An override for a further composing
// operation has to call Record as well, or a test comparing the sequence would not notice that
// call.
class RecordingArea : public msgbase::MessageArea {
 public:
  using ErrorWord = msgbase::ErrorWord;
  using FidoAddress = msgbase::FidoAddress;

  // Public, so that a test reads it directly. It grows until the test clears it: neither
  // BeginNewMessage nor closing the area empties it.
  std::vector<std::string> calls;

  // The path is dropped, so no file or directory is touched whatever a caller assigns.
  void AssignPath(std::string_view) override {}
  // Opening, closing, creating and saving return error word 0 and leave no entry in `calls`.
  ErrorWord DoOpenArea() override { return 0; }
  ErrorWord DoCloseArea() override { return 0; }
  ErrorWord DoCreateArea(std::uint16_t, std::uint16_t) override { return 0; }
  // Stays false even after DoCreateArea, since no state is kept.
  bool AreaExists() override { return false; }
  // An address is compared by its text from core::AddressText4D, so a difference which that text
  // does not show would go unnoticed.
  void PutDestAddr(const FidoAddress& addr) override {
    Record("PutDestAddr", core::AddressText4D(addr));
  }
  void PutOrigAddr(const FidoAddress& addr) override {
    Record("PutOrigAddr", core::AddressText4D(addr));
  }
  void PutFromName(std::string_view s) override { Record("PutFromName", s); }
  void PutToName(std::string_view s) override { Record("PutToName", s); }
  void PutSubject(std::string_view s) override { Record("PutSubject", s); }
  // Numbers are recorded in decimal with their sign: -1 gives "PutReplyTo(-1)".
  void PutReplyTo(std::int32_t n) override { Record("PutReplyTo", std::to_string(n)); }
  void PutFirstReply(std::int32_t n) override { Record("PutFirstReply", std::to_string(n)); }
  void PutDateText(std::string_view s) override { Record("PutDateText", s); }
  void PutTimeText(std::string_view s) override { Record("PutTimeText", s); }
  // Switching a flag off is recorded just like switching it on, so an expected sequence must list
  // "MarkLocal(off)" where the composer makes that call.
  void MarkLocal(bool on) override { Record("MarkLocal", on ? "on" : "off"); }
  void MarkHold(bool on) override { Record("MarkHold", on ? "on" : "off"); }
  void MarkReceived(bool on) override { Record("MarkReceived", on ? "on" : "off"); }
  void MarkPrivate(bool on) override { Record("MarkPrivate", on ? "on" : "off"); }
  void MarkCrash(bool on) override { Record("MarkCrash", on ? "on" : "off"); }
  void MarkDirect(bool on) override { Record("MarkDirect", on ? "on" : "off"); }
  void MarkKillSent(bool on) override { Record("MarkKillSent", on ? "on" : "off"); }
  void MarkSent(bool on) override { Record("MarkSent", on ? "on" : "off"); }
  void MarkFileAttach(bool on) override { Record("MarkFileAttach", on ? "on" : "off"); }
  void MarkReceiptRequest(bool on) override { Record("MarkReceiptRequest", on ? "on" : "off"); }
  void MarkAuditRequest(bool on) override { Record("MarkAuditRequest", on ? "on" : "off"); }
  void MarkIsReceipt(bool on) override { Record("MarkIsReceipt", on ? "on" : "off"); }
  void MarkFileRequest(bool on) override { Record("MarkFileRequest", on ? "on" : "off"); }
  // Text is recorded for each call as it came. Two AppendText calls give two entries, so splitting
  // or joining the text differently changes the sequence even where the message would read the
  // same.
  void AppendText(std::string_view s) override { Record("AppendText", s); }
  // The character goes in raw, so a carriage return stands as that byte between the parentheses.
  void AppendChar(char c) override { Record("AppendChar", std::string(1, c)); }
  void AppendLine(std::string_view s) override { Record("AppendLine", s); }
  // Saving is not recorded, so `calls` cannot tell whether a composed message was saved.
  ErrorWord DoSaveMessage() override { return 0; }
  char NextChar() override { return 0; }
  // There is no text to reach the end of, so this class serves callers that write; a loop reading
  // until the end needs an area with real text.
  bool AtTextEnd() override { return false; }
  std::string_view NextLineView(std::uint16_t) override { return {}; }
  std::string FromName() override { return {}; }
  std::string ToName() override { return {}; }
  std::string Subject() override { return {}; }
  std::string DateText() override { return {}; }
  std::string TimeText() override { return {}; }
  std::int32_t ReplyTo() override { return 0; }
  std::int32_t FirstReply() override { return 0; }
  std::int32_t MsgNumber() override { return 0; }
  // The caller's address is left as it was, not cleared.
  void OrigAddr(FidoAddress&) override {}
  void DestAddr(FidoAddress&) override {}
  bool HasLocal() override { return false; }
  bool HasHold() override { return false; }
  bool HasCrash() override { return false; }
  bool HasDirect() override { return false; }
  bool HasKillSent() override { return false; }
  bool HasSent() override { return false; }
  bool HasFileAttach() override { return false; }
  bool HasReceiptRequest() override { return false; }
  bool HasAuditRequest() override { return false; }
  bool HasIsReceipt() override { return false; }
  bool HasFileRequest() override { return false; }
  bool HasReceived() override { return false; }
  bool HasPrivate() override { return false; }
  bool IsRemoved() override { return false; }
  bool HasEcho() override { return false; }
  std::int32_t Bookmark() override { return 0; }
  void GoToBookmark(std::int32_t) override {}
  void ReadHeader() override {}
  void RewindText() override {}
  // Recorded with an empty argument, as "BeginNewMessage()", which marks where one message stops
  // and the next starts.
  void BeginNewMessage() override { Record("BeginNewMessage", ""); }
  void FindFrom(std::int32_t) override {}
  void FindNext() override {}
  void FindPrevious() override {}
  // A search finds nothing, so a loop that runs while FindOk holds ends before its first pass.
  bool FindOk() override { return false; }
  void FindAddressedFirst(std::string_view, std::string_view) override {}
  void FindAddressedNext() override {}
  bool FindAddressedOk() override { return false; }
  std::int32_t HighestNumber() override { return 0; }
  void RewriteHeader() override {}
  void DeleteMessage() override {}
  std::int32_t MessageCount() override { return 0; }
  std::int32_t LastReadOf(std::int32_t) override { return 0; }
  void StoreLastRead(std::int32_t, std::int32_t) override {}
  std::int32_t TextPosition() override { return 0; }
  void SetTextPosition(std::int32_t) override {}
  void AppendControlLine(std::string_view s) override { Record("AppendControlLine", s); }
  void PutCost(std::uint16_t cost) override { Record("PutCost", std::to_string(cost)); }
  // to_string widens the byte to int, so a kind of 2 is recorded as "2" and not as the character
  // with code 2.
  void PutMailKind(std::uint8_t kind) override { Record("PutMailKind", std::to_string(kind)); }
  void MarkEcho(bool on) override { Record("MarkEcho", on ? "on" : "off"); }

 private:
  // Copies both views into a string of its own, because the argument is often a temporary that is
  // gone once the call returns. Nothing is quoted or escaped: "PutCost" with "5" becomes
  // "PutCost(5)", and a parenthesis inside a text stays as it is. The explicit std::string is
  // needed since a string_view cannot be joined to a string with + in C++17 or C++20.
  void Record(std::string_view operation, std::string_view argument) {
    calls.push_back(std::string(operation) + "(" + std::string(argument) + ")");
  }
};

}  // namespace stats
