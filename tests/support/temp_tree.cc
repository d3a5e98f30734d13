/*
 * Helpers for files and process state, whose objects undo their effect when destroyed. The current
 * directory and the environment belong to the whole process, so overlapping scopes must end in
 * reverse order to restore the first state.
 */
#include "temp_tree.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "brevlin-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so afterwards the pattern holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempTree::~TempTree() {
  // With an error code, remove_all does not throw file system errors out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TempTree::WriteFile(std::string_view relative, std::string_view bytes) const {
  // An absolute path would replace root_ in this join and land outside the tree.
  fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempTree::AppendFile(std::string_view relative, std::string_view bytes) const {
  std::ofstream out(root_ / relative, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempTree::ReadFile(std::string_view relative) const {
  return ReadHostFile(root_ / relative);
}

bool TempTree::Exists(std::string_view relative) const { return fs::exists(root_ / relative); }

void TempTree::MakeDir(std::string_view relative) const {
  fs::create_directories(root_ / relative);
}

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

ScopedCurrentDir::ScopedCurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() { fs::current_path(previous_); }

ScopedVariable::ScopedVariable(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) {
    hadValue_ = true;
    // Copied before setenv or unsetenv, which may invalidate the pointer from getenv.
    previous_ = old;
  }
  if (value) {
    setenv(name_.c_str(), value, 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedVariable::~ScopedVariable() {
  // The flag tells a variable that was empty from one that was not set.
  if (hadValue_) {
    setenv(name_.c_str(), previous_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace testsupport
