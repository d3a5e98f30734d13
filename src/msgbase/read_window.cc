/*
 * Serves small reads from one buffer, which a miss refills starting at the position asked for.
 */
#include "msgbase/read_window.h"

#include <algorithm>
#include <cstring>

namespace msgbase {

platform::DosError ReadWindow::Load(core::SharedFile& file, std::int64_t start) {
  if (!bytes_) bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(kSize);
  // Emptied before the read, so a failure cannot leave old bytes passing for those at the new
  // start.
  filled_ = 0;
  start_ = start;
  std::size_t read = 0;
  if (const platform::DosError code = file.ReadAt(start, bytes_.get(), kSize, read)) return code;
  filled_ = read;
  return 0;
}

platform::DosError ReadWindow::ReadAt(core::SharedFile& file, std::int64_t position, void* buffer,
                                      std::size_t count, std::size_t& got) {
  got = 0;
  if (count > kSize) return file.ReadAt(position, buffer, count, got);
  if (Empty() || !Holds(position, static_cast<std::int64_t>(count))) {
    if (const platform::DosError code = Load(file, position)) return code;
  }
  const auto from = static_cast<std::size_t>(position - start_);
  // After a load `from` is 0, so 30 bytes filled for a count of 100 give 30; the inner min keeps
  // the unsigned subtraction from wrapping.
  got = std::min(count, filled_ - std::min(from, filled_));
  if (got > 0) std::memcpy(buffer, bytes_.get() + from, got);
  return 0;
}

}  // namespace msgbase
