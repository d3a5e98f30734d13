#include "msgbase/existing_file.h"

#include <algorithm>
#include <limits>

namespace msgbase {

ExistingFile::~ExistingFile() { Close(); }

bool ExistingFile::Open(std::string_view name) {
  Close();
  core::BindFile(file_, name);
  core::OpenMode = core::ModeReadWriteShared;
  // Opening, unlike creating, fails for a name that is not there.
  if (!core::OpenRetry(file_, 1)) return false;
  const std::int64_t size = core::FileSizeOf(file_);
  bool ok = size >= 0;
  if (ok) {
    bytes_.assign(static_cast<std::size_t>(
                      std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max())),
                  '\0');
    std::uint32_t got = 0;
    ok = core::ReadBlockRetry(file_, bytes_.data(), static_cast<std::uint32_t>(bytes_.size()), got);
    bytes_.resize(got);
  }
  if (!ok) {
    const std::uint16_t failure = core::LastFileError;
    Close();
    core::LastFileError = failure;
  }
  return ok;
}

void ExistingFile::Close() {
  bytes_.clear();
  if (file_.IsOpen()) core::CloseFile(file_);
}

std::string ExistingFile::Read(std::int32_t position, std::int32_t count) const {
  if (position < 0 || position >= Size() || count <= 0) return {};
  return bytes_.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
}

void ExistingFile::Write(std::int32_t position, std::string_view bytes) {
  if (position < 0 || !core::SeekFile(file_, position) ||
      !core::WriteBlockRetry(file_, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
    return;
  }
  // Bytes skipped beyond the end become part of the file as zeros.
  const std::size_t end = static_cast<std::size_t>(position) + bytes.size();
  if (bytes_.size() < end) bytes_.resize(end, '\0');
  bytes_.replace(static_cast<std::size_t>(position), bytes.size(), bytes);
}

}  // namespace msgbase
