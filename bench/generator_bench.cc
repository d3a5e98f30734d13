// The generator's whole run on the demo tree with the waits off, against
// starting it with --version: what the run costs beyond starting a program.
// The tree is put back as it was before each timed run (outside the timing):
// the day's report not yet posted, so that every timed run posts it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_bases.h"
#include "bench/benchmarks.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// A demo tree (its drive C: under `root`) and where the generator runs in it.
struct DemoTree {
  fs::path root;
  fs::path Drive() const { return root / "c"; }
  fs::path RunDir() const { return Drive() / "bbs"; }
};

// The *.MSG netmail area the demo's first configuration posts into.
std::size_t PostedReports(const DemoTree& tree) {
  std::size_t count = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(tree.Drive() / "mail/netmail", ignored)) {
    if (entry.path().extension() == ".msg") ++count;
  }
  return count;
}

// What a run must have done: posted the day's report, written the page
// (stats.html beside the configuration).
struct Expected {
  bool posts = false;
  bool page = false;
};

// The tree given is kept as it is and copied for each run, so each run
// starts from it.
void Run(benchmark::State& state, std::string program, std::vector<std::string> args,
         DemoTree given, Expected expected) {
  static int made = 0;
  const fs::path work = ScratchRoot() / ("demo-" + std::to_string(++made));
  const DemoTree tree{work / "tree"};
  const fs::path stateDir = work / "state";
  const auto restore = [&] {
    fs::remove_all(tree.root);
    fs::create_directories(tree.root);
    fs::copy(given.Drive(), tree.Drive(), fs::copy_options::recursive);
    fs::create_directories(stateDir);
  };
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    const std::size_t before = PostedReports(tree);
    state.ResumeTiming();
    const bool ran = RunQuietly(program, args, tree.RunDir().string(),
                                {{"BREVLIN_DRIVE_C", tree.Drive().string()},
                                 {"BREVLIN_STATE_DIR", stateDir.string()}}) == 0;
    state.PauseTiming();
    const bool posted = PostedReports(tree) == before + 1;
    const bool paged = fs::exists(tree.RunDir() / "stats.html");
    state.ResumeTiming();
    const char* failure = !ran                        ? "the program failed"
                          : expected.posts && !posted ? "the run posted no report"
                          : expected.page && !paged   ? "the run wrote no page"
                                                      : nullptr;
    if (failure != nullptr) {
      MarkBenchmarkFailed(state, failure);
      break;
    }
  }
  fs::remove_all(work);
}

}  // namespace

int RunQuietly(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::string& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(devNull, 0);
    dup2(out, 1);
    dup2(devNull, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("BREVLIN_NOWAIT", "1", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RegisterGeneratorBenchmarks(const std::string& binDir, const std::string& demoTree,
                                 const std::string& historyTree) {
  const std::string brevlin = binDir + "/src/stats/brevlin";
  benchmark::RegisterBenchmark("generator/demo_run", Run, brevlin, std::vector<std::string>{},
                               DemoTree{demoTree}, Expected{.posts = true})
      ->Unit(benchmark::kMillisecond);
  if (!historyTree.empty()) {
    // The page goes beside the configuration, in the tree of the run.
    benchmark::RegisterBenchmark("generator/demo_run_history_html", Run, brevlin,
                                 std::vector<std::string>{"--html", "stats.html"},
                                 DemoTree{historyTree}, Expected{.posts = true, .page = true})
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("baseline/generator_version", Run, brevlin,
                               std::vector<std::string>{"--version"}, DemoTree{demoTree},
                               Expected{})
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
