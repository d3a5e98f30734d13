/*
 * Keeps one block of the file in memory, refilled from the requested position whenever a request
 * is not wholly inside it.
 */
#include "msgbase/read_window.h"

#include <algorithm>
#include <cstring>

namespace msgbase {

platform::DosError ReadWindow::ReadAt(core::SharedFile& file, std::int64_t position, void* buffer,
                                      std::size_t count, std::size_t& got) {
  got = 0;
  if (count > kSize) return file.ReadAt(position, buffer, count, got);
  const bool inside =
      filled_ > 0 && position >= start_ &&
      position + static_cast<std::int64_t>(count) <= start_ + static_cast<std::int64_t>(filled_);
  if (!inside) {
    if (bytes_.empty()) bytes_.resize(kSize);
    // Emptied before the read, so that a failed one leaves nothing a later call would serve.
    filled_ = 0;
    std::size_t read = 0;
    if (const platform::DosError code = file.ReadAt(position, bytes_.data(), kSize, read)) {
      return code;
    }
    start_ = position;
    filled_ = read;
  }
  const auto from = static_cast<std::size_t>(position - start_);
  // Short at the file's end: 28 bytes asked with 10 filled give 10, without an error.
  got = std::min(count, filled_ - std::min(from, filled_));
  if (got > 0) std::memcpy(buffer, bytes_.data() + from, got);
  return 0;
}

}  // namespace msgbase
