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

Env& CurrentEnv() { return current != nullptr ? *current : HostEnv(); }

ScopedEnv::ScopedEnv(Env& env) : previous_(current) { current = &env; }

ScopedEnv::~ScopedEnv() { current = previous_; }

}  // namespace platform
