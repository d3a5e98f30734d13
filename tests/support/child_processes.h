// Other programs of the BBS in a test: child processes forked from the test,
// each running a piece of the test's code (a tosser saving messages, a reader
// holding a lock), waited for within a generous bound and never left running.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <vector>

namespace testsupport {

class ChildProcesses {
 public:
  ChildProcesses() = default;
  // Kills and reaps every child not waited for yet, so that a test that stops
  // early leaves no process behind.
  ~ChildProcesses();
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  // Runs `body` in a new child process, which ends with the code `body`
  // returns; the child never returns into the test. False if no process
  // could be made.
  bool Start(const std::function<int()>& body);

  // Waits for every child started, for all of them together at most `bound`
  // (a bound on a stuck child, not a measure of speed); the children still
  // running then are killed. Succeeds when every child ended with exit code 0,
  // else says which did not and how.
  ::testing::AssertionResult AllEndWell(std::chrono::seconds bound = kGenerousBound);

  // Far beyond what the work of any test's children takes on a loaded
  // machine, and below the time-out that ctest gives a test.
  static constexpr std::chrono::seconds kGenerousBound{240};

 private:
  std::vector<pid_t> running_;
};

}  // namespace testsupport
