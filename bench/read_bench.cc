// Reading: every message of a base (header, then every line of its text),
// with lines taken as new strings (read/) and as views into the area's own
// buffers (read_view/), against a plain sequential read of the same files.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"

namespace bench {

namespace {

void ReadAll(benchmark::State& state, Store store, Lines lines) {
  const int count = static_cast<int>(state.range(0));
  std::string id;
  if (!PrepareBase(state, store, count, BaseUse::kReading, id)) return;
  std::uint64_t fileBytes = 0;
  for (const auto& f : BaseFiles(store, id)) fileBytes += std::filesystem::file_size(f);
  AreaRead read;
  for (auto _ : state) {
    std::unique_ptr<msgbase::MessageArea> area;
    if (!msgbase::OpenAreaById(area, id, msgbase::AreaAccess::kReadOnly)) {
      MarkBenchmarkFailed(state, "open failed");
      return;
    }
    read = ReadWholeArea(*area, lines);
    benchmark::DoNotOptimize(read);
    msgbase::CloseAreaById(area);
  }
  // A figure is only worth something when every message's whole text was read.
  if (read.messages != count || read.textBytes != ReportTextBytes() * count) {
    MarkBenchmarkFailed(state, "read " + std::to_string(read.messages) + " messages, " +
                                   std::to_string(read.textBytes) + " text bytes; stored " +
                                   std::to_string(count) + " messages, " +
                                   std::to_string(ReportTextBytes() * count) + " text bytes");
    return;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * read.messages);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
}

void PlainReadOf(benchmark::State& state, Store store) {
  std::string id;
  if (!PrepareBase(state, store, static_cast<int>(state.range(0)), BaseUse::kReading, id)) {
    return;
  }
  auto files = BaseFiles(store, id);
  std::uint64_t bytes = 0;
  for (auto _ : state) bytes = PlainRead(files);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

void RegisterReadingBenchmarks(int size) {
  for (Store store : {Store::kMsgDir, Store::kJam, Store::kSquish}) {
    const int messages = size;
    const std::string suffix = StoreName(store);
    WithLeastOfRepetitions(benchmark::RegisterBenchmark(("read/" + suffix).c_str(), ReadAll, store,
                                                        Lines::kAllocating))
        ->Arg(messages)
        ->Unit(benchmark::kMillisecond);
    WithLeastOfRepetitions(benchmark::RegisterBenchmark(("read_view/" + suffix).c_str(), ReadAll,
                                                        store, Lines::kViewed))
        ->Arg(messages)
        ->Unit(benchmark::kMillisecond);
    WithLeastOfRepetitions(
        benchmark::RegisterBenchmark(("baseline/plain_read_" + suffix).c_str(), PlainReadOf, store))
        ->Arg(messages)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
