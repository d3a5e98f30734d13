// Registration of the benchmark groups, so the sizes can be chosen at start
// (tiny ones when the test suite runs them once).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

// Runs a program (a name is looked up in PATH) in `dir` with BREVLIN_NOWAIT=1
// and `environment` added, its standard output into `output` (GNU grep
// stops at the first match when its output is /dev/null) and its standard
// error thrown away; its exit status, -1 when it did not exit.
int RunQuietly(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir,
               const std::vector<std::pair<std::string, std::string>>& environment = {},
               const std::string& output = "/dev/null");

void RegisterPostingBenchmarks(const std::vector<int>& msgSizes, const std::vector<int>& jamSizes,
                               const std::vector<int>& squishSizes, int iterations);
// Saving `count` messages in one open *.MSG area, against creating the files plainly.
void RegisterSavingBenchmarks(int count);
void RegisterReadingBenchmarks(int size);
// Reading a JAM base of `size` (far larger than the processor's cache) only.
void RegisterLargeReadingBenchmarks(int size);
// brevmsg's show and list of every message of a base of `size`.
void RegisterReaderBenchmarks(int size);
// brevmsg show of the last message of *.MSG areas of the sizes, by its
// number and as `last`.
void RegisterMsgShowBenchmarks(const std::vector<int>& sizes);
// The generator's whole run on the demo tree, and on one with three years
// of history writing its page (`historyTree`, when not empty), against
// starting it with --version. A tree is the directory that holds drive C:.
void RegisterGeneratorBenchmarks(const std::string& binDir, const std::string& demoTree,
                                 const std::string& historyTree);
// The first reading of a binkd log of `lines` lines, in process and as the
// generator's run (the program `brevlin`), against `grep -c done` of it; and
// a later run.
void RegisterBinkdBenchmarks(const std::string& brevlin, int lines);

}  // namespace bench
