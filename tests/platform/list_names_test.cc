// Listing the names of a directory's files: what a search for normal and
// read-only files would find, without examining the entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/fault_env.h"
#include "drive_tree.h"
#include "platform/env.h"

namespace {

namespace dos = platform::dos;
using platform::DosError;

// Lays out a directory on drive C: through host paths, which the tests then list through DOS
// paths. Beside the messages it holds entries that match *.MSG by name and still have to be left
// out.
class ListNamesTest : public ::testing::Test {
 protected:
  ListNamesTest() {
    tree_.WriteFile("c/IM/12.msg", "");
    tree_.WriteFile("c/IM/7.MSG", "");
    tree_.WriteFile("c/IM/README.Msg", "");
    // The o with diaeresis is two UTF-8 bytes on the host and the single code page 437 byte 0x94
    // in the listed name.
    tree_.WriteFile("c/IM/K\xC3\xB6ln.msg", "");
    tree_.WriteFile("c/IM/LASTREAD", "");
    // The leading dot hides this name from the search, even with the pattern *.*.
    tree_.WriteFile("c/IM/.hidden.msg", "");
    // A directory, so it is not listed although its name matches; 14.msg, a link to it, is left
    // out for the same reason.
    tree_.MakeDir("c/IM/99.msg");
    // Links count as what they point to; a dangling one is left out.
    symlink(drives_.Host("c/IM/12.msg").c_str(), drives_.Host("c/IM/13.msg").c_str());
    symlink(drives_.Host("c/IM/99.msg").c_str(), drives_.Host("c/IM/14.msg").c_str());
    symlink(drives_.Host("c/IM/gone").c_str(), drives_.Host("c/IM/15.msg").c_str());
  }

  // Makes the comparison independent of the order in which names are found. The expected lists
  // have to be written in byte order.
  std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  platformtest::DriveTree drives_;
  // Refers into drives_, which therefore has to be declared, and so constructed, first.
  const testsupport::TempTree& tree_ = drives_.Tree();
};

TEST_F(ListNamesTest, ListsTheMatchingFilesAsASearchFindsThem) {
  using Names = std::vector<std::string>;
  const Names messages = {"12.msg", "13.msg", "7.MSG", "K\x94ln.msg", "README.Msg"};
  const struct {
    const char* dir;
    const char* pattern;
    Names names;
  } cases[] = {
      {"C:\\IM\\", "*.MSG", messages},
      {"C:\\IM", "*.msg", messages},
      {"", "*.MSG", messages},  // the current directory
      {"C:\\IM\\", "1?.MSG", {"12.msg", "13.msg"}},
      {"C:\\IM\\", "*.*", {"12.msg", "13.msg", "7.MSG", "K\x94ln.msg", "LASTREAD", "README.Msg"}},
      {"C:\\IM\\", "*.PKT", {}},
  };
  for (const auto& c : cases) {
    // The stale entry shows that the list is replaced, not added to: for *.PKT it has to come back
    // empty, with kOk.
    std::vector<std::string> names = {"left over"};
    EXPECT_EQ(platform::HostEnv().ListNames(c.dir, c.pattern, names), dos::kOk)
        << c.dir << c.pattern;
    EXPECT_EQ(Sorted(names), c.names) << c.dir << c.pattern;
  }
}

TEST_F(ListNamesTest, AMissingDirectoryIsAMissingPath) {
  // A file named where a directory is expected counts as a missing path too.
  tree_.WriteFile("c/PLAIN", "");
  for (const char* dir : {"C:\\NODIR\\", "C:\\PLAIN\\", "C:\\NODIR\\DEEPER\\"}) {
    std::vector<std::string> names = {"left over"};
    EXPECT_EQ(platform::HostEnv().ListNames(dir, "*.MSG", names), dos::kPathNotFound) << dir;
    // The list is emptied on failure as well, so a caller cannot take old names for a result.
    EXPECT_TRUE(names.empty()) << dir;
  }
  std::vector<std::string> names;
  EXPECT_EQ(platform::HostEnv().ListNames("Q:\\", "*.MSG", names), dos::kInvalidDrive);
}

TEST_F(ListNamesTest, AFaultCanBeSetOnIt) {
  testsupport::FaultInjectingEnv faults(platform::HostEnv());
  // Calls are counted from 1: the first reaches the real Env, the second is refused, and the
  // refused call is still included in Calls.
  faults.FailNth(testsupport::Op::ListNames, 2, dos::kAccessDenied);
  std::vector<std::string> names;
  EXPECT_EQ(faults.ListNames("C:\\IM\\", "7.*", names), dos::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"7.MSG"});
  EXPECT_EQ(faults.ListNames("C:\\IM\\", "7.*", names), dos::kAccessDenied);
  EXPECT_EQ(faults.Calls(testsupport::Op::ListNames), 2);
}

}  // namespace
