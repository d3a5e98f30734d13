/*
 * Tests a file by actually opening it for reading; the handle is closed only when the open
 * succeeded.
 */
#include "settings/config_file.h"

#include "platform/dos_error.h"
#include "platform/env.h"

namespace settings {

bool FileOpens(std::string_view name) {
  platform::Env& env = platform::CurrentEnv();
  platform::FileHandle handle = platform::kNoHandle;
  if (env.Open(name, platform::open_mode::kRead, handle) != platform::dos::kOk) return false;
  env.Close(handle);
  return true;
}

}  // namespace settings
