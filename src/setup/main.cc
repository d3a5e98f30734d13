// brevset: the full-screen editor of BREVLIN.CFG.
#include <cstdio>

#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "settings/command_line.h"
#include "setup/setup_main_menu.h"

namespace {

int Main(int argc, char** argv) {
  platform::SetProgramName("brevset");
  // A value means the command line has been dealt with and is the exit code; an empty result lets
  // the editor start. This comes before the terminal check, so it also works with standard output
  // redirected.
  if (const auto exitCode = settings::AnswerCommandLine(
          argc, argv, "brevset",
          "Usage: brevset\n"
          "Edits BREVLIN.CFG, the configuration of the Brevlin statistics generator,\n"
          "in the current directory on a full screen (80 x 25, or 80 x 24). It offers\n"
          "to create the file when there is none. Needs a terminal; NO_COLOR set\n"
          "gives a monochrome screen.\n")) {
    return *exitCode;
  }
  if (!platform::StdoutIsTerminal()) {
    std::fprintf(stderr,
                 "brevset: standard output is not a terminal; brevset is a full-screen "
                 "program: run it in a terminal of at least 80 x 24\n");
    return 1;
  }
  // From here both ways out call StopTerminal before they return. A false result from the wait for
  // a fitting terminal is a normal end with code 0, unlike output that is no terminal, which gives
  // 1.
  platform::StartTerminal(true);
  if (!platform::WaitUntilTerminalFits()) {
    platform::StopTerminal();
    return 0;
  }
  setup::RunSetup();
  platform::StopTerminal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunMain([&] { return Main(argc, argv); });
}
