// Message bases of a chosen size for the benchmarks, written through the
// message-area interface exactly as the generator posts its report.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message_area.h"

namespace bench {

enum class Store { kMsgDir, kJam, kSquish };

const char* StoreName(Store store);

// A directory for the benchmark data, removed when the process ends.
const std::filesystem::path& ScratchRoot();

// The area identifier of a fresh, empty base of `store` under `dir`.
std::string CreateEmptyBase(Store store, const std::filesystem::path& dir);

// The text lines of a report (not its control lines), as PostReport
// appends them.
const std::vector<std::string>& ReportTextLines();

// The bytes of those lines with their line ends: what reading one report
// back must give.
std::uint64_t ReportTextBytes();

// What the text of a message composed here holds: the report's lines, or
// one of them only (the messages that fill the posting bases: the 2 GiB a
// JAM text file reaches hold too few whole reports for a million messages).
enum class MessageText { kReport, kOneLine };

// Composes one report-sized message (about 2.5 KB, 40 lines) in `area`, as
// the daily report does, and saves it; returns the store's error word.
msgbase::ErrorWord PostReport(msgbase::MessageArea& area, int serial,
                              MessageText text = MessageText::kReport);

// Opens the area, posts one report, closes it: one run of the generator.
msgbase::ErrorWord PostOneReport(const std::string& areaId, int serial);

// The posting benchmarks add to their bases; the reading ones need theirs
// to hold exactly what was made.
enum class BaseUse { kPosting, kReading };

// A base holding `count` reports (made once per process, size and use); a
// posting base holds messages of one line each.
std::string BaseWithMessages(Store store, int count, BaseUse use);

// BaseWithMessages for a benchmark: a base that cannot be made fails the
// benchmark with the reason instead of ending the run.
bool PrepareBase(benchmark::State& state, Store store, int count, BaseUse use, std::string& areaId);

// The host files of a base, for the plain-read baselines.
std::vector<std::filesystem::path> BaseFiles(Store store, const std::string& areaId);

// Bytes a plain sequential read gets from the files (64 KiB blocks).
std::uint64_t PlainRead(const std::vector<std::filesystem::path>& files);

// How a reader takes the lines: a new string each (NextLine), or as views
// into the area's own buffers (NextLineView).
enum class Lines { kAllocating, kViewed };

// What reading a whole area saw.
struct AreaRead {
  int messages = 0;
  // Bytes of the text lines, one more for each line end; control lines
  // (SOH first) are not counted, as the stores add their own.
  std::uint64_t textBytes = 0;
};

// Reads every message of the area: the header, then every line of its text
// from the start (RewindText), wrapped at 79 characters.
AreaRead ReadWholeArea(msgbase::MessageArea& area, Lines lines);

// Set by a benchmark whose result was wrong (a base read back short, a
// failed post), so that the program exits non-zero and the tiny run fails.
void MarkBenchmarkFailed(benchmark::State& state, const std::string& why);
bool AnyBenchmarkFailed();

// Adds the least time of the repetitions to a benchmark's figures: on a
// machine whose times move by tens of per cent between runs, the least of
// many runs interleaved with its baseline's is the figure nearest a quiet
// machine's (bench/run.sh repeats the reading and saving groups so).
benchmark::internal::Benchmark* WithLeastOfRepetitions(benchmark::internal::Benchmark* b);

}  // namespace bench
