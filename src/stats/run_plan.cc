/*
 * Turns the configuration and the command line into an ordered list of writes, without touching a
 * file.
 */
#include "stats/run_plan.h"

#include "stats/day_history.h"

namespace stats {

std::vector<PlannedFile> PlanWrites(const ConfigRecord& config, const RunOptions& options) {
  std::vector<PlannedFile> plan = {{PlannedWrite::kHistory, std::string(kHistoryFile)}};
  // A bulletin needs both the switch at exactly 1 and a file name, so an empty name drops that one
  // alone.
  if (config.CreateFiles == 1) {
    if (!config.AnsiFileName.empty()) {
      plan.push_back({PlannedWrite::kAnsiBulletin, config.AnsiFileName});
    }
    if (!config.AsciiFileName.empty()) {
      plan.push_back({PlannedWrite::kAsciiBulletin, config.AsciiFileName});
    }
  }
  if (config.SendMessage == 1) plan.push_back({PlannedWrite::kReport, {}});
  if (options.htmlFile) plan.push_back({PlannedWrite::kPage, *options.htmlFile});
  return plan;
}

}  // namespace stats
