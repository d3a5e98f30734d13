// The generator's whole run on the demo tree with the waits off, against
// starting it with --version: what the run costs beyond starting a program.
// The drives and IM come from this process's environment (bench/run.sh sets
// them as the demo does).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchmarks.h"

namespace bench {

namespace {

void Run(benchmark::State& state, std::string program, std::vector<std::string> args,
         std::string dir) {
  for (auto _ : state) {
    if (RunQuietly(program, args, dir) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
}

}  // namespace

int RunQuietly(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::string& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(devNull, 0);
    dup2(out, 1);
    dup2(devNull, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("BREVLIN_NOWAIT", "1", 1);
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

void RegisterGeneratorBenchmarks(const std::string& binDir, const std::string& demoTree) {
  std::string brevlin = binDir + "/src/stats/brevlin";
  benchmark::RegisterBenchmark("generator/demo_run", Run, brevlin, std::vector<std::string>{},
                               demoTree)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("baseline/generator_version", Run, brevlin,
                               std::vector<std::string>{"--version"}, demoTree)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
