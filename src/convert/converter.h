// brevconv: turns BREVLIN.CFG of the earlier five-line text layout into the
// 665-byte record, keeping the old file as BREVLIN.OLD.
#pragma once

#include <string>
#include <string_view>

#include "convert/progress_console.h"
#include "stats/config_record.h"

namespace convert {

// The record the text of an old configuration file gives: lines 1 and 2 the
// ANSI and ASCII file names, 3 the BBS code, 4 Y for the daily message, 5 the
// address; BbsName "A New Brevlin BBS!", CreateFiles 1, all else zero.
stats::ConfigRecord ConvertOldText(std::string_view text);

// Runs the conversion in the current directory, reporting each step. A
// missing BREVLIN.CFG is reported as "ERROR!" with nothing changed; I/O
// failures end the program with a runtime error. A BREVLIN.CFG that cannot be
// of the earlier layout (control bytes, or one record of the current layout)
// is reported as "ERROR!" too, with nothing changed, and the reason, for the
// program to print, is returned; empty otherwise.
std::string ConvertConfiguration(ProgressConsole& console);

}  // namespace convert
