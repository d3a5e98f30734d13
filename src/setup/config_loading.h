// Loading BREVLIN.CFG for the configuration screen, offering to create a
// file that does not open and to replace one too short to hold the record.
#pragma once

#include "stats/config_record.h"

namespace setup {

// Loads BREVLIN.CFG for the configuration screen. When it cannot be opened,
// asks whether to create it with the setup defaults; when it is too short to
// hold the record, whether to put the defaults in its place, its bytes kept
// as BREVLIN.BAD. False when the answer is No (nothing is changed). Failures
// after the first open end the program.
bool LoadForEditing(stats::ConfigRecord& record);

}  // namespace setup
