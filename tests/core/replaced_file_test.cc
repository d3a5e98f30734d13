#include "core/replaced_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/runtime_error.h"
#include "support/fault_env.h"
#include "support/runtime_failure.h"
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

// A file the sysop linked stays a link, its target replaced; the file keeps
// its mode (and, for root, its owner), as brevset's save of a BREVLIN.CFG
// shared by two configurations must.
TEST(ReplacedFile, ALinkedFileStaysALinkAndKeepsItsModeAndOwner) {
  testsupport::TempTree tree, elsewhere;
  elsewhere.WriteFile("shared.cfg", "old record");
  const std::filesystem::path target = elsewhere.Root() / "shared.cfg";
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 1000, 1000), 0);
  }
  std::filesystem::create_symlink(target, tree / "BREVLIN.CFG");
  ReplaceFileContent((tree / "BREVLIN.CFG").string(), "new record");
  EXPECT_TRUE(std::filesystem::is_symlink(tree / "BREVLIN.CFG"));
  EXPECT_EQ(elsewhere.ReadFile("shared.cfg"), "new record");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1000u);
  }
  EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"BREVLIN.CFG"});
  EXPECT_EQ(Names(elsewhere.Root()), std::vector<std::string>{"shared.cfg"});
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
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
        [&] {
          testsupport::FaultInjectingEnv faults(platform::CurrentEnv());
          platform::ScopedEnv scoped(faults);
          faults.FailNth(c.op, 1, c.code);
          ReplaceFileContent(name, "the new page");
        },
        c.code, c.message));
    EXPECT_EQ(tree.ReadFile("stats.html"), "the old page");
    EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"stats.html"});
  }
}

// Another user of a shared directory watches for the temporary file and
// swaps a link to a file of theirs choosing into its place, at every step
// of the write: the content goes through the handle the file was made
// with, so the file the link points at is never written.
TEST(ReplacedFile, ALinkSwappedInForTheTemporaryFileIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  testsupport::TempTree tree, elsewhere;
  elsewhere.WriteFile("victim", "untouched");
  const std::filesystem::path victim = elsewhere.Root() / "victim";
  std::atomic<bool> done = false;
  std::thread watcher([&] {
    while (!done) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(tree.Root(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 8 || entry.is_symlink(ignored)) continue;
        std::filesystem::remove(entry.path(), ignored);
        std::filesystem::create_symlink(victim, entry.path(), ignored);
        (void)::lchown(entry.path().c_str(), 65534, 65534);
      }
    }
  });
  const std::string page = (tree / "stats.html").string();
  ::testing::internal::CaptureStderr();  // each refused link is named there
  for (int round = 0; round < 200; ++round) {
    // A rename that met a swapped name may fail; nothing else may happen.
    (void)WriteReplacingFile(page, "the page");
  }
  done = true;
  watcher.join();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(elsewhere.ReadFile("victim"), "untouched");
}

}  // namespace
}  // namespace core
