// brevlin: the statistics generator. Reads the InterMail task files, writes
// the BBS's display files and once a day posts the daily report.
#include <cstdio>
#include <string_view>

#include "core/version.h"
#include "platform/runtime_error.h"
#include "stats/run_check.h"
#include "stats/run_driver.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: brevlin [--quiet | --check | --help | --version]\n"
    "Writes the BBS display files from the InterMail task files and posts the daily\n"
    "report. BREVLIN.CFG and brevlin.dat are read from the current directory; IM names\n"
    "the InterMail directory, BREVLIN_DRIVE_X the host directory of drive X:.\n"
    "  --quiet  print nothing on standard output (for cron); errors still go to stderr\n"
    "  --check  read everything a run reads, change nothing, and print a checklist;\n"
    "           exit 0 only when a run would succeed, else 78\n";

}  // namespace

int main(int argc, char** argv) {
  bool quiet = false;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && arg == "--help") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("brevlin %s\n", std::string(core::kVersion).c_str());
      return 0;
    }
    if (argc == 2 && arg == "--check") {
      platform::SetProgramName("brevlin");
      return stats::RunCheck();
    }
    quiet = argc == 2 && arg == "--quiet";
    if (!quiet) {
      const char* unexpected = argc > 2 ? argv[2] : argv[1];
      std::fprintf(stderr, "brevlin: unexpected argument '%s'\n%s", unexpected, kUsage.data());
      return 2;
    }
  }

  platform::SetProgramName("brevlin");
  stats::StatusScreen screen =
      quiet ? stats::StatusScreen::Quiet() : stats::StatusScreen::ForStandardOutput();
  screen.TakeTerminal();
  const int exitCode = stats::RunGenerator(screen);
  screen.ReleaseTerminal();
  return exitCode;
}
