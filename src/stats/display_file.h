// What the ANSI and the ASCII display file share: the texts of the last
// calls, the counters as padded numbers (the daily report pads its own the
// same way), and lines ended by CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "stats/last_call_record.h"

namespace stats {

// The counter in decimal, padded with blanks to `width`.
std::string CounterText(std::int32_t value, int width);
std::int32_t Kilobytes(std::int32_t bytes);

// Name, separator and system of the last inbound (outbound) call, padded or
// cut to `width`; only the first 35 characters of the outbound system show.
// Control bytes in the remote systems' texts show as blanks, and so do the
// `codeLeads` of the BBS program (BbsCodes::CodeLeads).
std::string LastInText(const LastCallRecord& node, std::string_view separator, int width,
                       std::string_view codeLeads);
std::string LastOutText(const LastCallRecord& node, std::string_view separator, int width,
                        std::string_view codeLeads);

// Appends the line and CR LF; a code line the BBS program does not have adds
// nothing.
void AddLine(std::string& text, std::string_view line);
void AddCodeLine(std::string& text, const std::optional<std::string>& code);

}  // namespace stats
