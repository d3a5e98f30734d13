// A power cut in a test: the files of chosen directories forget every write
// that was not synced. The directories' names and contents as they stand when
// the Env is made are on the disk; SyncFile puts a file's content there (for
// the names it has on the disk), SyncDirectory a directory's names (each with
// the content last synced, or nothing for a file never synced). CutPower puts
// every chosen directory back to what is on the disk, as the machine finds it
// when the power comes back. Subdirectories are not followed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fault_env.h"

namespace testsupport {

class PowerCutEnv : public ForwardingEnv {
 public:
  PowerCutEnv(platform::Env& inner, std::vector<std::filesystem::path> dirs);

  platform::DosError SyncFile(platform::FileHandle handle) override;
  platform::DosError SyncDirectory(std::string_view path) override;

  // Every chosen directory as the disk holds it.
  void CutPower();

 private:
  // A file as the disk knows it: which file (device and inode) and its bytes.
  struct DurableFile {
    std::pair<std::uint64_t, std::uint64_t> id;
    std::string bytes;
  };
  using DurableDir = std::map<std::string, DurableFile>;

  void SyncDirectoryAt(const std::filesystem::path& dir);

  std::map<std::filesystem::path, DurableDir> disk_;
  // The bytes last synced of each file, by its identity, named on the disk
  // or not yet.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> synced_;
};

}  // namespace testsupport
