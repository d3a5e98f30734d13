// The plain-text bulletin: a box of code page 437 line characters naming the
// last inbound and outbound call of the selected task and the day's totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/last_call_record.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace stats {

// The whole file: the clear-screen code, a blank line, the 20 lines of the
// box and the pause code, each line ended by CR LF.
std::string AsciiDisplayText(std::uint8_t bbsType, const LastCallRecord& node,
                             const DayStats& today, std::string_view version);

// Writes AsciiFileName, truncating an old file.
void WriteAsciiDisplayFile(const RunState& state, StatusScreen& screen);

}  // namespace stats
