// Posting: one generator-style post (open, compose, save, close) into a base
// that already holds S messages, against plain appends of the same bytes and,
// for *.MSG, against listing the directory.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"

namespace bench {

namespace {

void PostInto(benchmark::State& state, Store store) {
  int size = static_cast<int>(state.range(0));
  // Every size gets a base of its own, so one run's posts do not grow another's.
  std::string id;
  if (!PrepareBase(state, store, size, id)) return;
  int serial = 1000000;
  for (auto _ : state) {
    if (PostOneReport(id, serial++) != 0) {
      state.SkipWithError("post failed");
      break;
    }
  }
  state.counters["base_messages"] = size;
}

// Plain appends of a report's bytes to one file: what posting costs at least.
void PlainAppend(benchmark::State& state) {
  std::string path = (ScratchRoot() / "plain-append.dat").string();
  std::string bytes(1650, 'x');
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
    }
    close(fd);
  }
}

// Listing a *.MSG directory of S messages once: what opening such an area costs at least.
void ListDirectory(benchmark::State& state) {
  std::string id;
  if (!PrepareBase(state, Store::kMsgDir, static_cast<int>(state.range(0)), id)) return;
  std::string dir = id.substr(1);
  for (auto _ : state) {
    DIR* d = opendir(dir.c_str());
    int entries = 0;
    while (readdir(d) != nullptr) ++entries;
    closedir(d);
    benchmark::DoNotOptimize(entries);
  }
}

}  // namespace

void RegisterPostingBenchmarks(const std::vector<int>& msgSizes, const std::vector<int>& jamSizes,
                               const std::vector<int>& squishSizes, int iterations) {
  auto add = [&](const char* name, Store store, const std::vector<int>& sizes) {
    auto* b = benchmark::RegisterBenchmark(name, PostInto, store);
    for (int s : sizes) b->Arg(s);
    b->Iterations(iterations)->Unit(benchmark::kMicrosecond);
  };
  add("post/msg", Store::kMsgDir, msgSizes);
  add("post/jam", Store::kJam, jamSizes);
  add("post/squish", Store::kSquish, squishSizes);
  benchmark::RegisterBenchmark("baseline/plain_append", PlainAppend)
      ->Iterations(iterations)
      ->Unit(benchmark::kMicrosecond);
  auto* list = benchmark::RegisterBenchmark("baseline/list_msg_dir", ListDirectory);
  for (int s : msgSizes) list->Arg(s);
  list->Iterations(iterations)->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
