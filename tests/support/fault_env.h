// Test stand-ins for the host environment, each wrapping another Env and
// forwarding everything it does not change:
// - FaultInjectingEnv makes the N-th call of a chosen kind fail with a chosen
//   DOS code (or every call of that kind from the N-th on), and counts calls,
//   so a test can fail "the k-th write" for k = 1, 2, ... until the operation
//   under test gets through without meeting the fault.
// - FakeClockEnv answers Now() with a settable time and records SleepMs calls
//   instead of sleeping.
// - VariablesEnv answers for chosen environment variables (drive mappings,
//   IM) in place of the host's environment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace testsupport {

// The kinds of call a fault can be set on.
enum class Op {
  ResolvePath,
  FindFirst,
  FindNext,
  ListNames,
  Open,
  Create,
  CreateNew,
  OpenAppend,
  Close,
  Seek,
  Tell,
  Read,
  Write,
  Truncate,
  FileSize,
  Lock,
  Unlock,
  Rename,
  RenameReplacing,
  Erase,
  MakeDir,
  RemoveDir,
  CreateTemp,
  Sync,
  // Names within a held directory.
  OpenDirectory,
  CloseDirectory,
  VisitNamesIn,
  MatchNameIn,
  OpenIn,
  CreateNewIn,
  RenameIn,
  EraseIn,
  LookUpNameIn,
  CreateUnnamedIn,
  LinkNameIn,
  // The host's answers under path resolution.
  ExamineEntry,
  ListHostNames,
  CanonicalPath,
  CurrentDirectory,
};
inline constexpr std::size_t kOpCount = static_cast<std::size_t>(Op::CurrentDirectory) + 1;

// Forwards every call to `inner`; the base of the stand-ins below.
class ForwardingEnv : public platform::Env {
 public:
  explicit ForwardingEnv(platform::Env& inner) : inner_(inner) {}

  platform::DosError ResolvePath(std::string_view path, std::string& hostPath) override;
  platform::DosError FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                               platform::DirSearch& search, platform::DirEntry& found) override;
  platform::DosError FindNext(platform::DirSearch& search, platform::DirEntry& found) override;
  platform::DosError ListNames(std::string_view dir, std::string_view pattern,
                               std::vector<std::string>& names) override;
  platform::DosError Open(std::string_view path, std::uint8_t openMode,
                          platform::FileHandle& handle) override;
  platform::DosError Create(std::string_view path, platform::FileHandle& handle) override;
  platform::DosError CreateNew(std::string_view path, platform::FileHandle& handle) override;
  platform::DosError OpenAppend(std::string_view path, platform::FileHandle& handle) override;
  platform::DosError Close(platform::FileHandle handle) override;
  platform::DosError Seek(platform::FileHandle handle, std::int64_t position) override;
  platform::DosError Tell(platform::FileHandle handle, std::int64_t& position) override;
  platform::DosError Read(platform::FileHandle handle, void* buffer, std::size_t count,
                          std::size_t& got) override;
  platform::DosError ReadAt(platform::FileHandle handle, std::int64_t position, void* buffer,
                            std::size_t count, std::size_t& got) override;
  platform::DosError Write(platform::FileHandle handle, const void* buffer, std::size_t count,
                           std::size_t& written) override;
  platform::DosError Truncate(platform::FileHandle handle) override;
  platform::DosError FileSize(platform::FileHandle handle, std::int64_t& size) override;
  platform::DosError LockRegion(platform::FileHandle handle, std::int64_t offset,
                                std::int64_t length) override;
  platform::DosError UnlockRegion(platform::FileHandle handle, std::int64_t offset,
                                  std::int64_t length) override;
  platform::DosError Rename(std::string_view from, std::string_view to) override;
  platform::DosError RenameReplacing(std::string_view from, std::string_view to) override;
  platform::DosError Erase(std::string_view path) override;
  platform::DosError MakeDir(std::string_view path) override;
  platform::DosError RemoveDir(std::string_view path) override;
  bool DriveExists(char letter) override;
  platform::DosError OpenDirectory(std::string_view path, platform::DirHandle& dir) override;
  platform::DosError CloseDirectory(platform::DirHandle dir) override;
  platform::DosError VisitNamesIn(platform::DirHandle dir, std::string_view pattern,
                                  const NameVisitor& visit) override;
  platform::DosError MatchNameIn(platform::DirHandle dir, std::string_view name,
                                 std::string& spelled) override;
  platform::DosError OpenIn(platform::DirHandle dir, std::string_view name, std::uint8_t openMode,
                            platform::FileHandle& handle, std::int64_t& size) override;
  platform::DosError CreateNewIn(platform::DirHandle dir, std::string_view name,
                                 platform::FileHandle& handle) override;
  platform::DosError RenameIn(platform::DirHandle dir, std::string_view from,
                              std::string_view to) override;
  platform::DosError EraseIn(platform::DirHandle dir, std::string_view name) override;
  platform::DosError LookUpNameIn(platform::DirHandle dir, std::string_view name) override;
  platform::DosError CreateUnnamedIn(platform::DirHandle dir,
                                     platform::FileHandle& handle) override;
  platform::DosError LinkNameIn(platform::DirHandle dir, platform::FileHandle handle,
                                std::string_view name) override;
  platform::DosError CreateTempFile(std::string_view dir, std::string& name,
                                    platform::FileHandle& handle) override;
  platform::DosError CreateReplacementFile(std::string_view path, std::string& tempName,
                                           std::string& target,
                                           platform::FileHandle& handle) override;
  platform::DosError SyncFile(platform::FileHandle handle) override;
  platform::DosError MakePrivateDir(std::string_view path) override;
  platform::DosError SyncDirectory(std::string_view path) override;
  platform::ProcessId CurrentProcess() override { return inner_.CurrentProcess(); }
  bool ProcessRuns(platform::ProcessId process) override { return inner_.ProcessRuns(process); }
  platform::LocalDateTime Now() override;
  void SleepMs(std::uint32_t milliseconds) override;
  platform::RetrySettings Retries() override { return inner_.Retries(); }
  platform::DosError ExamineHostEntry(std::string_view hostPath, bool followLink,
                                      platform::HostEntryInfo& info) override;
  platform::DosError ListHostNames(std::string_view hostDir,
                                   std::vector<std::string>& names) override;
  platform::DosError CanonicalHostPath(std::string_view hostPath, std::string& canonical) override;
  platform::DosError HostCurrentDirectory(std::string& dir) override;
  std::optional<std::string> HostVariable(std::string_view name) override;

 protected:
  // Called before each file or directory call of kind `op` is forwarded; a
  // code other than 0 makes the call fail with it instead. A failed call does
  // nothing (no handle, nothing read or written, nothing renamed), except
  // Close and CloseDirectory, which still close: a host close that reports an
  // error has released the handle all the same.
  virtual platform::DosError Intercept(Op) { return 0; }

  platform::Env& inner_;
};

// Fails chosen calls, counting calls of each kind.
class FaultInjectingEnv : public ForwardingEnv {
 public:
  explicit FaultInjectingEnv(platform::Env& inner) : ForwardingEnv(inner) {}

  // The n-th call of `op` (counting from 1 since construction) fails.
  void FailNth(Op op, int n, platform::DosError code);
  // The n-th call of `op` and every later one fail.
  void FailFrom(Op op, int n, platform::DosError code);
  void ClearFaults();

  int Calls(Op op) const { return calls_[Index(op)]; }
  // How many calls have been made to fail so far.
  int FaultsInjected() const { return injected_; }

 protected:
  platform::DosError Intercept(Op op) override;

 private:
  struct Fault {
    int n = 0;
    bool andAfter = false;
    platform::DosError code = 0;
  };
  static std::size_t Index(Op op) { return static_cast<std::size_t>(op); }
  std::array<int, kOpCount> calls_ = {};
  std::array<std::optional<Fault>, kOpCount> faults_ = {};
  int injected_ = 0;
};

class FakeClockEnv : public ForwardingEnv {
 public:
  explicit FakeClockEnv(platform::Env& inner) : ForwardingEnv(inner) {}

  void SetNow(const platform::LocalDateTime& now) { now_ = now; }
  // The SleepMs calls made, in order.
  const std::vector<std::uint32_t>& Sleeps() const { return sleeps_; }

  platform::LocalDateTime Now() override { return now_; }
  void SleepMs(std::uint32_t milliseconds) override { sleeps_.push_back(milliseconds); }

 private:
  platform::LocalDateTime now_;
  std::vector<std::uint32_t> sleeps_;
};

// Shortens the file layer's retries for the scope of one test, over whatever
// Env is in force when it is made.
class ScopedRetries {
 public:
  explicit ScopedRetries(platform::RetrySettings settings)
      : env_(platform::CurrentEnv(), settings), scope_(env_) {}

 private:
  class RetriesEnv : public ForwardingEnv {
   public:
    RetriesEnv(platform::Env& inner, platform::RetrySettings settings)
        : ForwardingEnv(inner), settings_(settings) {}
    platform::RetrySettings Retries() override { return settings_; }

   private:
    platform::RetrySettings settings_;
  };
  RetriesEnv env_;
  platform::ScopedEnv scope_;
};

// Variables set or unset here hide the host's; the others are the host's.
class VariablesEnv : public ForwardingEnv {
 public:
  explicit VariablesEnv(platform::Env& inner) : ForwardingEnv(inner) {}

  // `value` nothing: the variable reads as not set.
  void Set(std::string name, std::optional<std::string> value);

  std::optional<std::string> HostVariable(std::string_view name) override;

 private:
  std::map<std::string, std::optional<std::string>, std::less<>> variables_;
};

}  // namespace testsupport
