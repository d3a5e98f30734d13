// Every message of an area as brevmsg reads it, for comparing an area before
// and after a change: header fields, MSGID, control lines and text of each.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "msgbase/message_area.h"

namespace fuzzing {

struct StoredMessage {
  std::int32_t number = 0;
  std::string from;
  std::string subject;
  std::string heading;     // the header fields as read, number included
  std::string everything;  // the heading, then every line of the body

  bool operator<(const StoredMessage& other) const { return everything < other.everything; }
  bool operator==(const StoredMessage& other) const { return everything == other.everything; }
};

struct AreaContents {
  msgbase::ErrorWord openError = 0;  // 0: the area opened
  std::multiset<StoredMessage> messages;
  std::set<std::int32_t> numbers;
};

// Opens the area read-only as brevmsg does and reads every message found from
// number 1 on. A walk that never ends is a finding.
AreaContents ReadAreaContents(std::string_view areaId);

// A one-line description of a message for a finding's text.
std::string Describe(const StoredMessage& message);

}  // namespace fuzzing
