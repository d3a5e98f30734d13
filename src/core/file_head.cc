/*
 * Reads the first bytes of a file in one open, read and close, returning a failure as a value that
 * AsRuntimeFailure can turn into an exception.
 */
#include "core/file_head.h"

#include "platform/env.h"
#include "platform/runtime_error.h"

namespace core {

namespace dos = platform::dos;

std::optional<FileFailure> ReadFileHead(std::string_view name, std::size_t count, bool exact,
                                        std::string& bytes) {
  bytes.clear();
  platform::Env& env = platform::CurrentEnv();
  platform::FileHandle handle = platform::kNoHandle;
  if (const platform::DosError code = env.Open(name, platform::open_mode::kRead, handle)) {
    return FileFailure{code, "opening", std::string(name)};
  }
  bytes.resize(count);
  std::size_t total = 0;
  platform::DosError readError = dos::kOk;
  // The host may hand over less than asked before the end of the file.
  while (total < count) {
    std::size_t got = 0;
    readError = env.Read(handle, bytes.data() + total, count - total, got);
    if (readError != dos::kOk || got == 0) break;
    total += got;
  }
  // Cuts off the zeros that the first resize put there: with 100 asked and 40 read, 40 bytes
  // remain.
  bytes.resize(total);
  // Closing comes before the results are examined, so no return below leaks the handle. A read
  // error outranks a short file, and both outrank a failed close.
  const platform::DosError closeError = env.Close(handle);
  if (readError != dos::kOk) return FileFailure{readError, "reading", std::string(name)};
  if (exact && total < count) return FileFailure{dos::kDiskRead, "reading", std::string(name)};
  if (closeError != dos::kOk) return FileFailure{closeError, "closing", std::string(name)};
  return std::nullopt;
}

platform::RuntimeFailure AsRuntimeFailure(const FileFailure& failure) {
  return {failure.code, failure.operation, failure.file};
}

}  // namespace core
