// Runs a function in a forked child process of the test, with the child's
// standard error captured, for behaviour that ends a process (runtime errors)
// or needs a second process (locks).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace platformtest {

struct ChildResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string err;
};

inline ChildResult RunInChild(const std::function<void()>& body) {
  int errPipe[2];
  if (pipe(errPipe) != 0) return {};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], STDERR_FILENO);
    close(errPipe[0]);
    close(errPipe[1]);
    body();
    _exit(0);
  }
  close(errPipe[1]);
  ChildResult result;
  char buffer[512];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) result.err.append(buffer, n);
  close(errPipe[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace platformtest
