/*
 * Turns an OutgoingMessage into calls on a MessageArea, and builds the control lines a poster puts
 * into that message beforehand.
 */
#include "msgbase/outgoing_message.h"

#include "core/text.h"

namespace msgbase {

std::string ControlLine(std::string_view text) { return '\x01' + std::string(text); }

void AddNetmailLines(std::vector<std::string>& lines, const FidoAddress& orig,
                     const FidoAddress& dest) {
  // The destination stands before the origin. From 2:5/6.7 to 1:2/3.0 the lines are "INTL 1:2/3
  // 2:5/6" and "FMPT 7"; a zero point gets no line.
  lines.push_back(
      ControlLine("INTL " + core::AddressText3D(dest) + " " + core::AddressText3D(orig)));
  if (orig.Point != 0) lines.push_back(ControlLine("FMPT " + core::LongToStr(orig.Point)));
  if (dest.Point != 0) lines.push_back(ControlLine("TOPT " + core::LongToStr(dest.Point)));
}

void ComposeMessage(MessageArea& area, const OutgoingMessage& message) {
  area.BeginNewMessage();
  // Appended as they stand, in the vector's order, so each must already carry the SOH that
  // ControlLine puts in front.
  for (const std::string& line : message.controlLines) area.AppendControlLine(line);
  for (const std::string& line : message.lines) area.AppendLine(line);
  area.PutFromName(message.from);
  area.PutToName(message.to);
  area.PutSubject(message.subject);
  area.MarkPrivate(message.isPrivate);
  // The clock is read anew for each, as the report always did.
  area.PutDateText(core::PackedDateText(core::PackedNow()));
  area.PutTimeText(core::PackedTimeText(core::PackedNow()));
  area.MarkLocal(true);
  area.MarkEcho(message.kind == kEchoMail);
  area.PutOrigAddr(message.orig);
  area.PutDestAddr(message.dest);
  area.PutMailKind(message.kind);
}

}  // namespace msgbase
