// brevconv: converts BREVLIN.CFG of the earlier text layout to the current record.
#include <cstdio>
#include <string>

#include "convert/converter.h"
#include "convert/progress_console.h"
#include "platform/console_info.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "settings/command_line.h"

namespace {
// The exit code when BREVLIN.CFG is not a file the converter can read.
constexpr int kExitNotTheOldLayout = 1;

// Returns the exit code. The command line is answered first, so a call that only asks for the
// usage ends before the screen or any file is touched.
int Main(int argc, char** argv) {
  platform::SetProgramName("brevconv");
  if (const auto exitCode = settings::AnswerCommandLine(
          argc, argv, "brevconv",
          "Usage: brevconv\n"
          "Converts BREVLIN.CFG in the current directory from the earlier five-line\n"
          "text layout to the current configuration record. The old file is kept\n"
          "as BREVLIN.OLD. When BREVLIN.OLD already exists, BREVLIN.CFG stays as it\n"
          "is and the new record is left in BREVLIN.NEW. A BREVLIN.CFG that is not\n"
          "in the earlier layout (one already converted) is left as it is, with\n"
          "exit code 1.\n"
          "Fields the old layout lacks (the message base, the node for Last Call)\n"
          "are left for brevset to fill in.\n")) {
    return *exitCode;
  }
  platform::DetectVideo();
  std::string refusal;
  if (platform::StdoutIsTerminal()) {
    platform::StartTerminal(false);
    convert::ScreenConsole console;
    refusal = convert::ConvertConfiguration(console);
    // The terminal is stopped before the refusal is printed below, so that the message does not go
    // out while the screen is still in use.
    platform::StopTerminal();
  } else {
    convert::PlainConsole console;
    refusal = convert::ConvertConfiguration(console);
  }
  // Also empty when BREVLIN.CFG is missing: the converter has then shown "ERROR!" itself, and the
  // exit code is 0.
  if (refusal.empty()) return 0;
  // Puts the progress lines ahead of the refusal when both streams go to the same place.
  std::fflush(stdout);
  std::fprintf(stderr, "brevconv: %s\n", refusal.c_str());
  return kExitNotTheOldLayout;
}

}  // namespace

int main(int argc, char** argv) {
  // Main catches nothing, so a RuntimeFailure thrown by a failed rename passes through this lambda
  // to RunMain.
  return platform::RunMain([&] { return Main(argc, argv); });
}
