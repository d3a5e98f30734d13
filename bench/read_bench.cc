// Reading: every message of a base (header, then every line of its text),
// with lines taken as new strings (read/) and as views into the area's own
// buffers (read_view/), against the least work a reader of the same base must
// do (a minimal reader, views or a string per line) and a plain sequential
// read of the same files.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"
#include "bench/minimal_read.h"

namespace bench {

namespace {

// A figure is only worth something when every message's whole text was
// read; false, with the benchmark failed, when less was.
bool ReadEverything(benchmark::State& state, int count, int messages, std::uint64_t textBytes) {
  if (messages == count && textBytes == ReportTextBytes() * count) return true;
  MarkBenchmarkFailed(state, "read " + std::to_string(messages) + " messages, " +
                                 std::to_string(textBytes) + " text bytes; stored " +
                                 std::to_string(count) + " messages, " +
                                 std::to_string(ReportTextBytes() * count) + " text bytes");
  return false;
}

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
  if (!ReadEverything(state, count, read.messages, read.textBytes)) return;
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

// The minimal reader of the same base, checked as the store's reading is.
void MinimalReadOf(benchmark::State& state, Store store, MinimalLines lines) {
  const int count = static_cast<int>(state.range(0));
  std::string id;
  if (!PrepareBase(state, store, count, BaseUse::kReading, id)) return;
  const auto files = BaseFiles(store, id);
  std::uint64_t fileBytes = 0;
  for (const auto& f : files) fileBytes += std::filesystem::file_size(f);
  MinimalRead read;
  for (auto _ : state) {
    read = store == Store::kJam ? MinimalReadJam(files, lines) : MinimalReadSquish(files, lines);
    benchmark::DoNotOptimize(read);
  }
  if (!ReadEverything(state, count, read.messages, read.textBytes)) return;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * read.messages);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
}

}  // namespace

namespace {

void RegisterReadingOf(Store store, int messages) {
  const std::string suffix = StoreName(store);
  WithLeastOfRepetitions(
      benchmark::RegisterBenchmark(("read/" + suffix).c_str(), ReadAll, store, Lines::kAllocating))
      ->Arg(messages)
      ->Unit(benchmark::kMillisecond);
  WithLeastOfRepetitions(
      benchmark::RegisterBenchmark(("read_view/" + suffix).c_str(), ReadAll, store, Lines::kViewed))
      ->Arg(messages)
      ->Unit(benchmark::kMillisecond);
  WithLeastOfRepetitions(
      benchmark::RegisterBenchmark(("baseline/plain_read_" + suffix).c_str(), PlainReadOf, store))
      ->Arg(messages)
      ->Unit(benchmark::kMillisecond);
  if (store == Store::kMsgDir) return;
  for (const auto& [variant, lines] :
       {std::pair{"", MinimalLines::kViews}, std::pair{"_string", MinimalLines::kStrings}}) {
    WithLeastOfRepetitions(
        benchmark::RegisterBenchmark(("baseline/minimal_read_" + suffix + variant).c_str(),
                                     MinimalReadOf, store, lines))
        ->Arg(messages)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

void RegisterReadingBenchmarks(int size) {
  for (Store store : {Store::kMsgDir, Store::kJam, Store::kSquish}) RegisterReadingOf(store, size);
}

void RegisterLargeReadingBenchmarks(int size) { RegisterReadingOf(Store::kJam, size); }

}  // namespace bench
