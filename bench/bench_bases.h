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

// Composes one report-sized message (about 1.5 KB, 40 lines) in `area`, as
// the daily report does, and saves it; returns the store's error word.
msgbase::ErrorWord PostReport(msgbase::MessageArea& area, int serial);

// Opens the area, posts one report, closes it: one run of the generator.
msgbase::ErrorWord PostOneReport(const std::string& areaId, int serial);

// A base holding `count` reports (made once per process and size).
std::string BaseWithMessages(Store store, int count);

// BaseWithMessages for a benchmark: a base that cannot be made skips the
// benchmark with the reason instead of ending the run.
bool PrepareBase(benchmark::State& state, Store store, int count, std::string& areaId);

// The host files of a base, for the plain-read baselines.
std::vector<std::filesystem::path> BaseFiles(Store store, const std::string& areaId);

// Bytes a plain sequential read gets from the files (64 KiB blocks).
std::uint64_t PlainRead(const std::vector<std::filesystem::path>& files);

// Reads every message of the area: header, then every line through NextLine.
// Returns the number of text bytes seen.
std::uint64_t ReadWholeArea(msgbase::MessageArea& area, int& messages);

}  // namespace bench
