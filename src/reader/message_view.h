// What brevmsg shows of a message, read through the message-area interface
// alone, so every store is read the same way, and decoded by the character
// set the message names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_area.h"
#include "reader/charset.h"

namespace reader {

struct MessageSummary {
  // The store's number, as an unsigned 32-bit value: a Squish base numbers
  // its messages up to 2^32 - 1.
  std::int64_t number = 0;
  std::int32_t displayNumber = 0;
  std::u32string date;  // MM-DD-YY, as stored
  std::u32string time;  // HH:MM
  std::string tzutc;    // the TZUTC control line's offset ("-0500"); empty without one
  std::u32string from;
  std::u32string to;
  std::u32string subject;
  core::FidoAddress orig;
  // Where `orig` came from: "header", or where a header without it (a
  // tosser's rewrite drops JAM's OADDRESS) or with only a guessed zone (an
  // echomail *.MSG has no INTL line) was completed from: "msgid", "origin".
  std::string origSource = "header";
  core::FidoAddress dest;
  std::int32_t replyTo = 0;             // the message this one replies to
  std::int32_t firstReply = 0;          // the first reply to this one
  std::int32_t nextReply = 0;           // the next reply to the same message as this one
  std::string msgId;                    // the MSGID control line's value, as stored
  std::string replyId;                  // the REPLY control line's: the MSGID replied to
  std::vector<std::string> attributes;  // names of the attributes that are set
  MessageCharset charset;
};

// One line of a message's text, split at its hard line ends (CR), exact as
// stored but decoded; LF bytes after a CR are dropped, as FidoNet readers do.
struct BodyLine {
  bool control = false;  // a control line; its text is without the leading SOH
  std::u32string text;
};

// The lines of a message's text as ReadBody gives them, not yet decoded:
// each a piece of `bytes` (a control line without its SOH).
struct StoredBody {
  struct Line {
    bool control = false;
    std::size_t from = 0;
    std::size_t size = 0;
  };
  std::string bytes;
  std::vector<Line> lines;

  std::string_view Bytes(const Line& line) const {
    return std::string_view(bytes).substr(line.from, line.size);
  }
};

// Opens an existing area for reading; `error` receives the store's error word
// (0 and no area when the identifier names no store: see `knownStore`).
struct OpenResult {
  std::unique_ptr<msgbase::MessageArea> area;
  msgbase::OwnedError error;
  bool knownStore = false;
};
OpenResult OpenForReading(std::string_view areaId);

// The message current in `area` (after a successful find): ReadHeader, the
// character set from the control lines that open the text, then the header
// fields.
MessageSummary ReadSummary(msgbase::MessageArea& area);

// The whole text of the message whose summary was read last. SEEN-BY lines
// that a store gives before the text (JAM keeps them apart from it) come
// after the text, where the message had them. A soft carriage return ends a
// line where the character set has one.
std::vector<BodyLine> ReadBody(msgbase::MessageArea& area, const MessageCharset& charset);
// The same lines, as stored, for a caller that decodes them itself.
StoredBody ReadStoredBody(msgbase::MessageArea& area, const MessageCharset& charset);

// Makes message `number` (0 to 2^32 - 1, as list gives it) current; false
// when there is no such message. Found where the store's numbering puts it,
// else by a walk over every message, so that a damaged base (numbers out of
// order, or not where the index puts them) shows what list shows.
bool FindExactly(msgbase::MessageArea& area, std::int64_t number);

}  // namespace reader
