// brevmsg export --mbox: messages as Internet mail (RFC 5322) in an mbox
// file, for a mail reader (mutt -f) or a mail archive. The FidoNet names
// and addresses become mailboxes of the old gateways' form
// (Ann.Other@p4.f3.n2.z1.fidonet.org), the MSGID the Message-ID, the REPLY
// the In-Reply-To, every control line an X-FTN- header, and the text UTF-8.
#pragma once

#include <string>
#include <vector>

#include "reader/message_view.h"

namespace reader {

// One message in mbox form: the envelope "From " line, the header, a blank
// line, the text (lines that would read as an envelope get a '>' more, as
// mboxrd does) and the blank line that ends it.
std::string MboxMessage(const MessageSummary& summary, const std::vector<BodyLine>& body);

}  // namespace reader
