/*
 * Owns one host file handle and turns the host's error codes into exceptions. The factories obtain
 * the handle first and build the object only once that succeeded, so a failed open yields no
 * object. The other operations refuse a closed handle before they reach the host, then pass its
 * code to Check, which throws with the stored name. Reading goes on from wherever the previous
 * operation left the file position, so the order of calls matters.
 */
#include "core/checked_file.h"

#include <utility>

#include "core/file_layer.h"
#include "platform/runtime_error.h"

namespace core {

namespace {

using platform::CurrentEnv;
using platform::DosError;
namespace dos = platform::dos;

void Check(DosError code, std::string_view operation, std::string_view name) {
  if (code != dos::kOk) throw platform::RuntimeFailure(code, operation, name);
}

// A file already closed is 103, as the DOS runtime reported it.
void RequireOpen(platform::FileHandle handle, std::string_view operation, std::string_view name) {
  if (handle == platform::kNoHandle)
    throw platform::RuntimeFailure(dos::kFileNotOpen, operation, name);
}

platform::FileHandle OpenChecked(std::string_view name, std::uint8_t mode) {
  platform::FileHandle handle = platform::kNoHandle;
  Check(CurrentEnv().Open(name, mode, handle), "opening", name);
  return handle;
}

}  // namespace

CheckedFile CheckedFile::OpenForReading(std::string_view name) {
  return CheckedFile(std::string(name), OpenChecked(name, platform::open_mode::kRead));
}

CheckedFile CheckedFile::OpenForUpdate(std::string_view name) {
  return CheckedFile(std::string(name), OpenChecked(name, platform::open_mode::kReadWrite));
}

CheckedFile CheckedFile::Create(std::string_view name) {
  platform::FileHandle handle = platform::kNoHandle;
  Check(CurrentEnv().Create(name, handle), "creating", name);
  return CheckedFile(std::string(name), handle);
}

CheckedFile CheckedFile::OpenForAppend(std::string_view name) {
  platform::FileHandle handle = platform::kNoHandle;
  Check(CurrentEnv().OpenAppend(name, handle), "opening", name);
  return CheckedFile(std::string(name), handle);
}

CheckedFile::CheckedFile(std::string name, platform::FileHandle handle)
    : name_(std::move(name)), handle_(handle) {}

// The source is left with kNoHandle, so its destructor closes nothing and the handle keeps a
// single owner.
CheckedFile::CheckedFile(CheckedFile&& other) noexcept
    : name_(std::move(other.name_)), handle_(std::exchange(other.handle_, platform::kNoHandle)) {}

CheckedFile& CheckedFile::operator=(CheckedFile&& other) noexcept {
  if (this != &other) {
    // The handle held so far is closed before it is overwritten, or it would leak. Its close code
    // is dropped, since a throw out of a noexcept function ends the process.
    if (handle_ != platform::kNoHandle) CurrentEnv().Close(handle_);
    name_ = std::move(other.name_);
    handle_ = std::exchange(other.handle_, platform::kNoHandle);
  }
  return *this;
}

CheckedFile::~CheckedFile() {
  // Throwing here while a RuntimeFailure is already unwinding the stack would terminate the
  // process, so a caller that must know about a failed close calls Close itself first.
  if (handle_ != platform::kNoHandle) CurrentEnv().Close(handle_);
}

void CheckedFile::ReadExact(void* buffer, std::size_t count) {
  // A file shorter than its record is a disk read error.
  if (ReadSome(buffer, count) < count)
    throw platform::RuntimeFailure(dos::kDiskRead, "reading", name_);
}

std::size_t CheckedFile::ReadSome(void* buffer, std::size_t count) {
  RequireOpen(handle_, "reading", name_);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t total = 0;
  // The host may hand over less than asked before the end of the file.
  while (total < count) {
    std::size_t got = 0;
    // Each pass goes on behind the bytes already stored: with 10 asked and 4 received, the next
    // call fills from out + 4 and asks for 6.
    Check(CurrentEnv().Read(handle_, out + total, count - total, got), "reading", name_);
    // Zero bytes without an error mean the end of the file; without this exit the loop would never
    // finish.
    if (got == 0) break;
    total += got;
  }
  return total;
}

std::string CheckedFile::ReadAll() {
  std::string content;
  // A rest of 5000 bytes arrives as 4096, then 904; the next call returns 0 and ends the loop.
  char chunk[4096];
  while (const std::size_t got = ReadSome(chunk, sizeof chunk)) content.append(chunk, got);
  return content;
}

void CheckedFile::Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

void CheckedFile::Write(const void* buffer, std::size_t count) {
  RequireOpen(handle_, "writing", name_);
  std::size_t written = 0;
  Check(CurrentEnv().Write(handle_, buffer, count, written), "writing", name_);
  // A disk that takes fewer bytes than given is full.
  if (written < count) throw platform::RuntimeFailure(dos::kDiskWrite, "writing", name_);
}

void CheckedFile::Seek(std::int64_t position) {
  RequireOpen(handle_, "seeking", name_);
  Check(CurrentEnv().Seek(handle_, position), "seeking", name_);
}

void CheckedFile::Truncate() {
  RequireOpen(handle_, "writing", name_);
  Check(CurrentEnv().Truncate(handle_), "writing", name_);
}

std::int64_t CheckedFile::Size() {
  RequireOpen(handle_, "reading", name_);
  std::int64_t size = 0;
  Check(CurrentEnv().FileSize(handle_, size), "reading", name_);
  return size;
}

void CheckedFile::Lock(std::int64_t offset, std::int64_t length) {
  RequireOpen(handle_, "locking", name_);
  Check(LockRegionRetrying(handle_, offset, length), "locking", name_);
}

void CheckedFile::Close() {
  RequireOpen(handle_, "closing", name_);
  // The handle is given up before the code is checked, so if Check throws, the destructor does not
  // close it a second time.
  const DosError code = CurrentEnv().Close(std::exchange(handle_, platform::kNoHandle));
  Check(code, "closing", name_);
}

}  // namespace core
