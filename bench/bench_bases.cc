/*
 * Builds message bases in a temporary directory, fills them with fixed report text and reads them
 * back for the benchmarks. An area identifier links the steps: a store letter and a path, made
 * with the empty base, remembered per store, size and use, and taken apart again to find the host
 * files. Posting and reading count text bytes by the same rule, so a caller can check a whole
 * reading against the report's known size. A benchmark failure noted here also sets a process-wide
 * flag for the exit status.
 */
#include "bench/bench_bases.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

namespace bench {

namespace fs = std::filesystem;

const char* StoreName(Store store) {
  switch (store) {
    case Store::kMsgDir:
      return "msg";
    case Store::kJam:
      return "jam";
    case Store::kSquish:
      return "squish";
  }
  return "?";
}

namespace {

struct Scratch {
  fs::path root;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "brevlin-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string; afterwards it
    // holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
  }
  ~Scratch() {
    // The overload taking an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

char StoreLetter(Store store) {
  switch (store) {
    case Store::kMsgDir:
      return 'F';
    case Store::kJam:
      return 'J';
    case Store::kSquish:
      return 'S';
  }
  return '?';
}

}  // namespace

// Made on the first call and removed with the static objects at normal exit. A forked child
// sharing it has to leave through _exit, or its own exit would delete the directory under the
// parent.
const fs::path& ScratchRoot() {
  static Scratch scratch;
  return scratch.root;
}

std::string CreateEmptyBase(Store store, const fs::path& dir) {
  fs::create_directories(dir);
  // A *.MSG area is the directory itself, the other stores a base name inside it: F<dir> against
  // J<dir>/bench. BaseFiles relies on this shape.
  std::string id = std::string(1, StoreLetter(store)) +
                   (store == Store::kMsgDir ? dir.string() : (dir / "bench").string());
  std::unique_ptr<msgbase::MessageArea> area;
  if (!msgbase::CreateAreaObject(area, id)) throw std::runtime_error("no store for " + id);
  // No maximum: nothing is purged.
  if (area->CreateArea(0, 0) != 0) throw std::runtime_error("cannot create " + id);
  msgbase::DestroyAreaObject(area);
  return id;
}

const std::vector<std::string>& ReportTextLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> text = {"", "                 Daily Statistics for Ostrevel BBS"};
    for (int line = 0; line < 34; ++line) {
      text.push_back(" Task " + std::to_string(line % 8 + 1) +
                     "   Calls In: 00012  Calls Out: 00007  Files: 00003  Kb: 000123");
    }
    for (const char* tail : {"", "... Brevlin 3.00 statistics", "--- Brevlin 3.00",
                             " * Origin: Ostrevel BBS (1:2/3)"}) {
      text.emplace_back(tail);
    }
    return text;
  }();
  return lines;
}

std::uint64_t ReportTextBytes() {
  std::uint64_t bytes = 0;
  for (const auto& line : ReportTextLines()) bytes += line.size() + 1;
  return bytes;
}

msgbase::ErrorWord PostReport(msgbase::MessageArea& area, int serial, MessageText text) {
  area.BeginNewMessage();
  // Starting at 10000000 keeps the number at eight digits for serials 0 to 89999999, so a
  // message's size does not depend on its serial.
  area.AppendControlLine("\x01MSGID: 1:2/3 " + std::to_string(10000000 + serial));
  area.AppendControlLine("\x01PID: Brevlin 3.00");
  if (text == MessageText::kReport) {
    for (const auto& line : ReportTextLines()) area.AppendLine(line);
  } else {
    // Index 0 is the blank line; index 1 is the title.
    area.AppendLine(ReportTextLines()[1]);
  }
  area.PutFromName("Brevlin");
  area.PutToName("Sysop");
  area.PutSubject("Today's Stats");
  area.MarkPrivate(false);
  area.PutDateText("12-21-26");
  area.PutTimeText("23:59:58");
  area.MarkLocal(true);
  area.MarkEcho(true);
  core::FidoAddress address{1, 2, 3, 0};
  area.PutOrigAddr(address);
  area.PutDestAddr(address);
  return area.SaveMessage();
}

msgbase::ErrorWord PostOneReport(const std::string& areaId, int serial) {
  std::unique_ptr<msgbase::MessageArea> area;
  // An area that does not open gives a non-zero word, so callers can test for failure just as they
  // do with the store's own errors.
  if (!msgbase::OpenAreaById(area, areaId)) return 0xFFFF;
  msgbase::ErrorWord error = PostReport(*area, serial);
  msgbase::CloseAreaById(area);
  return error;
}

std::string BaseWithMessages(Store store, int count, BaseUse use) {
  static std::map<std::tuple<Store, int, BaseUse>, std::string> made;
  auto key = std::make_tuple(store, count, use);
  // The identifier is remembered, not the contents: a posting base asked for again still holds
  // whatever was added since it was made. A build that throws is not remembered, so the next call
  // tries again.
  if (auto it = made.find(key); it != made.end()) return it->second;
  fs::path dir = ScratchRoot() / (std::string(use == BaseUse::kPosting ? "post-" : "read-") +
                                  StoreName(store) + "-" + std::to_string(count));
  std::string id = CreateEmptyBase(store, dir);
  std::unique_ptr<msgbase::MessageArea> area;
  if (!msgbase::OpenAreaById(area, id)) throw std::runtime_error("cannot open " + id);
  for (int i = 0; i < count; ++i) {
    const MessageText text =
        use == BaseUse::kPosting ? MessageText::kOneLine : MessageText::kReport;
    if (const msgbase::ErrorWord error = PostReport(*area, i, text)) {
      throw std::runtime_error("cannot fill " + id + ": error " + std::to_string(error) +
                               " at message " + std::to_string(i + 1));
    }
  }
  msgbase::CloseAreaById(area);
  made[key] = id;
  return id;
}

bool PrepareBase(benchmark::State& state, Store store, int count, BaseUse use,
                 std::string& areaId) {
  try {
    // Assigned only on success; after a false return areaId keeps its old value and the benchmark
    // should not go on to use it.
    areaId = BaseWithMessages(store, count, use);
    return true;
  } catch (const std::exception& e) {
    MarkBenchmarkFailed(state, e.what());
    return false;
  }
}

std::vector<fs::path> BaseFiles(Store store, const std::string& areaId) {
  // Dropping the store letter leaves the path. For J<dir>/bench the parent is <dir>, and as each
  // base has a directory of its own, listing that gives the base's files, in no particular order.
  fs::path path = areaId.substr(1);
  fs::path dir = store == Store::kMsgDir ? path : path.parent_path();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

std::uint64_t PlainRead(const std::vector<fs::path>& files) {
  static char buffer[65536];
  std::uint64_t total = 0;
  for (const auto& file : files) {
    int fd = open(file.c_str(), O_RDONLY);
    // A file that cannot be opened adds nothing to the total.
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) total += static_cast<std::uint64_t>(n);
    close(fd);
  }
  return total;
}

AreaRead ReadWholeArea(msgbase::MessageArea& area, Lines lines) {
  AreaRead read;
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    area.ReadHeader();
    benchmark::DoNotOptimize(area.FromName());
    benchmark::DoNotOptimize(area.ToName());
    benchmark::DoNotOptimize(area.Subject());
    area.RewindText();
    // Counts a line; false for an empty line that meets the text's end,
    // which is the end, not a line.
    const auto count = [&area, &read](std::string_view line) {
      if (line.empty() && area.AtTextEnd()) return false;
      if (line.empty() || line.front() != '\x01') read.textBytes += line.size() + 1;
      return true;
    };
    while (!area.AtTextEnd()) {
      if (lines == Lines::kAllocating) {
        // A new string for each line, made as the minimal reader makes its
        // own: constructed, not assigned over the string of the line before.
        const std::string kept = area.NextLine(79);
        benchmark::DoNotOptimize(kept.data());
        if (!count(kept)) break;
      } else if (!count(area.NextLineView(79))) {
        break;
      }
    }
    ++read.messages;
  }
  return read;
}

namespace {
bool anyFailed = false;
}  // namespace

void MarkBenchmarkFailed(benchmark::State& state, const std::string& why) {
  anyFailed = true;
  state.SkipWithError(why.c_str());
}

bool AnyBenchmarkFailed() { return anyFailed; }

benchmark::internal::Benchmark* WithLeastOfRepetitions(benchmark::internal::Benchmark* b) {
  // The library passes one value per repetition: 5.2, 4.8 and 6.0 give 4.8. The empty case is
  // answered first because min_element would then return the end, which must not be dereferenced.
  return b->ComputeStatistics("least", [](const std::vector<double>& times) {
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
  });
}

}  // namespace bench
