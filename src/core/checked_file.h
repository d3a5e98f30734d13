// The programs' own files (BREVLIN.CFG, FD.SYS, the task files, the display
// files, brevlin.dat): every failure ends the program with a
// platform::RuntimeFailure, thrown where the failure happens, naming the
// file as the user gave it and the operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace core {

class CheckedFile {
 public:
  // Opens an existing file (read access, or read/write).
  static CheckedFile OpenForReading(std::string_view name);
  static CheckedFile OpenForUpdate(std::string_view name);
  // Creates the file, truncating an old one.
  static CheckedFile Create(std::string_view name);
  // Opens for reading and appending, creating a missing file.
  static CheckedFile OpenForAppend(std::string_view name);

  CheckedFile(CheckedFile&& other) noexcept;
  CheckedFile& operator=(CheckedFile&& other) noexcept;
  ~CheckedFile();  // closes without checking if still open

  // Reads exactly `count` bytes; a short read is runtime error 100.
  void ReadExact(void* buffer, std::size_t count);
  // Reads up to `count` bytes, returns how many.
  std::size_t ReadSome(void* buffer, std::size_t count);
  // Reads the whole rest of the file.
  std::string ReadAll();
  void Write(std::string_view bytes);
  void Write(const void* buffer, std::size_t count);
  void Seek(std::int64_t position);
  // Cuts the file at the current position.
  void Truncate();
  std::int64_t Size();
  // An exclusive lock on the region, released when the file is closed. A
  // conflict is tried again as the file layer does; one that outlasts the
  // retries ends the program (33). A host without locks counts as locked.
  void Lock(std::int64_t offset, std::int64_t length);
  void Close();

 private:
  CheckedFile(std::string name, platform::FileHandle handle);
  std::string name_;
  platform::FileHandle handle_ = platform::kNoHandle;
};

}  // namespace core
