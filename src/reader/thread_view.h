// The thread a message belongs to: the message it first came from and every
// reply under that, found by the store's reply links, else by the REPLY
// and MSGID control lines (what a tosser that keeps no links leaves).
#pragma once

#include <cstdint>
#include <vector>

#include "msgbase/message_area.h"
#include "reader/message_view.h"

namespace reader {

struct ThreadLine {
  int depth = 0;       // 0 for the thread's first message, 1 for a reply to it
  bool asked = false;  // the message the thread was asked for
  MessageSummary summary;
};

// The thread of message `number`, in reply order (a reply right under what
// it replies to, replies to one message by number); empty when the area has
// no such message. Links that loop or name no message are passed over.
std::vector<ThreadLine> ThreadOf(msgbase::MessageArea& area, std::int64_t number);

}  // namespace reader
