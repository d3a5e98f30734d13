// binkd's log holding anything: lines of other programs, lines cut short,
// remotes' texts of any bytes. Read at once or in two runs, the second
// going on from the state the first saved (written as brevlin-binkd.dat and
// read back), it gives the same counters, last calls and open sessions; a
// state file text, whatever it holds, reads back as it is written; the
// last calls fit their fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_parts.h"
#include "stats/binkd_log.h"
#include "stats/binkd_source.h"

namespace {

void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "binkd_log: %s\n", what);
    std::abort();
  }
}

bool SameCounts(const stats::BinkdLogState& a, const stats::BinkdLogState& b) {
  return a.days == b.days && a.lastIn == b.lastIn && a.lastOut == b.lastOut && a.open == b.open &&
         a.year == b.year && a.month == b.month;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Any bytes as a state file: what reads is what its text gives back.
  {
    stats::BinkdLogState state;
    stats::BinkdReadPoint point;
    if (stats::ParseBinkdState(text, state, point)) {
      stats::BinkdLogState again;
      stats::BinkdReadPoint pointAgain;
      Require(stats::ParseBinkdState(stats::BinkdStateText(state, point), again, pointAgain),
              "a state read does not read again from its own text");
      Require(again == state && pointAgain == point, "a state changes through its text");
    }
  }

  const std::vector<std::string_view> lines = fuzzing::TextLines(text);
  stats::BinkdLogState whole;
  {
    stats::BinkdLogParser parser(whole);
    for (const std::string_view line : lines) parser.Feed(line);
  }
  // Two runs, stopped after a line the first byte chooses.
  const std::size_t cut = size == 0 ? 0 : data[0] % (lines.size() + 1);
  stats::BinkdLogState first;
  {
    stats::BinkdLogParser parser(first);
    for (std::size_t i = 0; i < cut; ++i) parser.Feed(lines[i]);
  }
  stats::BinkdLogState second;
  stats::BinkdReadPoint point;
  point.logFile = "/var/log/binkd/binkd";
  Require(stats::ParseBinkdState(stats::BinkdStateText(first, point), second, point),
          "a saved state does not read back");
  Require(second == first, "a saved state reads back changed");
  {
    stats::BinkdLogParser parser(second);
    for (std::size_t i = cut; i < lines.size(); ++i) parser.Feed(lines[i]);
  }
  Require(SameCounts(second, whole), "two runs count otherwise than one");

  for (const auto& remote : {whole.lastIn, whole.lastOut}) {
    if (!remote) continue;
    std::string name, system;
    stats::PutLastCallTexts(*remote, name, system);
    Require(name.size() <= 30 && system.size() <= 52, "a last call overflows its field");
  }
  return 0;
}
