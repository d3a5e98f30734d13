// brevlin --check: reads the configuration and the mailer's files as a run
// reads them, changes nothing and posts nothing, and tells line by line what a
// run in this directory with this environment would find. Each failing line
// says what to do about it.
#pragma once

#include <string>
#include <vector>

#include "stats/run_state.h"

namespace stats {

enum class CheckMark { kOk, kNote, kFail };

struct CheckLine {
  CheckMark mark = CheckMark::kOk;
  std::string what;  // host text (UTF-8)
  std::string fix;   // what to do, on a failing line
};

// The checklist, in the order a run meets its inputs.
std::vector<CheckLine> CheckRun(const RunOptions& options = {});

// The checklist as printed: one line per item, the fix under a failing one,
// and the verdict last.
std::string CheckReport(const std::vector<CheckLine>& lines);

// Prints the checklist on standard output; 0 when a run would succeed, else
// kExitCheckFailed.
int RunCheck(const RunOptions& options = {});

}  // namespace stats
