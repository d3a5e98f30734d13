/*
 * Fills the configuration record from disk, first writing a default file if none opens and the
 * user agrees; a refusal leaves the record untouched.
 */
#include "setup/config_file.h"

#include "platform/env.h"
#include "screen/prompts.h"

namespace setup {

bool FileOpens(std::string_view name) {
  platform::Env& env = platform::CurrentEnv();
  platform::FileHandle handle = platform::kNoHandle;
  if (env.Open(name, platform::open_mode::kRead, handle) != platform::dos::kOk) return false;
  env.Close(handle);
  return true;
}

bool LoadForEditing(stats::ConfigRecord& record) {
  if (!FileOpens(stats::kConfigName)) {
    if (!screen::AskYesNo("Error opening BREVLIN.CFG.  Create file now? ")) return false;
    stats::SaveConfig(stats::kConfigName, stats::SetupDefaults());
  }
  // Reached on both paths, so a file just created is read back like an existing one.
  record = stats::LoadConfig(stats::kConfigName);
  return true;
}

}  // namespace setup
