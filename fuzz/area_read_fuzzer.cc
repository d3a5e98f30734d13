// Reads a damaged area of one store (FUZZ_STORE: 'J', 'S' or 'F') through
// every command of brevmsg: list, count and search, show of every message
// found and of one past the highest, of a range and of the last, as text
// with and without control lines and as JSON. The files may hold anything; the reader must neither
// crash nor hang, and it never writes to a base, so the files stay as they were.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/area_contents.h"
#include "fuzz/input_parts.h"
#include "fuzz/sandbox.h"
#include "fuzz/store_files.h"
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

  if (Sandbox::Snapshot(sandbox.Root()) != filesBefore) {
    Finding("reading the area " + areaId + " changed its files");
  }
  return 0;
}
