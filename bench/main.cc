// brevlin_bench: what posting and reading cost as a base grows, each figure
// next to a baseline measured in the same run (see bench/README.md).
//
//   brevlin_bench [google benchmark flags]   the full set
//   BREVLIN_BENCH_TINY=1 brevlin_bench       every benchmark once at a tiny size
//   BREVLIN_BENCH_LARGE=1 brevlin_bench      reading a JAM base of 130 000 only
//   brevlin_bench --rss STORE N              peak resident size of reading a base of N
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"

namespace {

// Builds the base in this process, then reads it in a child, so the child's
// peak resident size is the reading alone.
int ReportReadingRss(const std::string& storeName, int count) {
  bench::Store store = storeName == "jam"      ? bench::Store::kJam
                       : storeName == "squish" ? bench::Store::kSquish
                                               : bench::Store::kMsgDir;
  std::string id = bench::BaseWithMessages(store, count, bench::BaseUse::kReading);
  pid_t pid = fork();
  if (pid == 0) {
    std::unique_ptr<msgbase::MessageArea> area;
    if (!msgbase::OpenAreaById(area, id)) _exit(1);
    const bench::AreaRead read = bench::ReadWholeArea(*area, bench::Lines::kViewed);
    msgbase::CloseAreaById(area);
    _exit(read.messages == count && read.textBytes == bench::ReportTextBytes() * count ? 0 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::cout << storeName << " " << count << " messages: peak resident " << usage.ru_maxrss << " KiB"
            << (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (read FAILED)") << "\n";
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--rss") == 0) {
    return ReportReadingRss(argv[2], std::atoi(argv[3]));
  }
  const char* tiny = std::getenv("BREVLIN_BENCH_TINY");
  const char* large = std::getenv("BREVLIN_BENCH_LARGE");
  if (large && std::strcmp(large, "1") == 0) {
    // About 330 MB, ten times this machine's L3 (bench/run.sh --large).
    bench::RegisterLargeReadingBenchmarks(130000);
  } else if (tiny && std::strcmp(tiny, "1") == 0) {
    bench::RegisterPostingBenchmarks({0, 10}, {0, 10}, {0, 10}, 2);
    bench::RegisterSavingBenchmarks(10);
    bench::RegisterReadingBenchmarks(10);
    bench::RegisterReaderBenchmarks(10);
    bench::RegisterMsgShowBenchmarks({10, 20});
    bench::RegisterBinkdBenchmarks(BREVLIN_PROGRAM, 1000);
  } else {
    bench::RegisterBinkdBenchmarks(BREVLIN_PROGRAM, 1000000);
    // *.MSG numbers stop at 31999.
    bench::RegisterPostingBenchmarks({0, 1000, 10000, 30000}, {0, 1000, 10000, 100000, 1000000},
                                     {0, 1000, 10000, 100000}, 200);
    bench::RegisterSavingBenchmarks(1000);
    bench::RegisterReadingBenchmarks(10000);
    bench::RegisterReaderBenchmarks(10000);
    bench::RegisterMsgShowBenchmarks({1000, 30000});
  }
  const char* bin = std::getenv("BREVLIN_BENCH_BIN");
  if (bin != nullptr && !(large && std::strcmp(large, "1") == 0)) {
    if (const char* demo = std::getenv("BREVLIN_BENCH_DEMO")) {
      const char* history = std::getenv("BREVLIN_BENCH_DEMO_HISTORY");
      bench::RegisterGeneratorBenchmarks(bin, demo, history ? history : "");
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::AnyBenchmarkFailed() ? 1 : 0;
}
