/*
 * Decides from the arguments alone whether the program runs on or ends at once, handing back an
 * exit code instead of exiting itself.
 */
#include "settings/command_line.h"

#include <cstdio>
#include <string>

#include "core/version.h"

namespace settings {

std::optional<int> AnswerCommandLine(int argc, char** argv, std::string_view program,
                                     std::string_view usage) {
  // Also covers an argc of 0, so argv[1] is there to read below.
  if (argc <= 1) return std::nullopt;
  const std::string_view option = argv[1];
  if (argc == 2 && option == "--help") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  if (argc == 2 && option == "--version") {
    std::printf("%s %s\n", std::string(program).c_str(), std::string(core::kVersion).c_str());
    return 0;
  }
  // Also reached by --help or --version with more arguments after it; the message names just the
  // first.
  const std::string name(program);
  std::fprintf(stderr, "%s: unknown argument '%s'; %s takes none (see --help)\n", name.c_str(),
               argv[1], name.c_str());
  return 2;
}

}  // namespace settings
