// What a run writes, in the order it writes it, made once from the
// configuration and the command line: the run acts on each item of the plan
// and brevlin --check checks each, so the two never drift apart over which
// files a run touches or when.
#pragma once

#include <string>
#include <vector>

#include "stats/config_record.h"
#include "stats/run_state.h"

namespace stats {

enum class PlannedWrite {
  kHistory,        // a line appended to brevlin-history.csv (an extra)
  kAnsiBulletin,   // the ANSI display file, replaced
  kAsciiBulletin,  // the ASCII display file, replaced
  kReport,         // the daily report: its area, the MSGID serial, brevlin.dat
  kPage,           // the statistics page of --html (an extra)
};

struct PlannedFile {
  PlannedWrite kind;
  std::string path;  // as configured or given; empty for the report
};

// The history first (the report's week line reads it), then the bulletins,
// the report, and the page last, as a run goes.
std::vector<PlannedFile> PlanWrites(const ConfigRecord& config, const RunOptions& options);

}  // namespace stats
