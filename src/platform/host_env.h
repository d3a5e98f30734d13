// The host implementation of Env: POSIX files, directories, locks, clock,
// sleep and environment standing in for the DOS services the programs were written against.
#pragma once

#include "platform/env.h"

namespace platform {

// Turns DOS-style file calls into POSIX ones and reports failures as DosError codes. The class has
// no data members: file and directory handles are host descriptors the caller must close, and a
// search keeps its matches in the caller's DirSearch. Calls by DOS path resolve it first, while
// the In calls work relative to a descriptor from OpenDirectory, so they stay with that directory
// even if its path is renamed meanwhile.
class HostEnvironment final : public Env {
 public:
  DosError ResolvePath(std::string_view path, std::string& hostPath) override;

  // Collects the matches up front, sorted by name for wildcards, so files created later do not
  // appear in FindNext.
  DosError FindFirst(std::string_view pattern, std::uint8_t attributeMask, DirSearch& search,
                     DirEntry& found) override;
  DosError FindNext(DirSearch& search, DirEntry& found) override;
  DosError ListNames(std::string_view dir, std::string_view pattern,
                     std::vector<std::string>& names) override;

  // Only the low three bits of openMode count; sharing bits are ignored.
  DosError Open(std::string_view path, std::uint8_t openMode, FileHandle& handle) override;
  DosError Create(std::string_view path, FileHandle& handle) override;
  DosError CreateNew(std::string_view path, FileHandle& handle) override;
  // O_APPEND puts writes at the end of the file, whatever Seek set before.
  DosError OpenAppend(std::string_view path, FileHandle& handle) override;
  DosError Close(FileHandle handle) override;
  DosError Seek(FileHandle handle, std::int64_t position) override;
  DosError Tell(FileHandle handle, std::int64_t& position) override;
  // End of file is no error: 10 bytes left and count 64 give kOk with got 10.
  DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override;
  DosError ReadAt(FileHandle handle, std::int64_t position, void* buffer, std::size_t count,
                  std::size_t& got) override;
  // On failure, written still tells how many bytes went out before it.
  DosError Write(FileHandle handle, const void* buffer, std::size_t count,
                 std::size_t& written) override;
  // Cuts at the current position, so Seek comes first: after Seek to 100 the file is 100 bytes
  // long.
  DosError Truncate(FileHandle handle) override;
  DosError FileSize(FileHandle handle, std::int64_t& size) override;

  // Does not wait: a conflicting lock returns kLockViolation at once. The lock belongs to the open
  // file, so two separate opens conflict even within one process.
  DosError LockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) override;
  DosError UnlockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) override;

  DosError Rename(std::string_view from, std::string_view to) override;
  DosError RenameReplacing(std::string_view from, std::string_view to) override;
  DosError Erase(std::string_view path) override;
  DosError MakeDir(std::string_view path) override;
  DosError RemoveDir(std::string_view path) override;
  bool DriveExists(char letter) override;

  DosError OpenDirectory(std::string_view path, DirHandle& dir) override;
  DosError CloseDirectory(DirHandle dir) override;
  DosError VisitNamesIn(DirHandle dir, std::string_view pattern, const NameVisitor& visit) override;
  // Use spelled only on kOk; it is overwritten before the search.
  DosError MatchNameIn(DirHandle dir, std::string_view name, std::string& spelled) override;
  DosError OpenIn(DirHandle dir, std::string_view name, std::uint8_t openMode, FileHandle& handle,
                  std::int64_t& size) override;
  DosError CreateNewIn(DirHandle dir, std::string_view name, FileHandle& handle) override;
  DosError RenameIn(DirHandle dir, std::string_view from, std::string_view to) override;
  DosError EraseIn(DirHandle dir, std::string_view name) override;
  DosError LookUpNameIn(DirHandle dir, std::string_view name) override;
  // On kInvalidFunction the caller needs a named file instead. Closed without LinkNameIn, the file
  // is gone.
  DosError CreateUnnamedIn(DirHandle dir, FileHandle& handle) override;
  DosError LinkNameIn(DirHandle dir, FileHandle handle, std::string_view name) override;

  DosError CreateTempFile(std::string_view dir, std::string& name, FileHandle& handle) override;
  // The temporary file is made in the directory of target, with links followed, so renaming it
  // over target stays in one directory.
  DosError CreateReplacementFile(std::string_view path, std::string& tempName, std::string& target,
                                 FileHandle& handle) override;
  DosError SyncFile(FileHandle handle) override;
  DosError MakePrivateDir(std::string_view path) override;
  DosError SyncDirectory(std::string_view path) override;

  ProcessId CurrentProcess() override;
  bool ProcessRuns(ProcessId process) override;

  LocalDateTime Now() override;
  void SleepMs(std::uint32_t milliseconds) override;
  RetrySettings Retries() override { return {}; }

  DosError ExamineHostEntry(std::string_view hostPath, bool followLink,
                            HostEntryInfo& info) override;
  DosError ListHostNames(std::string_view hostDir, std::vector<std::string>& names) override;
  DosError CanonicalHostPath(std::string_view hostPath, std::string& canonical) override;
  DosError HostCurrentDirectory(std::string& dir) override;
  std::optional<std::string> HostVariable(std::string_view name) override;
};

}  // namespace platform
