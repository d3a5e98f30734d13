// The common bodies of the message-area operations that a store may keep.
#include "msgbase/message_area.h"

#include "msgbase/store_table.h"
#include "platform/dos_error.h"

namespace msgbase {

// Control lines (SOH first) are skipped. When the text ends on one, that
// control line is what the caller gets, so the end is still seen.
std::string MessageArea::NextTextLine(std::uint16_t maxLen) {
  std::string line = NextLine(maxLen);
  while (!line.empty() && line[0] == '\x01' && !AtTextEnd()) line = NextLine(maxLen);
  return line;
}

// One character at a time, for a store without a reading of its own.
std::string_view MessageArea::NextStoredLine(bool& endedByReturn) {
  endedByReturn = false;
  lineBuffer_.clear();
  while (!AtTextEnd()) {
    const char c = NextChar();
    if (AtTextEnd() && c == 0) break;
    if (c == '\r') {
      endedByReturn = true;
      break;
    }
    lineBuffer_ += c;
  }
  return lineBuffer_;
}

// The highest number may belong to a message that was deleted since, so the
// search falls back to the one before it.
std::int32_t MessageArea::HighestActive() {
  FindFrom(HighestNumber());
  if (!FindOk()) FindPrevious();
  return FindOk() ? MsgNumber() : 0;
}

std::string ErrorWordText(OwnedError error) {
  std::string_view meaning;
  for (const StoreKind& store : Stores()) {
    if (store.owner == error.owner) meaning = store.errorMeaning(error.code);
  }
  if (meaning.empty()) meaning = platform::DosErrorMeaning(error.code);
  return "error " + std::to_string(error.code) + " (" + std::string(meaning) + ")";
}

}  // namespace msgbase
