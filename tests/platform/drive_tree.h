// A temporary BBS tree with DOS drives mapped onto it, for the platform tests:
// drive C: is <root>/c and drive J: is <root>/j, every other drive letter is
// unmapped, and the current directory is <root>/c/IM. The drives are mapped
// through the Env put in force for the tree's lifetime, not through the
// process's environment.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"
#include "platform/dos_path.h"
#include "platform/env.h"

namespace platformtest {

class DriveTree {
 public:
  DriveTree() : root_(std::filesystem::canonical(tree_.Root()).string()) {
    tree_.MakeDir("c/IM");
    tree_.MakeDir("j");
    for (char letter = 'A'; letter <= 'Z'; ++letter) MapDrive(letter, std::nullopt);
    MapDrive('C', root_ + "/c");
    MapDrive('J', root_ + "/j/");
    cwd_ = std::make_unique<testsupport::ScopedCurrentDir>(root_ + "/c/IM");
  }

  const testsupport::TempTree& Tree() const { return tree_; }
  // The host path of a name relative to the tree's root.
  std::string Host(std::string_view relative) const {
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
  }

  // Maps `letter` to the host directory (any text: it need not exist), or
  // with nothing unmaps it, for the rest of the test.
  void MapDrive(char letter, std::optional<std::string> hostDir) {
    variables_.Set(platform::DriveVariableName(letter), std::move(hostDir));
  }

  // The Env in force while the tree lives, for a test that puts a stand-in
  // of its own over it.
  platform::Env& Env() { return variables_; }

 private:
  testsupport::TempTree tree_;
  std::string root_;
  testsupport::VariablesEnv variables_{platform::HostEnv()};
  platform::ScopedEnv inForce_{variables_};
  std::unique_ptr<testsupport::ScopedCurrentDir> cwd_;
};

}  // namespace platformtest
