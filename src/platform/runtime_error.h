// The one way a program ends on an unexpected I/O failure of its own files, as
// the DOS runtime did: restore the terminal, print
//   brevlin: runtime error 101 (disk write error) writing H:\NEXUS\GRAPHICS\BREVLIN.ANS
// to stderr, and exit with the error number.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Program name used in the message ("brevlin", "brevset", "brevconv").
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// Registers a function run before the message is printed (the terminal
// restores itself this way). Cleanups run in reverse order of registration.
void AtRuntimeError(void (*cleanup)());

// Where a runtime error ends once the cleanups have run: by default the
// message goes to stderr and the program exits with the number. A fuzz
// harness runs the programs' code in its own process, input after input; it
// puts a function here that throws, so the run unwinds and the next input
// follows. The function must not return. Null restores the default.
using RuntimeErrorEnd = void (*)(DosError code, const std::string& message);
void SetRuntimeErrorEnd(RuntimeErrorEnd end);

// `operation` is a verb phrase ("reading", "writing", "opening", "creating");
// `file` is the file as the user named it.
[[noreturn]] void RuntimeError(DosError code, std::string_view operation, std::string_view file);

// A runtime error met inside CatchRuntimeError: its number and the line the
// program would have ended with.
struct CaughtRuntimeError {
  DosError code = dos::kOk;
  std::string message;
};

// Runs `work` for a part of a program that must not end it (an extra beside
// the main job): a runtime error inside ends `work` alone, unwinding it (the
// files it opened are closed), runs no cleanup, and is handed back.
std::optional<CaughtRuntimeError> CatchRuntimeError(const std::function<void()>& work);

}  // namespace platform
