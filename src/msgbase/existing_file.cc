/*
 * Serves reads of a file from a copy loaded in one go at opening, so View does no disk access.
 * Write goes to disk first and then mirrors the bytes into the copy, which keeps the two in step.
 */
#include "msgbase/existing_file.h"

#include <algorithm>
#include <limits>

namespace msgbase {

ExistingFile::~ExistingFile() { Close(); }

platform::DosError ExistingFile::Open(platform::DirHandle dir, std::string_view name,
                                      std::uint8_t mode) {
  Close();
  // Opening, unlike creating, fails for a name that is not there.
  std::int64_t size = 0;
  platform::DosError code = file_.OpenIn(dir, name, mode, size);
  if (code == platform::dos::kOk) {
    // The cap keeps Size() within its 32-bit signed result; a longer file is held only up to
    // 2147483647 bytes.
    bytes_.assign(static_cast<std::size_t>(
                      std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max())),
                  '\0');
    std::size_t got = 0;
    code = file_.ReadAt(0, bytes_.data(), bytes_.size(), got);
    bytes_.resize(got);
  }
  if (code != platform::dos::kOk) Close();
  return code;
}

void ExistingFile::Close() {
  bytes_.clear();
  if (file_.IsOpen()) file_.Close();
}

std::string_view ExistingFile::View(std::int32_t position, std::int32_t count) const {
  // A start past the end must stop here, since substr would throw; a long count is merely cut: of
  // 10 bytes, View(8, 5) gives the last 2.
  if (position < 0 || position >= Size() || count <= 0) return {};
  return std::string_view(bytes_).substr(static_cast<std::size_t>(position),
                                         static_cast<std::size_t>(count));
}

void ExistingFile::Write(std::int32_t position, std::string_view bytes) {
  if (position < 0 || file_.WriteAt(position, bytes.data(), bytes.size()) != platform::dos::kOk) {
    return;
  }
  // Bytes skipped beyond the end become part of the file as zeros.
  const std::size_t end = static_cast<std::size_t>(position) + bytes.size();
  // Growing comes first because replace throws when its start lies past the end.
  if (bytes_.size() < end) bytes_.resize(end, '\0');
  bytes_.replace(static_cast<std::size_t>(position), bytes.size(), bytes);
}

}  // namespace msgbase
