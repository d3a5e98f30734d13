// A window over a file shared with other programs: reads that fall inside
// the bytes taken last are served from memory, so that reading messages that
// lie side by side costs one read of the host for many of them. The host is
// asked again only for bytes beyond what the window holds, so a file that
// another program has grown meanwhile is read as it is now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/file_layer.h"

namespace msgbase {

class ReadWindow {
 public:
  static constexpr std::size_t kSize = std::size_t{64} * 1024;

  // Fills the window with up to kSize bytes of `file` from `start` on (fewer
  // at the end of the file); on a failure it holds nothing.
  platform::DosError Load(core::SharedFile& file, std::int64_t start);
  // Up to `count` bytes at `position`, as SharedFile::ReadAt gives them
  // (`got` short at the end of the file), loading the window when it does
  // not hold them. A read longer than the window goes to the file directly.
  platform::DosError ReadAt(core::SharedFile& file, std::int64_t position, void* buffer,
                            std::size_t count, std::size_t& got);
  // Drops what the window holds: after a write, or when the caller takes
  // over what other programs may have changed.
  void Forget() { filled_ = 0; }

  bool Empty() const { return filled_ == 0; }
  std::int64_t Start() const { return start_; }
  std::int64_t End() const { return start_ + static_cast<std::int64_t>(filled_); }
  bool Holds(std::int64_t from, std::int64_t count) const {
    return from >= start_ && from + count <= End();
  }
  // The bytes held from `from` on, which the window holds.
  const std::uint8_t* At(std::int64_t from) const { return bytes_.get() + (from - start_); }
  std::string_view From(std::int64_t from) const {
    return std::string_view(reinterpret_cast<const char*>(At(from)),
                            static_cast<std::size_t>(End() - from));
  }

 private:
  // Allocated on first use and not cleared: only the bytes read are looked at.
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::int64_t start_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace msgbase
