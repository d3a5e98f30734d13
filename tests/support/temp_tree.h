// A temporary directory tree for one test, removed when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path operator/(std::string_view relative) const { return root_ / relative; }

  // Writes a file (creating parent directories) and reads one back.
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  std::string ReadFile(std::string_view relative) const;
  // Adds to the end of a file in place (the same file, as a log grows).
  void AppendFile(std::string_view relative, std::string_view bytes) const;
  bool Exists(std::string_view relative) const;
  void MakeDir(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

// Reads a whole host file; empty if missing.
std::string ReadHostFile(const std::filesystem::path& path);

// Changes the current directory for the scope of one test.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();

 private:
  std::filesystem::path previous_;
};

// Sets (or, with a null value, unsets) an environment variable for the scope
// of one test.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const char* value);
  ~ScopedVariable();

 private:
  std::string name_;
  bool hadValue_ = false;
  std::string previous_;
};

}  // namespace testsupport
