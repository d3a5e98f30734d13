#include "stats/run_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace stats {
namespace {

// The history always, the bulletins named when display files are on, the
// report when it is on, the page when asked for: in the order a run writes.
TEST(RunPlanTest, WhatARunWritesAndInWhichOrder) {
  using W = PlannedWrite;
  struct Case {
    std::uint8_t createFiles, sendMessage;
    const char* ansi;
    const char* ascii;
    bool page;
    std::vector<W> kinds;
  };
  const std::vector<Case> cases = {
      {1,
       1,
       "A",
       "B",
       true,
       {W::kHistory, W::kAnsiBulletin, W::kAsciiBulletin, W::kReport, W::kPage}},
      {1, 0, "", "B", false, {W::kHistory, W::kAsciiBulletin}},
      {0, 1, "A", "B", false, {W::kHistory, W::kReport}},
      {1, 1, "", "", true, {W::kHistory, W::kReport, W::kPage}},
  };
  for (const Case& c : cases) {
    ConfigRecord config = GeneratorDefaults();
    config.CreateFiles = c.createFiles;
    config.SendMessage = c.sendMessage;
    config.AnsiFileName = c.ansi;
    config.AsciiFileName = c.ascii;
    RunOptions options;
    if (c.page) options.htmlFile = "stats.html";
    std::vector<W> kinds;
    for (const PlannedFile& item : PlanWrites(config, options)) kinds.push_back(item.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
}

}  // namespace
}  // namespace stats
