// The command line of brevset and brevconv: neither takes arguments; both
// answer --help and --version.
#pragma once

#include <optional>
#include <string_view>

namespace settings {

// The exit code when the program is to end at once: 0 after printing the
// usage (--help) or the version (--version), 2 after an argument it does not
// take. Nothing when there are no arguments and the program runs.
std::optional<int> AnswerCommandLine(int argc, char** argv, std::string_view program,
                                     std::string_view usage);

}  // namespace settings
