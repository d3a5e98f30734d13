// The colour bulletin: three framed panels with a dark shadow naming the last
// inbound and outbound call of the selected task and the day's totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/last_call_record.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace stats {

// The whole file: the BBS program's clear-screen code, the 26 lines of the
// panels and its pause code, each line ended by CR LF.
std::string AnsiDisplayText(std::uint8_t bbsType, const LastCallRecord& node, const DayStats& today,
                            std::string_view version);

// Writes AnsiFileName (truncating an old file) and shows which BBS program's
// codes it holds.
void WriteAnsiDisplayFile(const RunState& state, StatusScreen& screen);

}  // namespace stats
