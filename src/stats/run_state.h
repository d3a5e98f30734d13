// What one run of the generator knows: set up by the run driver phase by
// phase, read by the later phases.
#pragma once

#include <string>

#include "core/version.h"
#include "stats/config_record.h"
#include "stats/last_call_record.h"

namespace stats {

struct RunState {
  std::string Version{core::kVersion};
  ConfigRecord Config;
  std::string InterMailDir;     // from IM, ending in exactly one backslash
  std::string SystemPath;       // the mailer's system directory, from FD.SYS
  LastCallRecord DailyTotals;   // counters summed over the task files 1 to 8
  LastCallRecord NodeLastCall;  // the task file of LastCallNode; empty when missing
};

}  // namespace stats
