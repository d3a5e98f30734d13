// brevmsg run in the test's process: the arguments parsed as the program
// parses them, the command run, and what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "reader/commands.h"

namespace readertest {

struct Output {
  int code = -1;
  std::string out, err;
};

// A usage error gives exit code 2 and its message as `err`.
inline Output Brevmsg(const std::vector<std::string>& args) {
  reader::Options options;
  std::string error;
  if (!reader::ParseArguments(args, options, error)) return {reader::kExitUsage, "", error};
  std::ostringstream out, err;
  const int code = reader::RunCommand(options, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace readertest
