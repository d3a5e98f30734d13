// Reads a damaged area of one store (FUZZ_STORE: 'J', 'S' or 'F') through
// every command of brevmsg: list, count and search, show of every message
// found and of one past the highest, of a range and of the last, as text
// with and without control lines and as JSON. The files may hold anything; the reader must neither
// crash nor hang, and it never writes to a base, so the files stay as they were. Each message's
// lines as stored must be those of its characters read one at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/area_contents.h"
#include "fuzz/input_parts.h"
#include "fuzz/sandbox.h"
#include "fuzz/store_files.h"
#include "msgbase/message_area.h"
#include "reader/commands.h"

namespace {

// Enough messages to reach every kind of damage a small input holds.
constexpr std::size_t kMostShown = 64;

void Run(const char* command, const std::string& areaId, std::vector<reader::Pick> picks, bool json,
         bool kludges, int columns) {
  reader::Options options;
  options.command = command;
  options.areaId = areaId;
  options.picks = std::move(picks);
  options.json = json;
  options.kludges = kludges;
  options.columns = columns;
  if (options.command == "search") options.searched = U"e";
  std::ostringstream out;
  std::ostringstream err;
  reader::RunCommand(options, out, err);
}

// A text as (line, ended by a carriage return) pairs.
using Lines = std::vector<std::pair<std::string, bool>>;

Lines LinesByCharacter(msgbase::MessageArea& area) {
  Lines lines;
  area.RewindText();
  std::string line;
  while (!area.AtTextEnd()) {
    const char c = area.NextChar();
    if (area.AtTextEnd() && c == 0) break;
    if (c == '\r') {
      lines.emplace_back(std::exchange(line, {}), true);
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.emplace_back(line, false);
  return lines;
}

Lines LinesAsStored(msgbase::MessageArea& area) {
  Lines lines;
  area.RewindText();
  while (!area.AtTextEnd()) {
    bool endedByReturn = false;
    const std::string_view line = area.NextStoredLine(endedByReturn);
    if (line.empty() && !endedByReturn) break;
    lines.emplace_back(std::string(line), endedByReturn);
    if (!endedByReturn) break;
  }
  return lines;
}

void CompareStoredLines(const std::string& areaId) {
  std::unique_ptr<msgbase::MessageArea> area;
  if (!msgbase::OpenAreaById(area, areaId, msgbase::AreaAccess::kReadOnly)) return;
  std::size_t walked = 0;
  for (area->FindFrom(1); area->FindOk() && walked < kMostShown; area->FindNext(), ++walked) {
    area->ReadHeader();
    if (LinesAsStored(*area) != LinesByCharacter(*area)) {
      fuzzing::Finding("the stored lines of message " + std::to_string(area->MsgNumber()) + " of " +
                       areaId + " differ from its characters");
    }
  }
  msgbase::CloseAreaById(area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  const StoreFiles& store = FilesOfStore(FUZZ_STORE);
  const std::string areaId = LayOutArea(store, SplitInput(data, size, store.files.size()));
  Sandbox& sandbox = Sandbox::Get();
  const auto filesBefore = Sandbox::Snapshot(sandbox.Root());
  platform::ScopedEnv env(sandbox.Env());

  const AreaContents contents = ReadAreaContents(areaId);
  std::vector<reader::Pick> numbers;
  for (const std::int32_t number : contents.numbers) {
    if (number > 0 && numbers.size() < kMostShown) numbers.push_back({number, number});
  }
  // One past the highest, which may be the highest number a message can have.
  const long highest = contents.numbers.empty() ? 0 : std::max(*contents.numbers.rbegin(), 0);
  numbers.push_back({highest + 1, highest + 1});
  for (const bool json : {false, true}) {
    Run("count", areaId, {}, json, false, 79);
    Run("list", areaId, {}, json, false, 79);
    Run("show", areaId, numbers, json, false, 79);
    Run("search", areaId, {}, json, false, 79);
  }
  Run("show", areaId, numbers, false, true, 79);
  Run("show", areaId, numbers, false, true, 1);
  Run("show", areaId, {{0, highest}, {0, 0, true}}, false, false, 79);
  CompareStoredLines(areaId);

  if (Sandbox::Snapshot(sandbox.Root()) != filesBefore) {
    Finding("reading the area " + areaId + " changed its files");
  }
  return 0;
}
