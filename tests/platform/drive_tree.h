// A temporary BBS tree with DOS drives mapped onto it, for the platform tests:
// drive C: is <root>/c and drive J: is <root>/j, every other drive letter is
// unmapped, and the current directory is <root>/c/IM.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../support/temp_tree.h"

namespace platformtest {

class DriveTree {
 public:
  DriveTree() : root_(std::filesystem::canonical(tree_.Root()).string()) {
    tree_.MakeDir("c/IM");
    tree_.MakeDir("j");
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const std::string name = std::string("BREVLIN_DRIVE_") + letter;
      const std::string value = letter == 'C' ? root_ + "/c" : letter == 'J' ? root_ + "/j/" : "";
      variables_.push_back(std::make_unique<testsupport::ScopedVariable>(
          name, value.empty() ? nullptr : value.c_str()));
    }
    cwd_ = std::make_unique<testsupport::ScopedCurrentDir>(root_ + "/c/IM");
  }

  const testsupport::TempTree& Tree() const { return tree_; }
  // The host path of a name relative to the tree's root.
  std::string Host(std::string_view relative) const {
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
  }

 private:
  testsupport::TempTree tree_;
  std::string root_;
  std::vector<std::unique_ptr<testsupport::ScopedVariable>> variables_;
  std::unique_ptr<testsupport::ScopedCurrentDir> cwd_;
};

}  // namespace platformtest
