// Registration of the benchmark groups, so the sizes can be chosen at start
// (tiny ones when the test suite runs them once).
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs a program (a name is looked up in PATH) in `dir` with BREVLIN_NOWAIT=1,
// its standard output into `output` (GNU grep stops at the first match when
// its output is /dev/null) and its standard error thrown away; its exit
// status, -1 when it did not exit.
int RunQuietly(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::string& output = "/dev/null");

void RegisterPostingBenchmarks(const std::vector<int>& msgSizes, const std::vector<int>& jamSizes,
                               const std::vector<int>& squishSizes, int iterations);
// Saving `count` messages in one open *.MSG area, against creating the files plainly.
void RegisterSavingBenchmarks(int count);
void RegisterReadingBenchmarks(int size);
// The generator's whole run on the demo tree, against starting it with --version.
void RegisterGeneratorBenchmarks(const std::string& binDir, const std::string& demoTree);
// The first reading of a binkd log of `lines` lines, in process and as the
// generator's run (the program `brevlin`), against `grep -c done` of it; and
// a later run.
void RegisterBinkdBenchmarks(const std::string& brevlin, int lines);

}  // namespace bench
