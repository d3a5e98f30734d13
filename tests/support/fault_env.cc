/*
 * Passes the operations of the host environment on to another Env, giving a derived class the
 * chance to fail them first. A forwarding method hands its kind of call to the virtual Intercept:
 * 0 lets the call through to inner_, another code goes back to the caller instead. A stopped call
 * does not reach inner_, except for the two closes. FaultInjectingEnv overrides Intercept with a
 * counter and at most one planned fault for each kind, so a fault has to be set before the call it
 * is meant for. VariablesEnv leaves Intercept alone and looks in its own map before asking the
 * wrapped Env.
 */
#include "fault_env.h"

namespace testsupport {

using platform::DirEntry;
using platform::DirSearch;
using platform::DosError;
using platform::FileHandle;

DosError ForwardingEnv::ResolvePath(std::string_view path, std::string& hostPath) {
  // A code of 0 tests as false, so this returns only for an injected failure; hostPath then keeps
  // whatever the caller had in it.
  if (const DosError code = Intercept(Op::ResolvePath)) return code;
  return inner_.ResolvePath(path, hostPath);
}
DosError ForwardingEnv::FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                  DirSearch& search, DirEntry& found) {
  if (const DosError code = Intercept(Op::FindFirst)) return code;
  return inner_.FindFirst(pattern, attributeMask, search, found);
}
DosError ForwardingEnv::FindNext(DirSearch& search, DirEntry& found) {
  // A stopped call does not advance the search, so the next one let through yields the entry this
  // one would have given.
  if (const DosError code = Intercept(Op::FindNext)) return code;
  return inner_.FindNext(search, found);
}
DosError ForwardingEnv::ListNames(std::string_view dir, std::string_view pattern,
                                  std::vector<std::string>& names) {
  if (const DosError code = Intercept(Op::ListNames)) return code;
  return inner_.ListNames(dir, pattern, names);
}
DosError ForwardingEnv::Open(std::string_view path, std::uint8_t openMode, FileHandle& handle) {
  if (const DosError code = Intercept(Op::Open)) {
    // The caller's variable may still hold the number of an earlier file; resetting it keeps a
    // failed open from looking like a usable handle.
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.Open(path, openMode, handle);
}
DosError ForwardingEnv::Create(std::string_view path, FileHandle& handle) {
  if (const DosError code = Intercept(Op::Create)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.Create(path, handle);
}
DosError ForwardingEnv::CreateNew(std::string_view path, FileHandle& handle) {
  if (const DosError code = Intercept(Op::CreateNew)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.CreateNew(path, handle);
}
DosError ForwardingEnv::OpenAppend(std::string_view path, FileHandle& handle) {
  if (const DosError code = Intercept(Op::OpenAppend)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.OpenAppend(path, handle);
}
DosError ForwardingEnv::Close(FileHandle handle) {
  // No early return here: the call is counted and its code kept, but inner_ must still close, or
  // an injected failure would leak the real handle.
  const DosError code = Intercept(Op::Close);
  const DosError result = inner_.Close(handle);
  // An injected code hides the real result: 5 injected over 0 from inner_ gives 5, while nothing
  // injected over 6 from inner_ gives 6.
  return code != 0 ? code : result;
}
DosError ForwardingEnv::Seek(FileHandle handle, std::int64_t position) {
  if (const DosError code = Intercept(Op::Seek)) return code;
  return inner_.Seek(handle, position);
}
DosError ForwardingEnv::Tell(FileHandle handle, std::int64_t& position) {
  if (const DosError code = Intercept(Op::Tell)) return code;
  return inner_.Tell(handle, position);
}
DosError ForwardingEnv::Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  if (const DosError code = Intercept(Op::Read)) {
    // A caller that adds up the bytes read, or looks at the count before the code, must not meet
    // the count of its previous read.
    got = 0;
    return code;
  }
  return inner_.Read(handle, buffer, count, got);
}
// A read at a position is one read of the host, counted and failed as Read.
DosError ForwardingEnv::ReadAt(FileHandle handle, std::int64_t position, void* buffer,
                               std::size_t count, std::size_t& got) {
  // Both ways of reading share one count: with a fault on the second Read, one Read followed by
  // one ReadAt fails the ReadAt.
  if (const DosError code = Intercept(Op::Read)) {
    got = 0;
    return code;
  }
  return inner_.ReadAt(handle, position, buffer, count, got);
}
DosError ForwardingEnv::Write(FileHandle handle, const void* buffer, std::size_t count,
                              std::size_t& written) {
  if (const DosError code = Intercept(Op::Write)) {
    // An injected fault stands for a write of which nothing arrived, not for a short write; the
    // buffer never gets to inner_.
    written = 0;
    return code;
  }
  return inner_.Write(handle, buffer, count, written);
}
DosError ForwardingEnv::Truncate(FileHandle handle) {
  if (const DosError code = Intercept(Op::Truncate)) return code;
  return inner_.Truncate(handle);
}
DosError ForwardingEnv::FileSize(FileHandle handle, std::int64_t& size) {
  if (const DosError code = Intercept(Op::FileSize)) return code;
  return inner_.FileSize(handle, size);
}
DosError ForwardingEnv::LockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) {
  if (const DosError code = Intercept(Op::Lock)) return code;
  return inner_.LockRegion(handle, offset, length);
}
DosError ForwardingEnv::UnlockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) {
  // Unlike a close, a stopped unlock does nothing below, so the region stays locked in inner_
  // until a later unlock gets through or the lock ends in another way.
  if (const DosError code = Intercept(Op::Unlock)) return code;
  return inner_.UnlockRegion(handle, offset, length);
}
DosError ForwardingEnv::Rename(std::string_view from, std::string_view to) {
  if (const DosError code = Intercept(Op::Rename)) return code;
  return inner_.Rename(from, to);
}
DosError ForwardingEnv::RenameReplacing(std::string_view from, std::string_view to) {
  if (const DosError code = Intercept(Op::RenameReplacing)) return code;
  return inner_.RenameReplacing(from, to);
}
DosError ForwardingEnv::Erase(std::string_view path) {
  if (const DosError code = Intercept(Op::Erase)) return code;
  return inner_.Erase(path);
}
DosError ForwardingEnv::MakeDir(std::string_view path) {
  if (const DosError code = Intercept(Op::MakeDir)) return code;
  return inner_.MakeDir(path);
}
DosError ForwardingEnv::RemoveDir(std::string_view path) {
  if (const DosError code = Intercept(Op::RemoveDir)) return code;
  return inner_.RemoveDir(path);
}
// The answer is a bool with no room for an error code, so this call has no kind and is neither
// counted nor failed.
bool ForwardingEnv::DriveExists(char letter) { return inner_.DriveExists(letter); }
DosError ForwardingEnv::OpenDirectory(std::string_view path, platform::DirHandle& dir) {
  if (const DosError code = Intercept(Op::OpenDirectory)) {
    dir = platform::kNoDirectory;
    return code;
  }
  return inner_.OpenDirectory(path, dir);
}
DosError ForwardingEnv::CloseDirectory(platform::DirHandle dir) {
  // As in Close, the directory is released in inner_ whatever Intercept says, and an injected code
  // is reported before a real one.
  const DosError code = Intercept(Op::CloseDirectory);
  const DosError result = inner_.CloseDirectory(dir);
  return code != 0 ? code : result;
}
DosError ForwardingEnv::VisitNamesIn(platform::DirHandle dir, std::string_view pattern,
                                     const NameVisitor& visit) {
  // A fault comes before the first name, so visit is not called at all; a listing that breaks off
  // halfway cannot be made this way.
  if (const DosError code = Intercept(Op::VisitNamesIn)) return code;
  return inner_.VisitNamesIn(dir, pattern, visit);
}
DosError ForwardingEnv::MatchNameIn(platform::DirHandle dir, std::string_view name,
                                    std::string& spelled) {
  if (const DosError code = Intercept(Op::MatchNameIn)) return code;
  return inner_.MatchNameIn(dir, name, spelled);
}
DosError ForwardingEnv::OpenIn(platform::DirHandle dir, std::string_view name,
                               std::uint8_t openMode, FileHandle& handle, std::int64_t& size) {
  if (const DosError code = Intercept(Op::OpenIn)) {
    // Handle and size are both results of this call, so both are reset; a size left from another
    // file could otherwise be used with no file open.
    handle = platform::kNoHandle;
    size = 0;
    return code;
  }
  return inner_.OpenIn(dir, name, openMode, handle, size);
}
DosError ForwardingEnv::CreateNewIn(platform::DirHandle dir, std::string_view name,
                                    FileHandle& handle) {
  if (const DosError code = Intercept(Op::CreateNewIn)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.CreateNewIn(dir, name, handle);
}
DosError ForwardingEnv::RenameIn(platform::DirHandle dir, std::string_view from,
                                 std::string_view to) {
  if (const DosError code = Intercept(Op::RenameIn)) return code;
  return inner_.RenameIn(dir, from, to);
}
DosError ForwardingEnv::EraseIn(platform::DirHandle dir, std::string_view name) {
  if (const DosError code = Intercept(Op::EraseIn)) return code;
  return inner_.EraseIn(dir, name);
}
DosError ForwardingEnv::LookUpNameIn(platform::DirHandle dir, std::string_view name) {
  if (const DosError code = Intercept(Op::LookUpNameIn)) return code;
  return inner_.LookUpNameIn(dir, name);
}
DosError ForwardingEnv::CreateUnnamedIn(platform::DirHandle dir, FileHandle& handle) {
  if (const DosError code = Intercept(Op::CreateUnnamedIn)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.CreateUnnamedIn(dir, handle);
}
DosError ForwardingEnv::LinkNameIn(platform::DirHandle dir, FileHandle handle,
                                   std::string_view name) {
  // Creating the unnamed file and giving it a name are separate kinds, so a test can let the first
  // succeed and fail the second. The handle is left open for the caller to close.
  if (const DosError code = Intercept(Op::LinkNameIn)) return code;
  return inner_.LinkNameIn(dir, handle, name);
}
DosError ForwardingEnv::CreateTempFile(std::string_view dir, std::string& name,
                                       platform::FileHandle& handle) {
  if (const DosError code = Intercept(Op::CreateTemp)) return code;
  return inner_.CreateTempFile(dir, name, handle);
}
DosError ForwardingEnv::CreateReplacementFile(std::string_view path, std::string& tempName,
                                              std::string& target, FileHandle& handle) {
  if (const DosError code = Intercept(Op::CreateTemp)) return code;
  return inner_.CreateReplacementFile(path, tempName, target, handle);
}
DosError ForwardingEnv::MakePrivateDir(std::string_view path) {
  // Shares its count with MakeDir, so a test that numbers directory calls has to include both
  // sorts.
  if (const DosError code = Intercept(Op::MakeDir)) return code;
  return inner_.MakePrivateDir(path);
}
DosError ForwardingEnv::SyncFile(FileHandle handle) {
  if (const DosError code = Intercept(Op::Sync)) return code;
  return inner_.SyncFile(handle);
}
DosError ForwardingEnv::SyncDirectory(std::string_view path) {
  // Files and directories share the Sync count: when a file is synced and then its directory, a
  // fault on call 2 hits the directory.
  if (const DosError code = Intercept(Op::Sync)) return code;
  return inner_.SyncDirectory(path);
}
platform::LocalDateTime ForwardingEnv::Now() { return inner_.Now(); }
void ForwardingEnv::SleepMs(std::uint32_t milliseconds) { inner_.SleepMs(milliseconds); }
DosError ForwardingEnv::ExamineHostEntry(std::string_view hostPath, bool followLink,
                                         platform::HostEntryInfo& info) {
  if (const DosError code = Intercept(Op::ExamineEntry)) return code;
  return inner_.ExamineHostEntry(hostPath, followLink, info);
}
DosError ForwardingEnv::ListHostNames(std::string_view hostDir, std::vector<std::string>& names) {
  if (const DosError code = Intercept(Op::ListHostNames)) {
    // Names left from an earlier listing would otherwise pass for the answer of the failed one.
    names.clear();
    return code;
  }
  return inner_.ListHostNames(hostDir, names);
}
DosError ForwardingEnv::CanonicalHostPath(std::string_view hostPath, std::string& canonical) {
  if (const DosError code = Intercept(Op::CanonicalPath)) return code;
  return inner_.CanonicalHostPath(hostPath, canonical);
}
DosError ForwardingEnv::HostCurrentDirectory(std::string& dir) {
  if (const DosError code = Intercept(Op::CurrentDirectory)) return code;
  return inner_.HostCurrentDirectory(dir);
}
std::optional<std::string> ForwardingEnv::HostVariable(std::string_view name) {
  return inner_.HostVariable(name);
}

void FaultInjectingEnv::FailNth(Op op, int n, DosError code) {
  // Replaces a fault already set on this kind. Calls made before now count too: after 4 calls, n =
  // 5 fails the next one, while n = 3 is already past and never fires. The code must not be 0,
  // which the forwarding methods take as leave to go on.
  faults_[Index(op)] = Fault{n, false, code};
}

void FaultInjectingEnv::FailFrom(Op op, int n, DosError code) {
  // Here an n already past still takes effect: after 4 calls, n = 3 fails call 5 and those after
  // it until the fault is replaced or cleared.
  faults_[Index(op)] = Fault{n, true, code};
}

// The call counts and the number of injected faults are kept, so a fault set afterwards still
// counts from construction.
void FaultInjectingEnv::ClearFaults() { faults_.fill(std::nullopt); }

DosError FaultInjectingEnv::Intercept(Op op) {
  // Counted before the fault is looked up, so the first call is number 1 and failed calls are part
  // of the count.
  const int call = ++calls_[Index(op)];
  const auto& fault = faults_[Index(op)];
  // With n = 3, calls 1 and 2 pass and call 3 fails; call 4 passes after FailNth but fails after
  // FailFrom.
  if (!fault || call < fault->n || (call > fault->n && !fault->andAfter)) return 0;
  ++injected_;
  return fault->code;
}

void VariablesEnv::Set(std::string name, std::optional<std::string> value) {
  // An empty value is stored as an entry, not erased, since the entry is what hides the host's
  // variable.
  variables_[std::move(name)] = std::move(value);
}

std::optional<std::string> VariablesEnv::HostVariable(std::string_view name) {
  const auto it = variables_.find(name);
  // The test is for an entry, not for a value: an entry holding nothing is returned as not set,
  // even if the host has the variable. The base class is named outright because a plain call would
  // come back to this override without end.
  return it != variables_.end() ? it->second : ForwardingEnv::HostVariable(name);
}

}  // namespace testsupport
