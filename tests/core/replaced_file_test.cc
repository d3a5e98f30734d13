/*
 * Runs ReplaceFileContent on a page in a temporary directory, first twice in a row, then with one
 * file operation made to fail. Both tests then check the page's bytes and the names in the
 * directory, so a leftover temporary file shows as an extra name.
 */
#include "core/replaced_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fault_env.h"
#include "support/temp_tree.h"

namespace core {
namespace {

using testsupport::Op;

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives entries in no fixed order; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacedFile, TheNewContentTakesThePlaceOfTheOld) {
  testsupport::TempTree tree;
  const std::string name = (tree / "stats.html").string();
  ReplaceFileContent(name, "first");
  ReplaceFileContent(name, "second, longer");
  EXPECT_EQ(tree.ReadFile("stats.html"), "second, longer");
  EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"stats.html"});
}

// Whichever step fails, the old page stays whole, no temporary file is left,
// and the program ends with the error, naming the page.
TEST(ReplacedFile, AFailureLeavesTheOldFileAndNoTemporaryOne) {
  struct Case {
    Op op;
    platform::DosError code;
    const char* message;
  };
  // A failed close is reported as a writing error and a failed rename as a creating one. The code
  // doubles as the exit status.
  const std::vector<Case> cases = {
      {Op::CreateTemp, 5, "runtime error 5 .* creating .*stats.html"},
      {Op::Write, 101, "runtime error 101 .* writing .*stats.html"},
      {Op::Close, 101, "runtime error 101 .* writing .*stats.html"},
      {Op::RenameReplacing, 5, "runtime error 5 .* creating .*stats.html"},
  };
  for (const Case& c : cases) {
    testsupport::TempTree tree;
    tree.WriteFile("stats.html", "the old page");
    const std::string name = (tree / "stats.html").string();
    // The statement runs in a child process: its faults and exit end there, while its changes on
    // disk stay for the checks below.
    EXPECT_EXIT(
        {
          testsupport::FaultInjectingEnv faults(platform::CurrentEnv());
          platform::ScopedEnv scoped(faults);
          faults.FailNth(c.op, 1, c.code);
          ReplaceFileContent(name, "the new page");
        },
        ::testing::ExitedWithCode(c.code), c.message);
    EXPECT_EQ(tree.ReadFile("stats.html"), "the old page");
    EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"stats.html"});
  }
}

}  // namespace
}  // namespace core
