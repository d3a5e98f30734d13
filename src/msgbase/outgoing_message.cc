#include "msgbase/outgoing_message.h"

#include "core/text.h"

namespace msgbase {

void ComposeMessage(MessageArea& area, const OutgoingMessage& message) {
  area.BeginNewMessage();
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
