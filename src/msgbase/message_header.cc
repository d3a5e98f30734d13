/*
 * Copies the current message's header out of whichever store the area stands for, one accessor
 * call per field, into a plain struct.
 */
#include "msgbase/message_header.h"

namespace msgbase {

// ReadHeader comes first because the accessors after it describe the message read last. The cast
// keeps the bits of large numbers: a 32-bit -1 becomes 4294967295. The flags are set through a
// reference into the returned value.
MessageHeader ReadMessageHeader(MessageArea& area) {
  area.ReadHeader();
  MessageHeader h;
  h.number = static_cast<std::uint32_t>(area.MsgNumber());
  h.displayNumber = area.DisplayNumber();
  h.date = area.DateText();
  h.time = area.TimeText();
  h.from = area.FromName();
  h.to = area.ToName();
  h.subject = area.Subject();
  area.OrigAddr(h.orig);
  area.DestAddr(h.dest);
  h.replyTo = area.ReplyTo();
  h.firstReply = area.FirstReply();
  h.nextReply = area.NextSiblingReply();
  MessageFlags& f = h.flags;
  f.isPrivate = area.HasPrivate();
  f.crash = area.HasCrash();
  f.received = area.HasReceived();
  f.sent = area.HasSent();
  f.fileAttach = area.HasFileAttach();
  f.killSent = area.HasKillSent();
  f.local = area.HasLocal();
  f.hold = area.HasHold();
  f.direct = area.HasDirect();
  f.fileRequest = area.HasFileRequest();
  f.receiptRequest = area.HasReceiptRequest();
  f.isReceipt = area.HasIsReceipt();
  f.auditRequest = area.HasAuditRequest();
  return h;
}

}  // namespace msgbase
