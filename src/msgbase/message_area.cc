// The common bodies of the message-area operations that a store may keep.
#include "msgbase/message_area.h"

namespace msgbase {

// Control lines (SOH first) are skipped. When the text ends on one, that
// control line is what the caller gets, so the end is still seen.
std::string MessageArea::NextTextLine(std::uint16_t maxLen) {
  std::string line = NextLine(maxLen);
  while (!line.empty() && line[0] == '\x01' && !AtTextEnd()) line = NextLine(maxLen);
  return line;
}

// The highest number may belong to a message that was deleted since, so the
// search falls back to the one before it.
std::int32_t MessageArea::HighestActive() {
  FindFrom(HighestNumber());
  if (!FindOk()) FindPrevious();
  return FindOk() ? MsgNumber() : 0;
}

}  // namespace msgbase
