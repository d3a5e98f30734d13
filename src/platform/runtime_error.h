// An unexpected I/O failure of the program's own files ends the program, as
// the DOS runtime error did: the code that meets it throws a RuntimeFailure,
// and the program's main ends with it (EndProgram): the terminal restored,
//   brevlin: runtime error 101 (disk write error) writing H:\NEXUS\GRAPHICS\BREVLIN.ANS
// on stderr, and the error number as the exit code. Library code never
// exits: a part of a program that must not end it (an extra beside the main
// job) catches the failure and goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Program name used in the message ("brevlin", "brevset", "brevconv").
void SetProgramName(std::string_view name);
const std::string& ProgramName();

class RuntimeFailure : public std::exception {
 public:
  // `operation` is a verb phrase ("reading", "writing", "opening",
  // "creating"); `file` is the file as the user named it.
  RuntimeFailure(DosError code, std::string_view operation, std::string_view file);

  DosError Code() const { return code_; }
  // The line the program ends with, after its name, and for a drive that is
  // not mapped the advice of which variable to set; ends with a line feed.
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The message without the program's name before it and the line end
  // after it, for a line of the program's own that tells of it.
  std::string Reason() const;

 private:
  DosError code_;
  std::string message_;
};

// Registers a function run before the message is printed (the terminal
// restores itself this way). Cleanups run in reverse order of registration.
void AtRuntimeError(void (*cleanup)());

// Thrown by a key that quits the program at once, nothing saved (Esc while
// the terminal is too small to show the screen).
struct QuitRequested {};

// Runs a program's main and gives its exit code. A RuntimeFailure ends it:
// the cleanups run, the message goes to stderr and the error number is the
// exit code. A QuitRequested ends it with 0.
int RunMain(const std::function<int()>& body);

}  // namespace platform
