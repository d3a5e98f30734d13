#include "fault_env.h"

namespace testsupport {

using platform::DirEntry;
using platform::DirSearch;
using platform::DosError;
using platform::FileHandle;

DosError ForwardingEnv::ResolvePath(std::string_view path, std::string& hostPath) {
  return inner_.ResolvePath(path, hostPath);
}
DosError ForwardingEnv::FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                  DirSearch& search, DirEntry& found) {
  return inner_.FindFirst(pattern, attributeMask, search, found);
}
DosError ForwardingEnv::FindNext(DirSearch& search, DirEntry& found) {
  return inner_.FindNext(search, found);
}
DosError ForwardingEnv::Open(std::string_view path, std::uint8_t openMode, FileHandle& handle) {
  return inner_.Open(path, openMode, handle);
}
DosError ForwardingEnv::Create(std::string_view path, FileHandle& handle) {
  return inner_.Create(path, handle);
}
DosError ForwardingEnv::CreateNew(std::string_view path, FileHandle& handle) {
  return inner_.CreateNew(path, handle);
}
DosError ForwardingEnv::Close(FileHandle handle) { return inner_.Close(handle); }
DosError ForwardingEnv::Seek(FileHandle handle, std::int64_t position) {
  return inner_.Seek(handle, position);
}
DosError ForwardingEnv::Tell(FileHandle handle, std::int64_t& position) {
  return inner_.Tell(handle, position);
}
DosError ForwardingEnv::Read(FileHandle handle, void* buffer, std::size_t count,
                             std::size_t& got) {
  return inner_.Read(handle, buffer, count, got);
}
DosError ForwardingEnv::Write(FileHandle handle, const void* buffer, std::size_t count,
                              std::size_t& written) {
  return inner_.Write(handle, buffer, count, written);
}
DosError ForwardingEnv::Truncate(FileHandle handle) { return inner_.Truncate(handle); }
DosError ForwardingEnv::FileSize(FileHandle handle, std::int64_t& size) {
  return inner_.FileSize(handle, size);
}
DosError ForwardingEnv::LockRegion(FileHandle handle, std::int64_t offset, std::int64_t length) {
  return inner_.LockRegion(handle, offset, length);
}
DosError ForwardingEnv::UnlockRegion(FileHandle handle, std::int64_t offset,
                                     std::int64_t length) {
  return inner_.UnlockRegion(handle, offset, length);
}
DosError ForwardingEnv::Rename(std::string_view from, std::string_view to) {
  return inner_.Rename(from, to);
}
DosError ForwardingEnv::Erase(std::string_view path) { return inner_.Erase(path); }
DosError ForwardingEnv::MakeDir(std::string_view path) { return inner_.MakeDir(path); }
bool ForwardingEnv::DriveExists(char letter) { return inner_.DriveExists(letter); }
DosError ForwardingEnv::CreateTempFile(std::string_view dir, std::string& name) {
  return inner_.CreateTempFile(dir, name);
}
std::optional<std::string> ForwardingEnv::GetVariable(std::string_view name) {
  return inner_.GetVariable(name);
}
platform::LocalDateTime ForwardingEnv::Now() { return inner_.Now(); }
void ForwardingEnv::SleepMs(std::uint32_t milliseconds) { inner_.SleepMs(milliseconds); }

void FaultInjectingEnv::FailNth(Op op, int n, DosError code) {
  faults_[Index(op)] = Fault{n, false, code};
}

void FaultInjectingEnv::FailFrom(Op op, int n, DosError code) {
  faults_[Index(op)] = Fault{n, true, code};
}

void FaultInjectingEnv::ClearFaults() { faults_.fill(std::nullopt); }

DosError FaultInjectingEnv::Injected(Op op) {
  const int call = ++calls_[Index(op)];
  const auto& fault = faults_[Index(op)];
  if (!fault || call < fault->n || (call > fault->n && !fault->andAfter)) return 0;
  ++injected_;
  return fault->code;
}

DosError FaultInjectingEnv::ResolvePath(std::string_view path, std::string& hostPath) {
  if (const DosError code = Injected(Op::ResolvePath)) return code;
  return inner_.ResolvePath(path, hostPath);
}
DosError FaultInjectingEnv::FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                      DirSearch& search, DirEntry& found) {
  if (const DosError code = Injected(Op::FindFirst)) return code;
  return inner_.FindFirst(pattern, attributeMask, search, found);
}
DosError FaultInjectingEnv::FindNext(DirSearch& search, DirEntry& found) {
  if (const DosError code = Injected(Op::FindNext)) return code;
  return inner_.FindNext(search, found);
}
DosError FaultInjectingEnv::Open(std::string_view path, std::uint8_t openMode,
                                 FileHandle& handle) {
  if (const DosError code = Injected(Op::Open)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.Open(path, openMode, handle);
}
DosError FaultInjectingEnv::Create(std::string_view path, FileHandle& handle) {
  if (const DosError code = Injected(Op::Create)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.Create(path, handle);
}
DosError FaultInjectingEnv::CreateNew(std::string_view path, FileHandle& handle) {
  if (const DosError code = Injected(Op::CreateNew)) {
    handle = platform::kNoHandle;
    return code;
  }
  return inner_.CreateNew(path, handle);
}
DosError FaultInjectingEnv::Close(FileHandle handle) {
  const DosError code = Injected(Op::Close);
  const DosError result = inner_.Close(handle);
  return code != 0 ? code : result;
}
DosError FaultInjectingEnv::Seek(FileHandle handle, std::int64_t position) {
  if (const DosError code = Injected(Op::Seek)) return code;
  return inner_.Seek(handle, position);
}
DosError FaultInjectingEnv::Tell(FileHandle handle, std::int64_t& position) {
  if (const DosError code = Injected(Op::Tell)) return code;
  return inner_.Tell(handle, position);
}
DosError FaultInjectingEnv::Read(FileHandle handle, void* buffer, std::size_t count,
                                 std::size_t& got) {
  if (const DosError code = Injected(Op::Read)) {
    got = 0;
    return code;
  }
  return inner_.Read(handle, buffer, count, got);
}
DosError FaultInjectingEnv::Write(FileHandle handle, const void* buffer, std::size_t count,
                                  std::size_t& written) {
  if (const DosError code = Injected(Op::Write)) {
    written = 0;
    return code;
  }
  return inner_.Write(handle, buffer, count, written);
}
DosError FaultInjectingEnv::Truncate(FileHandle handle) {
  if (const DosError code = Injected(Op::Truncate)) return code;
  return inner_.Truncate(handle);
}
DosError FaultInjectingEnv::FileSize(FileHandle handle, std::int64_t& size) {
  if (const DosError code = Injected(Op::FileSize)) return code;
  return inner_.FileSize(handle, size);
}
DosError FaultInjectingEnv::LockRegion(FileHandle handle, std::int64_t offset,
                                       std::int64_t length) {
  if (const DosError code = Injected(Op::Lock)) return code;
  return inner_.LockRegion(handle, offset, length);
}
DosError FaultInjectingEnv::UnlockRegion(FileHandle handle, std::int64_t offset,
                                         std::int64_t length) {
  if (const DosError code = Injected(Op::Unlock)) return code;
  return inner_.UnlockRegion(handle, offset, length);
}
DosError FaultInjectingEnv::Rename(std::string_view from, std::string_view to) {
  if (const DosError code = Injected(Op::Rename)) return code;
  return inner_.Rename(from, to);
}
DosError FaultInjectingEnv::Erase(std::string_view path) {
  if (const DosError code = Injected(Op::Erase)) return code;
  return inner_.Erase(path);
}
DosError FaultInjectingEnv::MakeDir(std::string_view path) {
  if (const DosError code = Injected(Op::MakeDir)) return code;
  return inner_.MakeDir(path);
}
DosError FaultInjectingEnv::CreateTempFile(std::string_view dir, std::string& name) {
  if (const DosError code = Injected(Op::CreateTemp)) return code;
  return inner_.CreateTempFile(dir, name);
}

}  // namespace testsupport
