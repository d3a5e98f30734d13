// Registration of the benchmark groups, so the sizes can be chosen at start
// (tiny ones when the test suite runs them once).
#pragma once

#include <string>
#include <vector>

namespace bench {

void RegisterPostingBenchmarks(const std::vector<int>& msgSizes, const std::vector<int>& jamSizes,
                               const std::vector<int>& squishSizes, int iterations);
// Saving `count` messages in one open *.MSG area, against creating the files plainly.
void RegisterSavingBenchmarks(int count);
void RegisterReadingBenchmarks(int size);
// brevmsg's show and list of every message of a base of `size`.
void RegisterReaderBenchmarks(int size);
// brevmsg show of the last message of *.MSG areas of the sizes, by its
// number and as `last`.
void RegisterMsgShowBenchmarks(const std::vector<int>& sizes);
// The generator's whole run on the demo tree, against starting it with --version.
void RegisterGeneratorBenchmarks(const std::string& binDir, const std::string& demoTree);

}  // namespace bench
