// Which messages a brevmsg command takes: numbers, ranges and `last` given
// on the command line, and the filters --from, --to, --subject (any part of
// the decoded text, letters in either case), --since and --until (dates
// YYYY-MM-DD, both days included).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/message_view.h"

namespace reader {

// A number (first == last), a range, or the newest message of the area.
struct Pick {
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool newest = false;
  bool Single() const { return !newest && first == last; }
};

// "12", "3-7" or "last"; nothing for anything else. Numbers run from 0 to
// 2^32 - 1, as list prints them.
std::optional<Pick> ParsePick(std::string_view text);

struct Filters {
  std::u32string from, to, subject;  // as typed, decoded
  std::string since, until;          // YYYY-MM-DD, empty for none
  std::string unread;                // --unread: the user, as typed; empty for none
  std::int64_t readUpTo = 0;         // with `unread`: the user's last-read pointer
  bool Any() const {
    return !from.empty() || !to.empty() || !subject.empty() || !since.empty() || !until.empty() ||
           !unread.empty();
  }
};

// Whether `text` is a real date written YYYY-MM-DD.
bool IsIsoDate(std::string_view text);

// The message's date as YYYY-MM-DD, from the header's MM-DD-YY (years
// from 80 are 19xx); empty when the header holds no such date.
std::string IsoDateOf(const MessageSummary& s);

// Whether `needle` is part of `text`, letters compared in either case.
bool ContainsFolded(std::u32string_view text, std::u32string_view needle);

bool PassesFilters(const MessageSummary& s, const Filters& filters);

}  // namespace reader
