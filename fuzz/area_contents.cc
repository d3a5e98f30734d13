#include "fuzz/area_contents.h"

#include "core/address.h"
#include "fuzz/sandbox.h"
#include "reader/message_view.h"

namespace fuzzing {

namespace {

// Far more messages than a fuzz input can hold: a walk this long loops.
constexpr int kLongestWalk = 1 << 20;

std::string Field(std::string_view text) {
  return std::to_string(text.size()) + ":" + std::string(text);
}

}  // namespace

AreaContents ReadAreaContents(std::string_view areaId) {
  AreaContents contents;
  reader::OpenResult opened = reader::OpenForReading(areaId);
  if (!opened.knownStore) Finding("not an area identifier: " + std::string(areaId));
  contents.openError = opened.error.code;
  if (!opened.area) return contents;
  msgbase::MessageArea& area = *opened.area;
  int walked = 0;
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    if (++walked > kLongestWalk) Finding("FindNext goes on without end in " + std::string(areaId));
    const reader::MessageSummary s = reader::ReadSummary(area);
    const reader::MessageBody body = reader::ReadBody(area);
    StoredMessage message;
    message.number = s.number;
    message.from = s.from;
    message.subject = s.subject;
    std::string& all = message.everything;
    all = std::to_string(s.number) + " " + Field(s.date) + Field(s.time) + Field(s.from) +
          Field(s.to) + Field(s.subject) + Field(core::AddressText(s.orig)) +
          Field(core::AddressText(s.dest)) + Field(area.MsgIdText());
    for (const auto& name : s.attributes) all += Field(name);
    all += "|";
    for (const auto& line : body.controlLines) all += Field(line);
    all += "|";
    for (const auto& line : body.textLines) all += Field(line);
    contents.numbers.insert(s.number);
    contents.messages.insert(std::move(message));
  }
  msgbase::CloseAreaById(opened.area);
  return contents;
}

std::string Describe(const StoredMessage& message) {
  return "message " + std::to_string(message.number) + " [" + message.everything.substr(0, 300) +
         "]";
}

}  // namespace fuzzing
