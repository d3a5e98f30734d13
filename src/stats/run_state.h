// What one run of the generator knows: set up by the run driver phase by
// phase, read by the later phases.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/version.h"
#include "stats/config_record.h"
#include "stats/day_history.h"
#include "stats/last_call_record.h"

namespace stats {

// What the command line asks of a run beyond its fixed phases.
struct RunOptions {
  std::optional<std::string> htmlFile;  // the statistics page, written after the run
  bool weekLine = false;                // the report adds the calls of the last 7 days
  // Control lines beyond those of the DOS program, each turned on by a switch.
  bool tzutc = false;  // TZUTC: the zone of the posting time
  bool chrs = false;   // CHRS: the report's code page
  // binkd's configuration (--binkd); else BINKD_CONF names it, else the node
  // runs InterMail.
  std::optional<std::string> binkdConf;
};

struct RunState {
  RunOptions Options;
  // The day the run started on (a RunState is made as the run starts): the
  // day brevlin.dat records, however long the run's waits take.
  CalendarDate RunDay = Today();
  std::string Version{core::kVersion};
  ConfigRecord Config;
  std::string InterMailDir;         // from IM, ending in exactly one backslash
  std::string SystemPath;           // the mailer's system directory, from FD.SYS
  bool FromBinkd = false;           // the counters came from binkd's log
  LastCallRecord DailyTotals;       // counters summed over the task files 1 to 8
  LastCallRecord NodeLastCall;      // the task file of LastCallNode; empty when missing
  std::vector<HistoryDay> History;  // every day recorded, in date order
};

}  // namespace stats
