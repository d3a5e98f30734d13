// A window over a file shared with other programs: reads that fall inside
// the bytes taken last are served from memory, so that reading messages that
// lie side by side costs one read of the host for many of them. The host is
// asked again only for bytes beyond what the window holds, so a file that
// another program has grown meanwhile is read as it is now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/file_layer.h"

namespace msgbase {

class ReadWindow {
 public:
  static constexpr std::size_t kSize = 64 * 1024;

  // Up to `count` bytes at `position`, as SharedFile::ReadAt gives them
  // (`got` short at the end of the file). A read longer than the window
  // goes to the file directly.
  platform::DosError ReadAt(core::SharedFile& file, std::int64_t position, void* buffer,
                            std::size_t count, std::size_t& got);
  // Drops what the window holds: after a write, or when the caller takes
  // over what other programs may have changed.
  void Forget() { filled_ = 0; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t start_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace msgbase
