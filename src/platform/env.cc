#include "platform/env.h"

namespace platform {
namespace {

Env* current = nullptr;

}  // namespace

Env& CurrentEnv() { return current != nullptr ? *current : HostEnv(); }

ScopedEnv::ScopedEnv(Env& env) : previous_(current) { current = &env; }

ScopedEnv::~ScopedEnv() { current = previous_; }

}  // namespace platform
