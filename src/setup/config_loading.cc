#include "setup/config_loading.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/checked_file.h"
#include "core/file_layer.h"
#include "core/replaced_file.h"
#include "screen/prompts.h"
#include "settings/config_file.h"

namespace setup {

namespace {

// The first free name for the bytes of a damaged BREVLIN.CFG: BREVLIN.BAD,
// then BREVLIN.B01 to BREVLIN.B99, so that an earlier copy is never lost.
std::optional<std::string> FreeBadName() {
  if (!core::EntryExists("BREVLIN.BAD")) return "BREVLIN.BAD";
  for (int n = 1; n <= 99; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "BREVLIN.B%02d", n);
    if (!core::EntryExists(name)) return name;
  }
  return std::nullopt;
}

// A BREVLIN.CFG too short to hold the record (a write that never finished,
// a file of another program) cannot be loaded. Offers to put the setup
// defaults in its place, its bytes kept under a free name; false when the
// answer is No or no name is free, with nothing changed.
bool RecreateShortFile() {
  const std::optional<std::string> badName = FreeBadName();
  if (!badName) return false;
  if (!screen::AskYesNo("BREVLIN.CFG is too short.  Keep it as " + *badName +
                        " and create it anew? ")) {
    return false;
  }
  core::CheckedFile file = core::CheckedFile::OpenForReading(stats::kConfigName);
  const std::string old = file.ReadAll();
  file.Close();
  core::CreateFileContent(*badName, old);
  stats::SaveConfig(stats::kConfigName, stats::SetupDefaults());
  return true;
}

bool TooShort(std::string_view name) {
  core::CheckedFile file = core::CheckedFile::OpenForReading(name);
  const bool tooShort = file.Size() < static_cast<std::int64_t>(stats::kConfigRecordSize);
  file.Close();
  return tooShort;
}

}  // namespace

bool LoadForEditing(stats::ConfigRecord& record) {
  if (!settings::FileOpens(stats::kConfigName)) {
    if (!screen::AskYesNo("Error opening BREVLIN.CFG.  Create file now? ")) return false;
    stats::CreateConfig(stats::kConfigName, stats::SetupDefaults());
  } else if (stats::IsOldTextLayout(stats::kConfigName)) {
    // An upgrader's file: brevconv keeps what it says; a new record would not.
    screen::ShowMessage("BREVLIN.CFG is of the earlier text layout: run brevconv to convert it",
                        3000);
    return false;
  } else if (TooShort(stats::kConfigName) && !RecreateShortFile()) {
    return false;
  }
  record = stats::LoadConfig(stats::kConfigName);
  return true;
}

}  // namespace setup
