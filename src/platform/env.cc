#include "platform/env.h"

#include "platform/cp437.h"

namespace platform {
namespace {

Env* current = nullptr;

}  // namespace

std::optional<std::string> Env::GetVariable(std::string_view name) {
  // Values name host directories in the host's spelling; the system keeps
  // them as code page 437 texts, as it keeps every path.
  auto value = HostVariable(name);
  if (!value) return std::nullopt;
  return HostNameToCp437(*value);
}

DosError Env::ReadAt(FileHandle handle, std::int64_t position, void* buffer, std::size_t count,
                     std::size_t& got) {
  got = 0;
  if (const DosError code = Seek(handle, position)) return code;
  return Read(handle, buffer, count, got);
}

Env& CurrentEnv() { return current != nullptr ? *current : HostEnv(); }

ScopedEnv::ScopedEnv(Env& env) : previous_(current) { current = &env; }

ScopedEnv::~ScopedEnv() { current = previous_; }

}  // namespace platform
