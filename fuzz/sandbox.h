// Where a harness lays out the files of one input: a private directory of
// the process, mapped as drive C:, and an Env that keeps every file the code
// under test touches inside it. A fuzzed configuration or FD.SYS may name any
// path of the host; such a path is refused as access denied, so the fuzzer
// can never read or write outside its own tree.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "support/fault_env.h"

namespace fuzzing {

class Sandbox {
 public:
  // Made once per process; removed at exit. Sets BREVLIN_DRIVE_C to `Root()`
  // and unsets the other drive variables; the state directory is in the tree.
  static Sandbox& Get();

  const std::filesystem::path& Root() const { return root_; }
  // Empties the tree for the next input.
  void Clear() const;
  // Writes a file below the root, making the directories on its way.
  void Write(std::string_view relative, std::string_view bytes) const;
  // Every regular file below `dir`, by its path relative to it, with its bytes.
  static std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);

  // In force while a harness runs the code under test: the files confined to
  // the tree, the clock stopped on Monday December 21, 2026, 10:30, no waits.
  platform::Env& Env() { return env_; }

 private:
  class ConfinedEnv : public testsupport::ForwardingEnv {
   public:
    ConfinedEnv(platform::Env& inner, std::string root) : ForwardingEnv(inner), root_(root) {}

    platform::DosError FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                 platform::DirSearch& search, platform::DirEntry& found) override;
    platform::DosError ListNames(std::string_view dir, std::string_view pattern,
                                 std::vector<std::string>& names) override;
    platform::DosError Open(std::string_view path, std::uint8_t openMode,
                            platform::FileHandle& handle) override;
    platform::DosError Create(std::string_view path, platform::FileHandle& handle) override;
    platform::DosError CreateNew(std::string_view path, platform::FileHandle& handle) override;
    platform::DosError Rename(std::string_view from, std::string_view to) override;
    platform::DosError Erase(std::string_view path) override;
    platform::DosError MakeDir(std::string_view path) override;
    platform::DosError CreateTempFile(std::string_view dir, std::string& name,
                                      platform::FileHandle& handle) override;
    platform::DosError MakePrivateDir(std::string_view path) override;
    platform::DosError CreateReplacementFile(std::string_view path, std::string& tempName,
                                             std::string& target,
                                             platform::FileHandle& handle) override;
    platform::LocalDateTime Now() override;
    void SleepMs(std::uint32_t) override {}

   private:
    // 0 when `path` resolves inside the tree; else the resolution's error,
    // or 5 (access denied) for a path outside.
    platform::DosError Confine(std::string_view path);
    std::string root_;
  };

  Sandbox();
  std::filesystem::path root_;
  ConfinedEnv env_;
};

// Ends the run as a finding: prints what the harness saw and aborts, so the
// fuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

}  // namespace fuzzing
