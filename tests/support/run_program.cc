/*
 * Runs a program as a child process and collects its exit code and output. The parent finds the
 * program and builds the argument and environment arrays; the child then ties its standard streams
 * to /dev/null and two temporary files, changes directory and becomes the program. The parent
 * waits for the child to end before it reads either file.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

fs::path ProgramPath(const std::string& program) {
  if (program.starts_with('/')) return program;  // a program of the host, by its path
  for (const char* sub : {"src/stats", "src/setup", "src/convert", "src/reader", "tools"}) {
    fs::path candidate = fs::path(BREVLIN_BIN_DIR) / sub / program;
    if (fs::exists(candidate)) return candidate;
  }
  throw std::runtime_error("program not built: " + program);
}

namespace {

std::string ReadAllFrom(int fd) {
  std::string data;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  return data;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& workDir,
                         const std::map<std::string, std::string>& environment) {
  fs::path path = ProgramPath(program);
  std::vector<std::string> envStrings = {"PATH=/usr/bin:/bin", "BREVLIN_NOWAIT=1", "TERM=dumb"};
  for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers reach into envStrings, so it must be complete before this loop and unchanged
  // until execve: a later push_back could move the strings.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {path.string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Output goes to temporary files, so a chatty program cannot block on a pipe.
  FILE* outFile = tmpfile();
  FILE* errFile = tmpfile();
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(fileno(outFile), 1);
    dup2(fileno(errFile), 2);
    // _exit leaves out the flushing of stdio buffers copied from the parent by fork, whose
    // contents could otherwise come out twice.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramResult result;
  // Death by a signal gives 128 plus its number, as shells report it: signal 11 gives 139.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Descriptors copied by fork and dup2 share one file offset, so the child's writes have moved it
  // to the end of the output.
  lseek(fileno(outFile), 0, SEEK_SET);
  lseek(fileno(errFile), 0, SEEK_SET);
  result.out = ReadAllFrom(fileno(outFile));
  result.err = ReadAllFrom(fileno(errFile));
  fclose(outFile);
  fclose(errFile);
  return result;
}

}  // namespace testsupport
