// The one way a program ends on an unexpected I/O failure of its own files, as
// the DOS runtime did: restore the terminal, print
//   brevlin: runtime error 101 (disk write error) writing H:\NEXUS\GRAPHICS\BREVLIN.ANS
// to stderr, and exit with the error number.
#pragma once

#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Program name used in the message ("brevlin", "brevset", "brevconv").
void SetProgramName(std::string_view name);

// Registers a function run before the message is printed (the terminal
// restores itself this way). Cleanups run in reverse order of registration.
void AtRuntimeError(void (*cleanup)());

// `operation` is a verb phrase ("reading", "writing", "opening", "creating");
// `file` is the file as the user named it.
[[noreturn]] void RuntimeError(DosError code, std::string_view operation, std::string_view file);

}  // namespace platform
