/*
 * Reads the first bytes of a file through an environment that can be told to fail, and checks what
 * the caller gets: no failure, or one holding the code, the operation and the file name. The bytes
 * handed back and the number of close calls are checked in every row, failed or not.
 */
#include "core/file_head.h"

#include <gtest/gtest.h>

#include <optional>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"

namespace core {
namespace {

namespace dos = platform::dos;
using testsupport::FaultInjectingEnv;
using testsupport::Op;

class FileHeadTest : public ::testing::Test {
 protected:
  // The tree must be declared before the variable, whose initializer takes the tree's root.
  // Members go in reverse order, so the mapping ends before the tree does.
  testsupport::TempTree tree_;
  testsupport::ScopedVariable drive_{"BREVLIN_DRIVE_Q", tree_.Root().c_str()};
};

TEST_F(FileHeadTest, ReadsTheStartOrNamesTheOperationThatFailed) {
  tree_.WriteFile("FD.SYS", "0123456789");
  struct Case {
    const char* name;
    std::size_t count;
    bool exact;
    std::optional<Op> faultOn;
    platform::DosError code;  // 0: read
    const char* operation;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"Q:\\fd.sys", 4, true, std::nullopt, 0, "", "0123"},
      {"Q:\\FD.SYS", 20, false, std::nullopt, 0, "", "0123456789"},
      // A record the file cannot hold whole is a disk read error.
      {"Q:\\FD.SYS", 20, true, std::nullopt, dos::kDiskRead, "reading", "0123456789"},
      {"Q:\\NONE.SYS", 4, true, std::nullopt, dos::kFileNotFound, "opening", ""},
      {"Q:\\FD.SYS", 4, true, Op::Open, dos::kAccessDenied, "opening", ""},
      {"Q:\\FD.SYS", 4, true, Op::Read, dos::kAccessDenied, "reading", ""},
      {"Q:\\FD.SYS", 4, true, Op::Close, dos::kDiskRead, "closing", "0123"},
  };
  for (const Case& c : cases) {
    FaultInjectingEnv faults(platform::HostEnv());
    if (c.faultOn) faults.FailNth(*c.faultOn, 1, c.code);
    platform::ScopedEnv scoped(faults);
    // Starting from old contents shows that they are replaced even when the open fails, where the
    // result must be empty.
    std::string bytes = "stale";
    const std::optional<FileFailure> failure = ReadFileHead(c.name, c.count, c.exact, bytes);
    const std::string label = std::string(c.name) + " " + std::to_string(c.count);
    if (c.code == 0) {
      EXPECT_FALSE(failure) << label;
    } else {
      // The assertion ends the test here if there is no failure, because the lines below
      // dereference it.
      ASSERT_TRUE(failure) << label;
      EXPECT_EQ(failure->code, c.code) << label;
      EXPECT_EQ(failure->operation, c.operation) << label;
      EXPECT_EQ(failure->file, c.name) << label;  // as the user named it
    }
    EXPECT_EQ(bytes, c.bytes) << label;
    // Every way out closes the file it opened.
    const bool opened = std::string_view(c.operation) != "opening";
    // A failed close still counts as one call, and a failed open must not be followed by any.
    EXPECT_EQ(faults.Calls(Op::Close), opened ? 1 : 0) << label;
  }
}

}  // namespace
}  // namespace core
