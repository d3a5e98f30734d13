#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>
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

RuntimeErrorEnd& End() {
  static RuntimeErrorEnd end = nullptr;
  return end;
}

// How many CatchRuntimeError calls the running code lies inside.
int& CatchDepth() {
  static int depth = 0;
  return depth;
}

std::string MessageOf(DosError code, std::string_view operation, std::string_view file) {
  const std::string& program = ProgramName();
  std::string message = program + ": runtime error " + std::to_string(code) + " (" +
                        std::string(DosErrorMeaning(code)) + ") " + std::string(operation) + " " +
                        PrintableCp437(file) + "\n";
  if (code == dos::kInvalidDrive) {
    if (const char letter = DriveLetterOf(file)) message += UnmappedDriveAdvice(program, letter);
  }
  return message;
}

}  // namespace

void SetRuntimeErrorEnd(RuntimeErrorEnd end) { End() = end; }

void SetProgramName(std::string_view name) { Name() = name; }

const std::string& ProgramName() { return Name(); }

void AtRuntimeError(void (*cleanup)()) { Cleanups().push_back(cleanup); }

void RuntimeError(DosError code, std::string_view operation, std::string_view file) {
  if (CatchDepth() > 0) throw CaughtRuntimeError{code, MessageOf(code, operation, file)};
  // Each cleanup is taken off the list before it runs, so a cleanup that
  // fails in turn cannot run twice or loop.
  auto& cleanups = Cleanups();
  while (!cleanups.empty()) {
    auto cleanup = cleanups.back();
    cleanups.pop_back();
    cleanup();
  }

  const std::string message = MessageOf(code, operation, file);
  if (const RuntimeErrorEnd end = End()) {
    end(code, message);
    std::abort();
  }
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::exit(code);
}

std::optional<CaughtRuntimeError> CatchRuntimeError(const std::function<void()>& work) {
  struct Inside {
    Inside() { ++CatchDepth(); }
    ~Inside() { --CatchDepth(); }
  };
  try {
    Inside inside;
    work();
  } catch (const CaughtRuntimeError& caught) {
    return caught;
  }
  return std::nullopt;
}

}  // namespace platform
