/*
 * Turns a failed file operation into a message and an exit code. The message is composed when the
 * failure is constructed, using the program name set by then; RunMain catches the failure, runs
 * the registered cleanups and prints it. Name and cleanup list are shared by the whole process,
 * without locking.
 */
#include "platform/runtime_error.h"

#include <cstdio>
#include <vector>

#include "platform/dos_path.h"
#include "platform/printable_text.h"

namespace platform {
namespace {

std::string& Name() {
  static std::string name = "brevlin";
  return name;
}

std::vector<void (*)()>& Cleanups() {
  static std::vector<void (*)()> cleanups;
  return cleanups;
}

std::string MessageOf(DosError code, std::string_view operation, std::string_view file) {
  const std::string& program = ProgramName();
  std::string message = program + ": runtime error " + std::to_string(code) + " (" +
                        std::string(DosErrorMeaning(code)) + ") " + std::string(operation) + " " +
                        PrintableCp437(file) + "\n";
  // The advice adds to the message only when a drive letter can be found in `file`.
  if (code == dos::kInvalidDrive) {
    if (const char letter = DriveLetterOf(file)) message += UnmappedDriveAdvice(program, letter);
  }
  return message;
}

}  // namespace

void SetProgramName(std::string_view name) { Name() = name; }

const std::string& ProgramName() { return Name(); }

RuntimeFailure::RuntimeFailure(DosError code, std::string_view operation, std::string_view file)
    : code_(code), message_(MessageOf(code, operation, file)) {}

std::string RuntimeFailure::Reason() const {
  std::string reason = message_;
  while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  // The prefix is built from the current name, so a name changed since construction leaves the old
  // one in place.
  const std::string prefix = ProgramName() + ": ";
  if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
  return reason;
}

void AtRuntimeError(void (*cleanup)()) { Cleanups().push_back(cleanup); }

namespace {

int EndProgram(const RuntimeFailure& failure) {
  // Each cleanup is taken off the list before it runs, so a cleanup that
  // fails in turn cannot run twice or loop.
  auto& cleanups = Cleanups();
  // Emptiness is tested anew each round, so a cleanup registered by a running cleanup runs too.
  while (!cleanups.empty()) {
    auto cleanup = cleanups.back();
    cleanups.pop_back();
    cleanup();
  }
  std::fflush(stdout);
  std::fputs(failure.Message().c_str(), stderr);
  std::fflush(stderr);
  return failure.Code();
}

}  // namespace

int RunMain(const std::function<int()>& body) {
  try {
    return body();
  } catch (const RuntimeFailure& failure) {
    return EndProgram(failure);
  } catch (const QuitRequested&) {
    // No cleanups run here: whoever throws restores the terminal first, as ReadKey does with
    // StopTerminal.
    return 0;
  }
}

}  // namespace platform
