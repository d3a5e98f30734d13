/*
 * Forks children and accounts for each of them: Start records the pid in running_, AllEndWell
 * collects the exits and empties the list, and the destructor kills and reaps what is still in it.
 * A child reports to the test through its exit status alone.
 */
#include "child_processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace testsupport {

namespace {

// How a child ended, for the failure message; empty for exit code 0.
std::string Problem(pid_t child, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  const std::string who = "child " + std::to_string(child);
  if (WIFEXITED(status))
    return who + " ended with exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return who + " was ended by signal " + std::to_string(WTERMSIG(status));
  return who + " ended with status " + std::to_string(status);
}

}  // namespace

ChildProcesses::~ChildProcesses() {
  for (const pid_t child : running_) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

bool ChildProcesses::Start(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return false;
  // _exit skips the exit handlers and stdio buffers copied from the test process. The status keeps
  // eight bits, so body must return 0 to 255.
  if (child == 0) _exit(body());
  running_.push_back(child);
  return true;
}

::testing::AssertionResult ChildProcesses::AllEndWell(std::chrono::seconds bound) {
  // One deadline serves all: if the first child takes 200 of 240 s, 40 remain for the others. Past
  // it, each child still gets one waitpid, so one already finished is judged by its code.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::string problems;
  auto note = [&problems](const std::string& problem) {
    if (!problem.empty()) problems += (problems.empty() ? "" : "; ") + problem;
  };
  for (const pid_t child : running_) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == child) {
      note(Problem(child, status));
    } else if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      note("child " + std::to_string(child) + " still ran after " + std::to_string(bound.count()) +
           " s and was killed");
    } else {
      note("child " + std::to_string(child) + " could not be waited for");
    }
  }
  // Reaped pids may be reused by the system; the destructor must not signal them.
  running_.clear();
  if (problems.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problems;
}

}  // namespace testsupport
