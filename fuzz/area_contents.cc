/*
 * Flattens each message of an area into one string, so that two readings can be compared by
 * content. ReadAreaContents walks the area from number 1, turning header fields and body lines
 * into UTF-8 with their lengths in front. Describe cuts such a string down for a report.
 */
#include "fuzz/area_contents.h"

#include "core/address.h"
#include "fuzz/sandbox.h"
#include "platform/cp437.h"
#include "reader/message_view.h"

namespace fuzzing {

namespace {

// Far more messages than a fuzz input can hold: a walk this long loops.
constexpr int kLongestWalk = 1 << 20;

// The length keeps neighbouring fields apart: "ab" and "c" give "2:ab1:c", while "a" and "bc" give
// "1:a2:bc".
std::string Field(std::string_view text) {
  return std::to_string(text.size()) + ":" + std::string(text);
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) platform::AppendUtf8(ch, out);
  return out;
}

std::string Field(std::u32string_view text) { return Field(Utf8(text)); }

}  // namespace

AreaContents ReadAreaContents(std::string_view areaId) {
  AreaContents contents;
  reader::OpenResult opened = reader::OpenForReading(areaId);
  if (!opened.knownStore) Finding("not an area identifier: " + std::string(areaId));
  contents.openError = opened.error.code;
  // A failed open leaves both sets empty, so only openError tells it from an empty area.
  if (!opened.area) return contents;
  msgbase::MessageArea& area = *opened.area;
  int walked = 0;
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    if (++walked > kLongestWalk) Finding("FindNext goes on without end in " + std::string(areaId));
    const reader::MessageSummary s = reader::ReadSummary(area);
    const std::vector<reader::BodyLine> body = reader::ReadBody(area, s.charset);
    StoredMessage message;
    message.number = s.number;
    message.from = Utf8(s.from);
    message.subject = Utf8(s.subject);
    std::string& heading = message.heading;
    heading = std::to_string(s.number) + " " + Field(s.date) + Field(s.time) + Field(s.from) +
              Field(s.to) + Field(s.subject) + Field(core::AddressText(s.orig)) +
              Field(core::AddressText(s.dest)) + Field(area.MsgIdText());
    for (const auto& name : s.attributes) heading += Field(name);
    std::string& all = message.everything;
    all = heading + "|";
    // The mark goes before the length: a control line "ab" becomes "@2:ab", which no plain line
    // can match, as those begin with a digit.
    for (const reader::BodyLine& line : body) all += (line.control ? "@" : "") + Field(line.text);
    contents.numbers.insert(s.number);
    contents.messages.insert(std::move(message));
  }
  msgbase::CloseAreaById(opened.area);
  return contents;
}

std::string Describe(const StoredMessage& message) {
  // The cut counts bytes, so it may split a UTF-8 character.
  return "message " + std::to_string(message.number) + " [" + message.everything.substr(0, 300) +
         "]";
}

}  // namespace fuzzing
