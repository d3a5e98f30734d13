// brevconv: converts BREVLIN.CFG of the earlier text layout to the current record.
#include <cstdio>
#include <string_view>

#include "convert/converter.h"
#include "convert/progress_console.h"
#include "platform/console_info.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "setup/setup_main_menu.h"

int main(int argc, char** argv) {
  platform::SetProgramName("brevconv");
  if (argc > 1) {
    const std::string_view option = argv[1];
    if (option == "--help" && argc == 2) {
      std::printf(
          "Usage: brevconv\n"
          "Converts BREVLIN.CFG in the current directory from the earlier five-line\n"
          "text layout to the current configuration record. The old file is kept\n"
          "as BREVLIN.OLD; nothing is converted when BREVLIN.OLD already exists.\n"
          "Fields the old layout lacks are left for brevset to fill in.\n");
      return 0;
    }
    if (option == "--version" && argc == 2) {
      std::printf("brevconv %s\n", setup::kVersion);
      return 0;
    }
    std::fprintf(stderr, "brevconv: unknown argument '%s'; brevconv takes none (see --help)\n",
                 argv[1]);
    return 1;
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
