// Posts the daily report into a damaged area of one store (FUZZ_STORE: 'J',
// 'S' or 'F'), as the generator does, and holds the store to what it
// promises: every message readable before is readable unchanged afterwards; a
// save that returns 0 leaves the new report readable; a failed save leaves no
// message behind; an area that does not open is left byte for byte as it was.
// A Squish base with a message limit may drop its oldest messages to keep
// within it; those it keeps must still be unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <utility>

#include "core/byte_fields.h"
#include "fuzz/area_contents.h"
#include "fuzz/input_parts.h"
#include "fuzz/jam_claims.h"
#include "fuzz/sandbox.h"
#include "fuzz/store_files.h"
#include "msgbase/jam_area.h"
#include "msgbase/message_area.h"
#include "msgbase/squish_area.h"
#include "stats/report_message.h"
#include "stats/run_state.h"

namespace {

using fuzzing::AreaContents;
using fuzzing::Describe;
using fuzzing::Finding;
using fuzzing::StoredMessage;

constexpr std::string_view kReportedDay = "Sunday December 20, 2026";

// Each store is fuzzed with another kind of area, so that every kind's
// control lines meet every store's parsing in turn.
stats::MessageBaseKind KindOfStore(char letter) {
  constexpr std::pair<char, stats::MessageBaseKind> kKinds[] = {
      {'J', stats::MessageBaseKind::kEchomail}, {'S', stats::MessageBaseKind::kLocal}};
  for (const auto& [store, kind] : kKinds) {
    if (store == letter) return kind;
  }
  return stats::MessageBaseKind::kNetmail;
}

// The message limit of a Squish base header (0: none, or no header).
std::uint32_t SquishLimit(const std::string& sqd) {
  constexpr std::size_t kMaxMsgAt = 124;
  if (sqd.size() < kMaxMsgAt + 4) return 0;
  return core::GetU32(reinterpret_cast<const std::uint8_t*>(sqd.data()), kMaxMsgAt);
}

std::multiset<StoredMessage> Minus(const std::multiset<StoredMessage>& a,
                                   const std::multiset<StoredMessage>& b) {
  std::multiset<StoredMessage> rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(rest, rest.end()));
  return rest;
}

// A message whose claim reaches over another's past the end of its file may
// read on into the report (see jam_claims.h): it is taken off both lists
// when it reads again under its number (as another message than the new
// report), with the same header fields when only its text reached over.
void ExcuseOverreachingClaims(const fuzzing::OverreachingClaims& claims,
                              const std::function<bool(const StoredMessage&)>& isNewReport,
                              std::multiset<StoredMessage>& lost,
                              std::multiset<StoredMessage>& added) {
  for (auto it = lost.begin(); it != lost.end();) {
    const bool header = claims.headers.count(it->number) > 0;
    const bool text = claims.text.count(it->number) > 0;
    const auto again = std::find_if(added.begin(), added.end(), [&](const StoredMessage& m) {
      return m.number == it->number && (header ? !isNewReport(m) : m.heading == it->heading);
    });
    if ((header || text) && again != added.end()) {
      added.erase(again);
      it = lost.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  const StoreFiles& store = FilesOfStore(FUZZ_STORE);
  const std::vector<std::string> parts = SplitInput(data, size, store.files.size());
  const std::string areaId = LayOutArea(store, parts);
  Sandbox& sandbox = Sandbox::Get();
  const auto filesBefore = Sandbox::Snapshot(sandbox.Root());
  platform::ScopedEnv env(sandbox.Env());

  const AreaContents before = ReadAreaContents(areaId);
  std::unique_ptr<msgbase::MessageArea> area;
  if (!msgbase::OpenAreaById(area, areaId)) {
    if (Sandbox::Snapshot(sandbox.Root()) != filesBefore) {
      Finding("the area " + areaId + " did not open, and its files changed");
    }
    return 0;
  }
  stats::RunState state;
  state.Config = stats::GeneratorDefaults();
  state.Config.MsgBaseKind = KindOfStore(store.letter);
  state.Config.Address = {2, 280, 1234, 0};
  stats::ReportHeader header = stats::InitReportHeader();
  stats::AddressReport(header, state.Config);
  header.Area = areaId;
  stats::ComposeReport(*area, header, state, kReportedDay);
  const msgbase::ErrorWord saved = area->SaveMessage();
  const std::int32_t reportNumber = saved == 0 ? area->MsgNumber() : 0;
  // A save that finds messages a stopped writer left unindexed indexes them:
  // they read afterwards under numbers no message had before.
  const msgbase::ErrorWord repair = area->SaveRepair().code;
  const bool mayIndexLeftovers =
      (store.letter == 'S' && repair == msgbase::squish_error::kIndexBehindCount) ||
      (store.letter == 'J' && repair == msgbase::jam_error::kUnindexedHeadersIndexed);
  msgbase::CloseAreaById(area);

  const AreaContents after = ReadAreaContents(areaId);
  if (before.openError == 0 && after.openError != 0) {
    Finding("the area opened before the report was posted, and afterwards not: error " +
            std::to_string(after.openError));
  }
  std::multiset<StoredMessage> lost = Minus(before.messages, after.messages);
  std::multiset<StoredMessage> added = Minus(after.messages, before.messages);
  const std::function<bool(const StoredMessage&)> isReport = [&](const StoredMessage& m) {
    return m.subject == header.SubjectLine && m.from == "Brevlin";
  };
  if (store.letter == 'J') {
    const auto isNewReport = [&](const StoredMessage& m) {
      return isReport(m) && m.number == reportNumber;
    };
    ExcuseOverreachingClaims(FindOverreachingClaims(parts[0], parts[1], parts[2]), isNewReport,
                             lost, added);
  }
  if (mayIndexLeftovers) {
    std::set<std::int32_t> numbersBefore;
    for (const StoredMessage& m : before.messages) numbersBefore.insert(m.number);
    for (auto it = added.begin(); it != added.end();) {
      it = numbersBefore.count(it->number) == 0 && !isReport(*it) ? added.erase(it) : std::next(it);
    }
  }
  const bool mayDropOldest = store.letter == 'S' && SquishLimit(parts[0]) != 0;
  if (!lost.empty() && !mayDropOldest) {
    Finding("posting (save returned " + std::to_string(saved) + ") lost or changed " +
            Describe(*lost.begin()));
  }
  if (saved == 0 && std::none_of(added.begin(), added.end(), isReport)) {
    Finding("the save returned 0, but no new report can be read");
  }
  const auto changed = std::find_if_not(added.begin(), added.end(), isReport);
  if (changed != added.end()) {
    Finding("posting (save returned " + std::to_string(saved) + ") changed or made " +
            Describe(*changed));
  }
  if (saved != 0 && !added.empty()) {
    Finding("the save failed with " + std::to_string(saved) + ", yet left " +
            Describe(*added.begin()));
  }
  return 0;
}
