// Opening BREVLIN.CFG the way the setup program and the converter do: the
// first open may fail, and each program answers that with its own message.
#pragma once

#include <string_view>

#include "stats/config_record.h"

namespace setup {

// Whether the file opens for reading (it is closed again at once).
bool FileOpens(std::string_view name);

// Loads BREVLIN.CFG for the configuration screen. When it cannot be opened,
// asks whether to create it with the setup defaults; when it is too short to
// hold the record, whether to put the defaults in its place, its bytes kept
// as BREVLIN.BAD. False when the answer is No (nothing is changed). Failures
// after the first open end the program.
bool LoadForEditing(stats::ConfigRecord& record);

}  // namespace setup
