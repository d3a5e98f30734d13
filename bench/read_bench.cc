// Reading: every message of a base (header, then every line through
// NextLine), against a plain sequential read of the same files.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"

namespace bench {

namespace {

void ReadAll(benchmark::State& state, Store store) {
  std::string id;
  if (!PrepareBase(state, store, static_cast<int>(state.range(0)), id)) return;
  std::uint64_t fileBytes = 0;
  for (const auto& f : BaseFiles(store, id)) fileBytes += std::filesystem::file_size(f);
  int messages = 0;
  for (auto _ : state) {
    std::unique_ptr<msgbase::MessageArea> area;
    if (!msgbase::OpenAreaById(area, id)) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(ReadWholeArea(*area, messages));
    msgbase::CloseAreaById(area);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * messages);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
}

void PlainReadOf(benchmark::State& state, Store store) {
  std::string id;
  if (!PrepareBase(state, store, static_cast<int>(state.range(0)), id)) return;
  auto files = BaseFiles(store, id);
  std::uint64_t bytes = 0;
  for (auto _ : state) bytes = PlainRead(files);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

void RegisterReadingBenchmarks(int size) {
  for (Store store : {Store::kMsgDir, Store::kJam, Store::kSquish}) {
    // A Squish index holds at most 5200 messages.
    int messages = store == Store::kSquish ? std::min(size, 5000) : size;
    std::string name = std::string("read/") + StoreName(store);
    benchmark::RegisterBenchmark(name.c_str(), ReadAll, store)
        ->Arg(messages)
        ->Unit(benchmark::kMillisecond);
    name = std::string("baseline/plain_read_") + StoreName(store);
    benchmark::RegisterBenchmark(name.c_str(), PlainReadOf, store)
        ->Arg(messages)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
