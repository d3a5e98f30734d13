// What brevmsg shows of a message, read through the message-area interface
// alone, so every store is read the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_area.h"

namespace reader {

struct MessageSummary {
  std::int32_t number = 0;
  std::int32_t displayNumber = 0;
  std::string date;  // MM-DD-YY
  std::string time;  // HH:MM
  std::string from;
  std::string to;
  std::string subject;
  core::FidoAddress orig;
  core::FidoAddress dest;
  std::vector<std::string> attributes;  // names of the attributes that are set
};

struct MessageBody {
  std::vector<std::string> controlLines;  // without the leading SOH
  std::vector<std::string> textLines;     // everything else, SEEN-BY included
};

// Opens an existing area for reading; `error` receives the store's error word
// (0 and no area when the identifier names no store: see `knownStore`).
struct OpenResult {
  std::unique_ptr<msgbase::MessageArea> area;
  msgbase::OwnedError error;
  bool knownStore = false;
};
OpenResult OpenForReading(std::string_view areaId);

// The message current in `area` (after a successful find): ReadHeader, then
// the header fields.
MessageSummary ReadSummary(msgbase::MessageArea& area);

// The whole text split at its hard line ends (CR), exact as stored; LF bytes
// after a CR are dropped, as FidoNet readers do.
MessageBody ReadBody(msgbase::MessageArea& area);

// The text word-wrapped to `width` by the store, control lines left out
// unless `withControlLines` (then shown with a leading '@', as readers do).
std::vector<std::string> WrappedLines(msgbase::MessageArea& area, std::uint16_t width,
                                      bool withControlLines);

// Makes message `number` current; false when there is no such message.
bool FindExactly(msgbase::MessageArea& area, std::int32_t number);

}  // namespace reader
