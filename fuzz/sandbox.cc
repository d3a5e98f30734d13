/*
 * Makes one private temporary directory per process, maps it as drive C: and hands out an Env that
 * checks paths against it. A harness gets the sandbox, clears it, writes the files of its input
 * and runs the code under test with the confined Env; snapshots taken before and after show what
 * changed. The overrides that take a path call Confine first and pass the call on only when it
 * returns 0. Trouble with the setup itself, such as a file that cannot be written, ends in Finding
 * just as a failed check does.
 */
#include "fuzz/sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

// Runs as an exit handler, when Get() hands back the object already made. abort() runs no exit
// handlers, so the tree stays on disk after a finding.
void RemoveTree() { fs::remove_all(Sandbox::Get().Root()); }

fs::path MakePrivateDir() {
  std::string pattern = (fs::temp_directory_path() / "brevlin-fuzz.XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so `pattern` holds the real directory name from here
  // on.
  if (!mkdtemp(pattern.data())) Finding("cannot make the fuzzing directory " + pattern);
  return pattern;
}

// Only C: is mapped, so a drive letter in fuzzed input never reaches the host.
void MapOnlyDriveC(const fs::path& root) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // A mapping inherited from the caller's environment would otherwise stay in force for the
    // whole run.
    unsetenv((std::string("BREVLIN_DRIVE_") + letter).c_str());
  }
  setenv("BREVLIN_DRIVE_C", root.c_str(), 1);
}

// State the programs keep beyond the working directory (the MSGID serial)
// goes into the tree too, never into the user's home.
void KeepStateInTree(const fs::path& root) {
  // An inherited value could name a directory outside the tree.
  unsetenv("BREVLIN_STATE_DIR");
  // Being below the root, this directory goes with the rest in Clear(), so no serial carries over
  // to the next input.
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
}

}  // namespace

Sandbox& Sandbox::Get() {
  static Sandbox* sandbox = [] {
    // Never deleted, so that Root() is still valid when RemoveTree runs at exit.
    auto* made = new Sandbox();
    std::atexit(RemoveTree);
    return made;
  }();
  return *sandbox;
}

// env_ copies the root's path, so root_ must stay declared before it in the class: members are
// initialised in that order.
Sandbox::Sandbox() : root_(MakePrivateDir()), env_(platform::HostEnv(), root_.string()) {
  MapOnlyDriveC(root_);
  KeepStateInTree(root_);
}

void Sandbox::Clear() const {
  // Only the entries go, not the root itself: the drive mapping and the prefix Confine compares
  // with go on naming it.
  for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
}

void Sandbox::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Finding("cannot write " + path.string());
}

std::map<std::string, std::string> Sandbox::Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // With the error code given, a `dir` that cannot be opened yields an empty map instead of an
  // exception.
  for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
    // Directories are left out, so two snapshots compare equal even if an empty directory was made
    // in between.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), dir).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

platform::DosError Sandbox::ConfinedEnv::Confine(std::string_view path) {
  std::string host;
  if (const platform::DosError error = inner_.ResolvePath(path, host)) return error;
  // Works on the text alone and folds "..": with the root /tmp/r, /tmp/r/../x becomes /tmp/x and
  // is refused below.
  const std::string normal = fs::path(host).lexically_normal().string();
  // A shared prefix is not enough. With the root /tmp/r, /tmp/r2/f matches the first six
  // characters but has '2' where a '/' must follow, so it is refused; /tmp/r itself passes.
  if (normal.compare(0, root_.size(), root_) != 0 ||
      (normal.size() > root_.size() && normal[root_.size()] != '/')) {
    return platform::dos::kAccessDenied;
  }
  return platform::dos::kOk;
}

platform::DosError Sandbox::ConfinedEnv::FindFirst(std::string_view pattern,
                                                   std::uint8_t attributeMask,
                                                   platform::DirSearch& search,
                                                   platform::DirEntry& found) {
  if (const platform::DosError error = Confine(pattern)) return error;
  return ForwardingEnv::FindFirst(pattern, attributeMask, search, found);
}

platform::DosError Sandbox::ConfinedEnv::ListNames(std::string_view dir, std::string_view pattern,
                                                   std::vector<std::string>& names) {
  // An empty `dir` is checked as the current directory, but is passed on as it came.
  if (const platform::DosError error = Confine(dir.empty() ? "." : dir)) return error;
  return ForwardingEnv::ListNames(dir, pattern, names);
}

platform::DosError Sandbox::ConfinedEnv::Open(std::string_view path, std::uint8_t openMode,
                                              platform::FileHandle& handle) {
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::Open(path, openMode, handle);
}

platform::DosError Sandbox::ConfinedEnv::Create(std::string_view path,
                                                platform::FileHandle& handle) {
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::Create(path, handle);
}

platform::DosError Sandbox::ConfinedEnv::CreateNew(std::string_view path,
                                                   platform::FileHandle& handle) {
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::CreateNew(path, handle);
}

platform::DosError Sandbox::ConfinedEnv::Rename(std::string_view from, std::string_view to) {
  // Both names are checked before anything moves, so a rename into or out of the tree is refused
  // with the source still in place.
  if (const platform::DosError error = Confine(from)) return error;
  if (const platform::DosError error = Confine(to)) return error;
  return ForwardingEnv::Rename(from, to);
}

platform::DosError Sandbox::ConfinedEnv::Erase(std::string_view path) {
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::Erase(path);
}

platform::DosError Sandbox::ConfinedEnv::MakeDir(std::string_view path) {
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::MakeDir(path);
}

platform::DosError Sandbox::ConfinedEnv::CreateReplacementFile(std::string_view path,
                                                               std::string& tempName,
                                                               std::string& target,
                                                               platform::FileHandle& handle) {
  // On a refusal `tempName`, `target` and `handle` keep the values they had.
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::CreateReplacementFile(path, tempName, target, handle);
}

platform::DosError Sandbox::ConfinedEnv::MakePrivateDir(std::string_view path) {
  if (const platform::DosError error = Confine(path)) return error;
  return ForwardingEnv::MakePrivateDir(path);
}

platform::DosError Sandbox::ConfinedEnv::CreateTempFile(std::string_view dir, std::string& name,
                                                        platform::FileHandle& handle) {
  if (const platform::DosError error = Confine(dir.empty() ? "." : dir)) return error;
  return ForwardingEnv::CreateTempFile(dir, name, handle);
}

// A fixed time makes an input give the same dates on each run. The weekday is not derived from the
// date: 1 stands for Monday here and must be changed along with it.
platform::LocalDateTime Sandbox::ConfinedEnv::Now() {
  platform::LocalDateTime now;
  now.year = 2026;
  now.month = 12;
  now.day = 21;
  now.weekday = 1;
  now.hour = 10;
  now.minute = 30;
  return now;
}

void Finding(const std::string& what) {
  // Goes to standard error because a harness may have sent standard output to /dev/null.
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzing
