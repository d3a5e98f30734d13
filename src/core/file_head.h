// Reading the start of one of the program's own files (BREVLIN.CFG, FD.SYS,
// the task files, brevlin.dat) with the failure handed back: a run ends with
// it as its runtime error, `brevlin --check` reports it and goes on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/runtime_error.h"

namespace core {

// A failure as the runtime error names it: the number, the operation
// ("opening", "reading", "closing") and the file as the user named it.
struct FileFailure {
  platform::DosError code = platform::dos::kOk;
  std::string operation;
  std::string file;
};

// Opens `name` for reading, reads up to `count` bytes from its start into
// `bytes` and closes it. With `exact`, a file shorter than `count` is a disk
// read error, as a record that cannot be read whole.
std::optional<FileFailure> ReadFileHead(std::string_view name, std::size_t count, bool exact,
                                        std::string& bytes);

// The runtime failure that ends the program with `failure`, to be thrown.
platform::RuntimeFailure AsRuntimeFailure(const FileFailure& failure);

}  // namespace core
