#include "reader/thread_view.h"

#include <map>
#include <set>
#include <utility>

#include "core/text.h"

namespace reader {

namespace {

// A MSGID as two programs may write the same one: without the spaces
// around it.
std::string TrimmedId(const std::string& id) { return core::TrimChar(id, ' '); }

struct Messages {
  std::map<std::int64_t, MessageSummary> byNumber;
  std::map<std::int64_t, std::int64_t> parentOf;
  std::map<std::int64_t, std::vector<std::int64_t>> repliesTo;
};

// What each message replies to: its own up link; else the message whose
// down link names it; else the message whose MSGID its REPLY line names.
Messages LinkedMessages(msgbase::MessageArea& area) {
  Messages m;
  std::map<std::string, std::int64_t> byMsgId;
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    MessageSummary s = ReadSummary(area);
    const std::string id = TrimmedId(s.msgId);
    if (!id.empty()) byMsgId.emplace(id, s.number);
    m.byNumber.emplace(s.number, std::move(s));
  }
  const auto link = [&](std::int64_t reply, std::int64_t original) {
    if (reply == original || !m.byNumber.contains(original)) return;
    m.parentOf.emplace(reply, original);  // the first link found holds
  };
  for (const auto& [number, s] : m.byNumber) {
    if (s.replyTo != 0) link(number, static_cast<std::uint32_t>(s.replyTo));
  }
  for (const auto& [number, s] : m.byNumber) {
    if (s.firstReply != 0 && m.byNumber.contains(static_cast<std::uint32_t>(s.firstReply))) {
      link(static_cast<std::uint32_t>(s.firstReply), number);
    }
  }
  for (const auto& [number, s] : m.byNumber) {
    const auto original = byMsgId.find(TrimmedId(s.replyId));
    if (!s.replyId.empty() && original != byMsgId.end()) link(number, original->second);
  }
  for (const auto& [reply, original] : m.parentOf) m.repliesTo[original].push_back(reply);
  return m;
}

// The message and every reply under it, depth first; kept on a list of
// its own, not the call stack, since a damaged or crafted base can chain
// thousands of replies.
void AddBranch(const Messages& m, std::int64_t first, std::int64_t asked,
               std::vector<ThreadLine>& lines) {
  std::set<std::int64_t> shown;
  std::vector<std::pair<std::int64_t, int>> pending{{first, 0}};
  while (!pending.empty()) {
    const auto [number, depth] = pending.back();
    pending.pop_back();
    if (!shown.insert(number).second) continue;  // a loop of links
    lines.push_back({depth, number == asked, m.byNumber.at(number)});
    const auto replies = m.repliesTo.find(number);
    if (replies == m.repliesTo.end()) continue;
    for (auto reply = replies->second.rbegin(); reply != replies->second.rend(); ++reply) {
      pending.emplace_back(*reply, depth + 1);
    }
  }
}

}  // namespace

std::vector<ThreadLine> ThreadOf(msgbase::MessageArea& area, std::int64_t number) {
  const Messages m = LinkedMessages(area);
  if (!m.byNumber.contains(number)) return {};
  std::int64_t first = number;
  std::set<std::int64_t> passed{first};
  for (auto up = m.parentOf.find(first); up != m.parentOf.end(); up = m.parentOf.find(first)) {
    if (!passed.insert(up->second).second) break;  // a loop of links: stop where it closes
    first = up->second;
  }
  std::vector<ThreadLine> lines;
  AddBranch(m, first, number, lines);
  return lines;
}

}  // namespace reader
