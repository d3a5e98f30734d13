// The one door to the host: every file, directory, lock, clock, sleep and
// environment request of the system goes through `Env`. Paths given to it are
// DOS paths as the configuration and the mailer spell them (C:\IM\FD.SYS,
// relative names, \ROOTED names) or host paths starting with '/'; they are
// resolved by `ResolvePath` alone.
//
// The programs use `HostEnv()`. Tests put a fake clock, a fake sleeper or a
// fault-injecting wrapper in its place for the scope of one test (`ScopedEnv`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace platform {

// DOS directory attribute bits.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
inline constexpr std::uint8_t kAll = 0x3F;
}  // namespace attr

// DOS open-mode byte: bits 0-2 access (0 read, 1 write, 2 read/write),
// bits 4-6 sharing. Linux has no share modes; only the access bits count.
namespace open_mode {
inline constexpr std::uint8_t kRead = 0x00;
inline constexpr std::uint8_t kWrite = 0x01;
inline constexpr std::uint8_t kReadWrite = 0x02;
inline constexpr std::uint8_t kReadShared = 0x40;
inline constexpr std::uint8_t kReadWriteShared = 0x42;
}  // namespace open_mode

// One entry found by a directory search. `name` is the name as stored on the
// host, with bytes above 127 turned back into code page 437.
struct DirEntry {
  std::string name;
  std::uint8_t attributes = 0;
  std::int64_t size = 0;
  std::uint32_t packedTime = 0;  // DOS packed date (high word) and time
};

// State of a find-first / find-next search.
struct DirSearch {
  std::vector<DirEntry> matches;
  std::size_t next = 0;
};

// Local date and time as the DOS clock reports it.
struct LocalDateTime {
  std::uint16_t year = 1980;
  std::uint16_t month = 1;
  std::uint16_t day = 1;
  std::uint16_t weekday = 2;  // 0 = Sunday
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
  // The zone's offset from UTC at that moment, in minutes east of Greenwich
  // (New York in winter: -300).
  std::int16_t utcOffsetMinutes = 0;
};

// How long the file layer keeps trying when another program holds a file or
// a lock: `attempts` tries of an open, read, write or lock, `lockDelayMs`
// between two lock attempts (at most 15 s in all). The host gives these
// values; a test's Env shortens them.
struct RetrySettings {
  std::uint16_t attempts = 150;
  std::uint16_t lockDelayMs = 100;
};

using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

// A directory held open (see Env::OpenDirectory).
using DirHandle = int;
inline constexpr DirHandle kNoDirectory = -1;

// A process of the host, as its id.
using ProcessId = std::int64_t;

// What the host's file system tells of one of its entries.
struct HostEntryInfo {
  enum class Kind { kFile, kDirectory, kLink, kOther };
  Kind kind = Kind::kOther;
  // Together they tell whether two host paths lead to the same entry.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // Paths. `hostPath` receives the host path the DOS path names. Existing
  // components are matched case-insensitively; a missing last component is
  // given in lower case (the name a new file or directory gets). Errors: 15
  // unmapped drive, 3 missing parent directory.
  virtual DosError ResolvePath(std::string_view path, std::string& hostPath) = 0;

  // Directory search: the pattern's last component may hold * and ?.
  // 18 (no more files) when nothing (more) matches; 3 for a missing directory.
  virtual DosError FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                             DirSearch& search, DirEntry& found) = 0;
  virtual DosError FindNext(DirSearch& search, DirEntry& found) = 0;
  // The names of the files in the directory `dir` (a DOS path, empty = the
  // current directory) that match `pattern` (* and ?, ignoring case), in no
  // particular order, as a search for normal and read-only files finds them:
  // no directories, no hidden names. Entries are not examined beyond what
  // the listing itself tells, so listing a directory of thousands of
  // messages costs one pass over its names. 3 for a missing directory.
  virtual DosError ListNames(std::string_view dir, std::string_view pattern,
                             std::vector<std::string>& names) = 0;

  // Files. `Create` makes or truncates a file for reading and writing;
  // `CreateNew` fails with 80 when the name exists.
  virtual DosError Open(std::string_view path, std::uint8_t openMode, FileHandle& handle) = 0;
  virtual DosError Create(std::string_view path, FileHandle& handle) = 0;
  virtual DosError CreateNew(std::string_view path, FileHandle& handle) = 0;
  // Opens for reading and appending, creating a missing file: every write
  // goes to the end of the file, wherever the position was, so lines that
  // several programs add never overwrite each other.
  virtual DosError OpenAppend(std::string_view path, FileHandle& handle) = 0;
  virtual DosError Close(FileHandle handle) = 0;
  virtual DosError Seek(FileHandle handle, std::int64_t position) = 0;
  virtual DosError Tell(FileHandle handle, std::int64_t& position) = 0;
  virtual DosError Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) = 0;
  // Read at `position`: Seek, then Read, unless the host does both in one
  // call. Where the handle's position stands afterwards is not known.
  virtual DosError ReadAt(FileHandle handle, std::int64_t position, void* buffer, std::size_t count,
                          std::size_t& got);
  virtual DosError Write(FileHandle handle, const void* buffer, std::size_t count,
                         std::size_t& written) = 0;
  // Cuts the file at the current position.
  virtual DosError Truncate(FileHandle handle) = 0;
  virtual DosError FileSize(FileHandle handle, std::int64_t& size) = 0;

  // Exclusive byte-range locks (open-file-description locks): a conflict with
  // another process or another open file is 33.
  virtual DosError LockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) = 0;
  virtual DosError UnlockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) = 0;

  // What was written to the file is on the disk when this returns, so that
  // a power cut cannot take it back.
  virtual DosError SyncFile(FileHandle handle) = 0;
  // The names made, renamed or removed in the directory `path` are on the
  // disk when this returns.
  virtual DosError SyncDirectory(std::string_view path) = 0;

  // Never replaces an existing file: an existing target is 5.
  virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  // Puts `from` in the place of `to` in one step, replacing an existing `to`:
  // for a file of the program's own that others read while it is renewed
  // (a reader sees the old file or the new one, never part of one).
  virtual DosError RenameReplacing(std::string_view from, std::string_view to) = 0;
  virtual DosError Erase(std::string_view path) = 0;
  virtual DosError MakeDir(std::string_view path) = 0;
  // The directory of the program's private state: made when missing, for
  // its owner alone (0700); one that is there must be a directory, and a
  // link there is taken only as a link is followed when a file is opened
  // (the user running, root or the directory's owner made it), else 5.
  virtual DosError MakePrivateDir(std::string_view path) = 0;
  // Removes an empty directory.
  virtual DosError RemoveDir(std::string_view path) = 0;
  // Whether a drive letter is available (mapped to an existing directory).
  virtual bool DriveExists(char letter) = 0;

  // A directory held open, so that the names in it are reached without its
  // path being resolved again: a message area saving or reading thousands of
  // files asks for each by its name alone. The directory stays the one that
  // was opened even if its path is renamed meanwhile. 3 when the path names
  // no directory.
  virtual DosError OpenDirectory(std::string_view path, DirHandle& dir) = 0;
  virtual DosError CloseDirectory(DirHandle dir) = 0;
  // The operations below take one name of a held directory as the host spells
  // it (in code page 437, no separators), as VisitNamesIn or MatchNameIn gave
  // it or, for a new name, as it is to be made; they look for no other
  // spelling. "No such name" is 2.
  //
  // As ListNames, in a held directory, each name handed to `visit` as it is
  // listed (valid during the call), so that a directory of thousands of
  // messages is read without a copy of every name. After a failure part-way
  // through, the names already handed over are not the whole listing.
  using NameVisitor = std::function<void(std::string_view name)>;
  virtual DosError VisitNamesIn(DirHandle dir, std::string_view pattern,
                                const NameVisitor& visit) = 0;
  // The spelling of the entry DOS would take for `name` (ignoring case, the
  // exact spelling first); 2 when there is none.
  virtual DosError MatchNameIn(DirHandle dir, std::string_view name, std::string& spelled) = 0;
  // Opens the existing file `name`; as Open for the mode. `size` is what
  // the file held when it was opened, told by the same look that refuses a
  // directory, so that a reader of a whole file need not ask again.
  virtual DosError OpenIn(DirHandle dir, std::string_view name, std::uint8_t openMode,
                          FileHandle& handle, std::int64_t& size) = 0;
  // Makes the file `name` for reading and writing; 80 when the name exists.
  virtual DosError CreateNewIn(DirHandle dir, std::string_view name, FileHandle& handle) = 0;
  // Never replaces an existing file: an existing target is 5.
  virtual DosError RenameIn(DirHandle dir, std::string_view from, std::string_view to) = 0;
  virtual DosError EraseIn(DirHandle dir, std::string_view name) = 0;
  // Whether the entry `name` is there spelled exactly so: 0 when it is, 2
  // when not. One lookup, for a caller that knows which spelling it fears.
  virtual DosError LookUpNameIn(DirHandle dir, std::string_view name) = 0;
  // Makes a file with no name in the held directory, for reading and
  // writing: no other program sees it until LinkNameIn gives it its name,
  // and a process killed before then leaves nothing at all. 1 where the
  // file system has no such files (network and some user-space file
  // systems); the caller then composes in a named file.
  virtual DosError CreateUnnamedIn(DirHandle dir, FileHandle& handle) = 0;
  // Gives the unnamed file `handle`, made in `dir`, the name `name` there.
  // Never replaces an existing file: an existing name is 5.
  virtual DosError LinkNameIn(DirHandle dir, FileHandle handle, std::string_view name) = 0;

  // Reserves a unique name in `dir` (a DOS path, empty = current directory)
  // by creating the empty file exclusively; `name` receives dir + the name,
  // `handle` the file, open for reading and writing, so that what is written
  // into it never goes through its name again (another program could have
  // put something else there meanwhile).
  virtual DosError CreateTempFile(std::string_view dir, std::string& name, FileHandle& handle) = 0;
  // The temporary file (as CreateTempFile makes it) for a file `path` that
  // is to be replaced by renaming it over: beside the file itself, a link
  // that may be followed (see OpenIn's rule for links) followed, so that a
  // linked file stays a link; with the mode and owner of the file there,
  // so that a replaced file keeps them. `target` receives the host path to
  // rename over (the file need not exist yet); 5 for a link another user
  // made.
  virtual DosError CreateReplacementFile(std::string_view path, std::string& tempName,
                                         std::string& target, FileHandle& handle) = 0;

  // The variable's value as a code page 437 text (the host's UTF-8 turned
  // back, as in file names); nothing when it is not set.
  std::optional<std::string> GetVariable(std::string_view name);
  // This process, and whether a process is still running (one that runs
  // under another user counts as running).
  virtual ProcessId CurrentProcess() = 0;
  virtual bool ProcessRuns(ProcessId process) = 0;
  virtual LocalDateTime Now() = 0;
  virtual void SleepMs(std::uint32_t milliseconds) = 0;
  virtual RetrySettings Retries() = 0;

  // The host's own answers under path resolution, in host paths and host
  // spelling. Resolution asks them of the Env in force (`CurrentEnv`), so a
  // stand-in put in force sees every lookup, also those made inside another
  // operation such as Open. "No such entry" is 2, or 3 when a name on the way
  // is no directory; any other code is a failure of the host (100 for an
  // I/O error), which resolution reports as it is.
  //
  // The entry itself (`followLink` false, so a dangling link still exists),
  // or what a link leads to.
  virtual DosError ExamineHostEntry(std::string_view hostPath, bool followLink,
                                    HostEntryInfo& info) = 0;
  // The names in a host directory, without "." and "..", in no order.
  virtual DosError ListHostNames(std::string_view hostDir, std::vector<std::string>& names) = 0;
  // The host path with every link, "." and ".." taken out.
  virtual DosError CanonicalHostPath(std::string_view hostPath, std::string& canonical) = 0;
  // The process's current directory, canonical; 3 when it no longer exists.
  virtual DosError HostCurrentDirectory(std::string& dir) = 0;
  // The variable's value in the host's bytes; nothing when it is not set.
  virtual std::optional<std::string> HostVariable(std::string_view name) = 0;
};

// The host implementation the programs use.
Env& HostEnv();

// The environment in force: the host, or what a test put in its place.
Env& CurrentEnv();

// Puts `env` in force until destroyed (tests only).
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

}  // namespace platform
