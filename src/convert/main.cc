// brevconv: converts BREVLIN.CFG of the earlier text layout to the current record.
#include "convert/converter.h"
#include "convert/progress_console.h"
#include "platform/console_info.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "setup/command_line.h"

int main(int argc, char** argv) {
  platform::SetProgramName("brevconv");
  if (const auto exitCode = setup::AnswerCommandLine(
          argc, argv, "brevconv",
          "Usage: brevconv\n"
          "Converts BREVLIN.CFG in the current directory from the earlier five-line\n"
          "text layout to the current configuration record. The old file is kept\n"
          "as BREVLIN.OLD. When BREVLIN.OLD already exists, BREVLIN.CFG stays as it\n"
          "is and the new record is left in BREVLIN.NEW.\n"
          "Fields the old layout lacks are left for brevset to fill in.\n")) {
    return *exitCode;
  }
  platform::DetectVideo();
  if (platform::StdoutIsTerminal()) {
    platform::StartTerminal(false);
    convert::ScreenConsole console;
    convert::ConvertConfiguration(console);
    platform::StopTerminal();
  } else {
    convert::PlainConsole console;
    convert::ConvertConfiguration(console);
  }
  return 0;
}
