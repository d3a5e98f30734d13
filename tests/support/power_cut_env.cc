/*
 * Keeps a model of the disk in two maps beside the real file system. Both sync overrides forward
 * the call to the base class first and touch the maps only when it succeeded; CutPower later
 * rebuilds the real directories from them. Files are matched by device and inode, not by name, so
 * content synced under a temporary name still counts after a rename, once the directory is synced
 * as well.
 */
#include "power_cut_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::pair<std::uint64_t, std::uint64_t> IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The regular files of `dir` by name, with their identity.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> Files(const fs::path& dir) {
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored)) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      files[entry.path().filename().string()] = IdOf(st);
    }
  }
  return files;
}

}  // namespace

PowerCutEnv::PowerCutEnv(platform::Env& inner, std::vector<fs::path> dirs) : ForwardingEnv(inner) {
  for (const fs::path& dir : dirs) {
    // Keyed by the canonical path, because SyncDirectory looks directories up in that form.
    DurableDir& durable = disk_[fs::canonical(dir)];
    for (const auto& [name, id] : Files(dir)) durable[name] = {id, Bytes(dir / name)};
  }
}

platform::DosError PowerCutEnv::SyncFile(platform::FileHandle handle) {
  const platform::DosError result = ForwardingEnv::SyncFile(handle);
  struct stat st;
  if (result != 0 || ::fstat(handle, &st) != 0) return result;
  if (S_ISDIR(st.st_mode)) {
    // A directory's descriptor: its names go to the disk.
    for (auto& [dir, durable] : disk_) {
      struct stat dirSt;
      // A handle carries no path, so the directory is found by identity. SyncDirectoryAt replaces
      // only the value under an existing key, which keeps this loop valid.
      if (::stat(dir.c_str(), &dirSt) == 0 && IdOf(dirSt) == IdOf(st)) SyncDirectoryAt(dir);
    }
    return result;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  // pread leaves the handle's own file position where it was.
  const ssize_t got = ::pread(handle, bytes.data(), bytes.size(), 0);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  synced_[IdOf(st)] = bytes;
  for (auto& [dir, durable] : disk_) {
    for (auto& [name, file] : durable) {
      if (file.id == IdOf(st)) file.bytes = bytes;
    }
  }
  return result;
}

platform::DosError PowerCutEnv::SyncDirectory(std::string_view path) {
  const platform::DosError result = ForwardingEnv::SyncDirectory(path);
  std::string host;
  if (result == 0 && ResolvePath(path.empty() ? "." : path, host) == 0) {
    std::error_code ignored;
    const fs::path dir = fs::canonical(host, ignored);
    if (disk_.count(dir) > 0) SyncDirectoryAt(dir);
  }
  return result;
}

// The names as they stand; each file with the bytes the disk has of it: last
// synced, or (a file never synced) none.
void PowerCutEnv::SyncDirectoryAt(const fs::path& dir) {
  DurableDir& durable = disk_[dir];
  DurableDir now;
  for (const auto& [name, id] : Files(dir)) {
    std::string bytes;
    // Synced bytes win. Otherwise a file the disk already had under this name keeps its old bytes,
    // but only with the same identity: a new file put in its place does not inherit them.
    if (const auto synced = synced_.find(id); synced != synced_.end()) {
      bytes = synced->second;
    } else if (const auto known = durable.find(name);
               known != durable.end() && known->second.id == id) {
      bytes = known->second.bytes;
    }
    now[name] = {id, bytes};
  }
  durable = std::move(now);
}

void PowerCutEnv::CutPower() {
  for (const auto& [dir, durable] : disk_) {
    // Clearing first drops names the disk never got, such as a file created and synced whose
    // directory was not.
    for (const auto& [name, id] : Files(dir)) fs::remove(dir / name);
    for (const auto& [name, file] : durable) {
      std::ofstream(dir / name, std::ios::binary) << file.bytes;
    }
  }
}

}  // namespace testsupport
