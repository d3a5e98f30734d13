// brevmsg: every message of a base shown (show/) and listed (list/) as the
// program formats them, into a sink that keeps nothing, so the figure is
// the reading and formatting alone, beside the store's own reading
// (read/<store>/N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"
#include "msgbase/message_area.h"
#include "reader/commands.h"

namespace bench {

namespace {

// Counts what it is given and keeps none of it.
class CountingSink final : public std::streambuf {
 public:
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      ++bytes;
      lines += traits_type::to_char_type(c) == '\n' ? 1 : 0;
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes += static_cast<std::uint64_t>(n);
    for (const char* end = s + n;
         (s = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s))));
         ++s) {
      ++lines;
    }
    return n;
  }
};

// Runs brevmsg's command on the base, as `brevmsg COMMAND AREA ARGS` without
// a terminal would; false with the reason when it fails.
bool RunBrevmsg(const std::vector<std::string>& args, std::ostream& out, std::string& why) {
  reader::Options options;
  if (!reader::ParseArguments(args, options, why)) return false;
  std::ostringstream err;
  if (reader::RunCommand(options, out, err) != reader::kExitOk || !err.str().empty()) {
    why = "brevmsg " + args[0] + " failed: " + err.str();
    return false;
  }
  return true;
}

// The command on every message of the base. What comes out is checked:
// `show` gives every message's lines (as many as the last message's: they
// are the same report) and a blank line between two, `list` one line each.
void FormatAll(benchmark::State& state, Store store, std::string command) {
  const int count = static_cast<int>(state.range(0));
  std::string id;
  if (!PrepareBase(state, store, count, BaseUse::kReading, id)) return;
  const std::vector<std::string> all = {command, id, "1-4294967295"};
  std::string why;
  std::uint64_t expected = static_cast<std::uint64_t>(count);
  if (command == "show") {
    std::ostringstream last;
    if (!RunBrevmsg({command, id, "last"}, last, why)) {
      MarkBenchmarkFailed(state, why);
      return;
    }
    const std::string shown = last.str();
    expected = expected * (static_cast<std::uint64_t>(std::ranges::count(shown, '\n')) + 1) - 1;
  }
  CountingSink sink;
  for (auto _ : state) {
    sink.bytes = sink.lines = 0;
    std::ostream out(&sink);
    if (!RunBrevmsg(all, out, why)) {
      MarkBenchmarkFailed(state, why);
      return;
    }
  }
  if (sink.lines != expected) {
    MarkBenchmarkFailed(state, command + " gave " + std::to_string(sink.lines) + " lines, not " +
                                   std::to_string(expected));
    return;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  state.counters["output_bytes"] = static_cast<double>(sink.bytes);
}

// brevmsg show of one message of a *.MSG area holding N: the last one by
// its number (`last` false), or `show AREA last`, which needs the listing of
// the directory to know which message is the last.
void ShowOneMessage(benchmark::State& state, bool last) {
  const int count = static_cast<int>(state.range(0));
  std::string id;
  if (!PrepareBase(state, Store::kMsgDir, count, BaseUse::kReading, id)) return;
  std::string number = "last";
  if (!last) {
    std::unique_ptr<msgbase::MessageArea> area;
    if (!msgbase::OpenAreaById(area, id, msgbase::AreaAccess::kReadOnly)) {
      MarkBenchmarkFailed(state, "open failed");
      return;
    }
    number = std::to_string(area->HighestNumber());
    msgbase::CloseAreaById(area);
  }
  std::string why;
  std::ostringstream shown;
  if (!RunBrevmsg({"show", id, number}, shown, why)) {
    MarkBenchmarkFailed(state, why);
    return;
  }
  CountingSink sink;
  for (auto _ : state) {
    std::ostream out(&sink);
    if (!RunBrevmsg({"show", id, number}, out, why)) {
      MarkBenchmarkFailed(state, why);
      return;
    }
  }
  if (sink.bytes != shown.str().size() * state.iterations()) {
    MarkBenchmarkFailed(state, "show gave other output in the timed runs");
  }
}

}  // namespace

void RegisterMsgShowBenchmarks(const std::vector<int>& sizes) {
  for (const bool last : {false, true}) {
    auto* b = WithLeastOfRepetitions(benchmark::RegisterBenchmark(
        last ? "show_last/msg" : "show_number/msg", ShowOneMessage, last));
    for (const int size : sizes) b->Arg(size);
    b->Unit(benchmark::kMicrosecond);
  }
}

void RegisterReaderBenchmarks(int size) {
  for (Store store : {Store::kMsgDir, Store::kJam, Store::kSquish}) {
    for (const char* command : {"show", "list"}) {
      WithLeastOfRepetitions(
          benchmark::RegisterBenchmark((std::string(command) + "/" + StoreName(store)).c_str(),
                                       FormatAll, store, std::string(command)))
          ->Arg(size)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace bench
