// brevlin: the statistics generator. Reads the InterMail task files, writes
// the BBS's display files and once a day posts the daily report.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/version.h"
#include "platform/cp437.h"
#include "platform/runtime_error.h"
#include "stats/day_history.h"
#include "stats/exit_codes.h"
#include "stats/history_listing.h"
#include "stats/run_check.h"
#include "stats/run_driver.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace {

// Printed through .data() with fputs and %s, which works because a string literal ends in a NUL.
// Keep it a plain literal: a view cut from a longer text would print past its end.
constexpr std::string_view kUsage =
    "Usage: brevlin [--binkd FILE] [--quiet] [--html FILE] [--week-line] [--tzutc]\n"
    "               [--chrs]\n"
    "       brevlin --check [--binkd FILE] [--quiet] [--html FILE] [--week-line]\n"
    "               [--tzutc] [--chrs]\n"
    "       brevlin --history [--months] [--json]\n"
    "       brevlin --help | --version\n"
    "Writes the BBS display files from the InterMail task files (or binkd's log) and\n"
    "posts the daily report. BREVLIN.CFG, brevlin.dat and brevlin-history.csv (one\n"
    "line per day) are in the current directory; IM names the InterMail directory,\n"
    "BREVLIN_DRIVE_X the host directory of drive X:.\n"
    "  --binkd FILE  a binkd node: the counters and last calls come from the log that\n"
    "                binkd's configuration FILE names (also BINKD_CONF=FILE); FD.SYS\n"
    "                and IM are not needed, brevlin-binkd.dat keeps where the log was\n"
    "                read to\n"
    "  --quiet       print nothing on standard output (for cron); errors still go to\n"
    "                stderr\n"
    "  --check       read everything a run reads, change nothing, and print a\n"
    "                checklist; exit 0 only when a run would succeed, else 78;\n"
    "                with the run's own options (a cron line with --check added)\n"
    "  --html FILE   after the run, write the statistics page (HTML) to FILE\n"
    "  --week-line   the daily report adds the calls of the last 7 days\n"
    "  --tzutc       the report carries a TZUTC line: the host's zone at the posting\n"
    "                time\n"
    "  --chrs        the report carries a CHRS line: its characters are code page 437\n"
    "  --history     print the recorded days as CSV\n"
    "  --months      with --history: the totals of the last twelve months instead\n"
    "  --json        with --history: one JSON object per line instead\n"
    "MSGID serials are kept in $BREVLIN_STATE_DIR, else $XDG_STATE_HOME/brevlin,\n"
    "else ~/.local/state/brevlin, else (no home) beside BREVLIN.CFG.\n"
    "Exit codes: 0 done; 2 the run's source missing or unusable (FD.SYS not found;\n"
    "binkd: no `log` in its configuration, or a log of console lines without\n"
    "dates), or as runtime error 2 another file missing: stderr names it; 64 a\n"
    "wrong argument; 73 done, but the history line or the page could not be\n"
    "written (stderr names the file); 75 the daily report was due and not posted\n"
    "(the day stays unrecorded, the next run tries again); 78 --check found a\n"
    "failing line; none of these but 2 is a DOS number; otherwise the DOS runtime\n"
    "error number of a file that failed (3 path not found, 15 invalid drive: not\n"
    "mapped, 101 disk write error: the disk is full, ...).\n";

// Copies the message into a std::string because %s needs a terminated text and a view need not
// have one. The caller returns the result as its exit code.
int UsageError(std::string_view message) {
  std::fprintf(stderr, "brevlin: %s\n%s", std::string(message).c_str(), kUsage.data());
  return stats::kExitUsage;
}

// What the command line asks for, beyond --help and --version.
struct CommandLine {
  stats::RunOptions options;
  bool quiet = false, check = false, history = false, json = false, months = false;
};

// One option of the run into `line`; the problem when it is none, or lacks
// its value.
std::optional<std::string> TakeOption(const std::vector<std::string_view>& args, std::size_t& i,
                                      CommandLine& line) {
  const std::string_view arg = args[i];
  // An empty argument counts as a missing value, so `--html ""` is refused just like `--html` at
  // the end of the line.
  const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
  if (arg == "--html") {
    if (!hasValue) return "--html needs the name of the page to write";
    // The index is the caller's own, so stepping it here makes the loop in ParseCommandLine pass
    // over the value.
    line.options.htmlFile = std::string(args[++i]);
  } else if (arg == "--binkd") {
    if (!hasValue) return "--binkd needs the name of binkd's configuration file";
    // The page name is kept as typed, but this one is converted to code page 437 as it is taken.
    line.options.binkdConf = platform::HostNameToCp437(args[++i]);
  } else {
    // Built anew on each call because the entries point into the `line` passed in. A new flag
    // needs its entry here and its text in kUsage.
    const std::pair<std::string_view, bool*> kFlags[] = {{"--week-line", &line.options.weekLine},
                                                         {"--tzutc", &line.options.tzutc},
                                                         {"--chrs", &line.options.chrs},
                                                         {"--quiet", &line.quiet},
                                                         {"--check", &line.check},
                                                         {"--history", &line.history},
                                                         {"--json", &line.json},
                                                         {"--months", &line.months}};
    // Names must match in full: there are no abbreviations and no `--name=value` form. A repeated
    // flag just sets the same bool again.
    for (const auto& [name, flag] : kFlags) {
      if (arg == name) {
        *flag = true;
        return std::nullopt;
      }
    }
    return "unexpected argument '" + std::string(arg) + "'";
  }
  return std::nullopt;
}

// The options and how they go together; the problem when they do not.
std::optional<std::string> ParseCommandLine(const std::vector<std::string_view>& args,
                                            CommandLine& line) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::optional<std::string> problem = TakeOption(args, i, line)) return problem;
  }
  // The combinations are tested after all arguments are taken, so `--json --history` and
  // `--history --json` are treated alike.
  if (line.json && !line.history) return "--json goes with --history";
  if (line.months && !line.history) return "--months goes with --history";
  // The cron line itself can be checked: --check takes the run's options.
  if (line.check && line.history) return "--check reads and changes nothing else";
  // Counts arguments instead of testing every other option. `--history --json --months` is 3
  // against 1+1+1 and passes; `--history --quiet` is 2 against 1 and is refused, as is `--history`
  // given twice.
  if (line.history && args.size() > 1u + (line.json ? 1u : 0u) + (line.months ? 1u : 0u)) {
    return "--history prints the history and runs nothing else";
  }
  return std::nullopt;
}

// Picks one mode and returns the exit code: help or version, then the checklist, the history
// listing, or a real run. Wrong arguments end it before any file is read.
int Main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage.data(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("brevlin %s\n", std::string(core::kVersion).c_str());
    return 0;
  }

  // --help and --version stand alone: name what came with them.
  for (const std::string_view arg : args) {
    // `--help --quiet` is told that '--quiet' is unexpected. `--help --help` gets through this
    // loop, since both are equal, and is then refused by TakeOption, which knows neither name.
    if (arg != "--help" && arg != "--version") continue;
    for (const std::string_view other : args) {
      if (other != arg) return UsageError("unexpected argument '" + std::string(other) + "'");
    }
  }

  CommandLine line;
  if (const std::optional<std::string> problem = ParseCommandLine(args, line)) {
    return UsageError(*problem);
  }
  const stats::RunOptions& options = line.options;
  const bool check = line.check, history = line.history, json = line.json, months = line.months;
  const bool quiet = line.quiet;

  // Set before any of the modes below starts its work. UsageError writes the program name itself
  // and so does not depend on this call.
  platform::SetProgramName("brevlin");
  // Only the run's options are handed on, not `quiet`: a cron line with --quiet still prints its
  // checklist when --check is added.
  if (check) return stats::RunCheck(options);
  if (history) {
    // The listing is given yesterday as its reference day, since today is not over yet. Format and
    // table are chosen independently, so --json and --months can be combined.
    const std::string listing =
        stats::HistoryListing(stats::ReadHistory(), stats::AddDays(stats::Today(), -1),
                              json ? stats::ListingFormat::kJson : stats::ListingFormat::kCsv,
                              months ? stats::ListingTable::kMonths : stats::ListingTable::kDays);
    std::fputs(listing.c_str(), stdout);
    return 0;
  }
  stats::StatusScreen screen =
      quiet ? stats::StatusScreen::Quiet() : stats::StatusScreen::ForStandardOutput();
  screen.TakeTerminal();
  // The exit code is held in a variable so that the terminal is given back before it is returned.
  const int exitCode = stats::RunGenerator(screen, options);
  screen.ReleaseTerminal();
  return exitCode;
}

}  // namespace

// Nothing in Main catches platform::RuntimeFailure, so one thrown below it, such as RunCheck's on
// a failed write, passes out of Main into RunMain.
int main(int argc, char** argv) {
  return platform::RunMain([&] { return Main(argc, argv); });
}
