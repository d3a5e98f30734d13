#include "core/replaced_file.h"

#include <string>

#include "core/file_layer.h"
#include "platform/env.h"
#include "platform/runtime_error.h"

namespace core {

namespace {

namespace dos = platform::dos;

// The directory part of a DOS or host path, with its separator: the
// temporary file must be on the same file system for the one-step rename.
std::string_view DirectoryOf(std::string_view name) {
  const std::size_t end = name.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// Writes the whole of `bytes` into the file just made and puts it on the
// disk, then closes it: a power cut after the rename finds the new content,
// never an empty file.
platform::DosError WriteWhole(platform::FileHandle handle, std::string_view bytes) {
  platform::Env& env = platform::CurrentEnv();
  std::size_t written = 0;
  platform::DosError code = env.Write(handle, bytes.data(), bytes.size(), written);
  if (code == dos::kOk && written < bytes.size()) code = dos::kDiskWrite;
  if (code == dos::kOk) code = env.SyncFile(handle);
  const platform::DosError closed = env.Close(handle);
  return code != dos::kOk ? code : closed;
}

// The content goes through the handle the temporary file was made with,
// never through its name again: another user of a shared directory cannot
// swap a link in and have the bytes written elsewhere. A file the sysop
// linked stays a link (its target is replaced), and keeps its mode and
// owner.
std::optional<FileFailure> WriteBeside(std::string_view name, std::string_view bytes,
                                       bool replace) {
  platform::Env& env = platform::CurrentEnv();
  std::string tempName, target;
  platform::FileHandle handle = platform::kNoHandle;
  if (const platform::DosError code = env.CreateReplacementFile(name, tempName, target, handle)) {
    return FileFailure{code, "creating", std::string(name)};
  }
  platform::DosError code = WriteWhole(handle, bytes);
  const char* operation = "writing";
  if (code == dos::kOk) {
    code = replace ? env.RenameReplacing(tempName, target) : env.Rename(tempName, target);
    operation = "creating";
  }
  if (code == dos::kOk) {
    code = env.SyncDirectory(DirectoryOf(target));
    if (code != dos::kOk) return FileFailure{code, "writing", std::string(name)};
    return std::nullopt;
  }
  env.Erase(tempName);
  std::string shown(name);
  if (!replace && EntryExists(target)) shown += ", which already exists";
  return FileFailure{code, operation, shown};
}

void ExitOnFailure(const std::optional<FileFailure>& failure) {
  if (failure) throw AsRuntimeFailure(*failure);
}

}  // namespace

std::optional<FileFailure> WriteReplacingFile(std::string_view name, std::string_view bytes) {
  return WriteBeside(name, bytes, true);
}

void ReplaceFileContent(std::string_view name, std::string_view bytes) {
  ExitOnFailure(WriteBeside(name, bytes, true));
}

void CreateFileContent(std::string_view name, std::string_view bytes) {
  ExitOnFailure(WriteBeside(name, bytes, false));
}

}  // namespace core
