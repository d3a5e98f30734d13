// An existing file opened for reading and for changes in place, its bytes held
// in memory from the open on. Opening never creates the file: a reader that
// meets a message another program has just deleted leaves nothing behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_layer.h"

namespace msgbase {

class ExistingFile {
 public:
  ExistingFile() = default;
  ~ExistingFile();
  ExistingFile(const ExistingFile&) = delete;
  ExistingFile& operator=(const ExistingFile&) = delete;

  // Opens the file `name` of the held directory `dir` with the open-mode
  // byte `mode` (read only, or read and write), denying other programs
  // nothing, and reads it whole. 0, or the DOS code when it does not exist,
  // cannot be opened or cannot be read.
  platform::DosError Open(platform::DirHandle dir, std::string_view name, std::uint8_t mode);
  // The file is closed whatever the host says: a change made in place was
  // written when it was made, so nothing is left to report.
  void Close();

  std::int32_t Size() const { return static_cast<std::int32_t>(bytes_.size()); }
  // Up to `count` bytes from `position` on; fewer at the end of the file.
  // The view holds until the file is written, opened again or closed.
  std::string_view View(std::int32_t position, std::int32_t count) const;
  // Writes the bytes at `position`, into the file and, when the file took
  // them, into the bytes held. A failure is not reported: changing a message
  // in place has no result.
  void Write(std::int32_t position, std::string_view bytes);

 private:
  core::SharedFile file_;
  std::string bytes_;
};

}  // namespace msgbase
