// The generator's whole run: start-up screen, configuration, the mailer's
// files, the display files, the daily report, the end screen.
#pragma once

#include <string>

#include "stats/config_record.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace stats {

// BREVLIN.CFG of the current directory, or a new one with the generator's
// defaults when there is none.
ConfigRecord LoadOrCreateConfig();

// Runs once through; the exit code (exit_codes.h): 0, 2 after the FD.SYS stop
// (for a binkd node: a configuration without a log, a log of console lines),
// 75 when the report was due and not posted. A failure of a file ends the
// run with its runtime error instead.
int RunGenerator(StatusScreen& screen, const RunOptions& options = {});

}  // namespace stats
