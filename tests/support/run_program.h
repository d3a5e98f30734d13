// Runs a built program of the system in a directory with a chosen
// environment, without a terminal, and captures what it printed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// `program` is the name of a built program ("brevlin"), found in the build
// tree, or the path of a host program ("/usr/bin/python3"). `environment` is added to a clean
// environment holding PATH, BREVLIN_NOWAIT=1 and TERM=dumb. Standard input is /dev/null.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir,
                         const std::map<std::string, std::string>& environment = {});

// The built program's path.
std::filesystem::path ProgramPath(const std::string& program);

}  // namespace testsupport
