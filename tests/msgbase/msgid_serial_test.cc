#include "msgbase/msgid_serial.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "support/child_processes.h"
#include "support/fault_env.h"
#include "support/temp_tree.h"

namespace msgbase {
namespace {

using testsupport::ScopedVariable;

// The current directory stands for the BBS directory of BREVLIN.CFG; the
// serial file lives in a state directory of the test's own.
class MsgIdSerialTest : public ::testing::Test {
 protected:
  testsupport::TempTree tree_;
  testsupport::TempTree stateTree_;
  testsupport::ScopedCurrentDir cwd_{tree_.Root()};
  ScopedVariable stateDir_{std::string(kStateDirVariable), stateTree_.Root().c_str()};

  std::string SerialFile() const { return testsupport::ReadHostFile(stateTree_ / kSerialFileName); }
};

TEST_F(MsgIdSerialTest, TheClocksSerialUnlessItWasHandedOutBefore) {
  struct Step {
    std::uint32_t candidate, serial;
  };
  const std::vector<Step> steps = {
      {0x5d9570a3, 0x5d9570a3},                            // the first of all
      {0x5d9570a3, 0x5d9570a4},                            // within the same two seconds
      {0x5d9570a3, 0x5d9570a5}, {0x5d957000, 0x5d9570a6},  // the clock set back
      {0x5d960000, 0x5d960000},                            // a later time is its own serial again
  };
  for (const Step& step : steps) {
    const SerialOutcome outcome = TakeMsgIdSerial(step.candidate);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.serial, step.serial) << std::hex << step.candidate;
  }
  EXPECT_EQ(SerialFile(), "5d960000\n");
}

TEST_F(MsgIdSerialTest, TheStateDirectoryComesFromTheFirstVariableSet) {
  stateTree_.MakeDir("ann");
  const std::string ann = (stateTree_ / "ann").string();
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    std::string dir;
    std::string beside;  // why it is kept beside BREVLIN.CFG
  };
  const std::string kept = ", so the MSGID serial file is kept beside BREVLIN.CFG";
  const std::vector<Case> cases = {
      {"/srv/brevlin", "/x/state", ann.c_str(), "/srv/brevlin", ""},
      {nullptr, "/x/state", ann.c_str(), "/x/state/brevlin", ""},
      {nullptr, "/x/state/", ann.c_str(), "/x/state/brevlin", ""},
      {"", "/x/state", ann.c_str(), "/x/state/brevlin", ""},  // empty counts as unset
      {nullptr, "x/state", ann.c_str(), ann + "/.local/state/brevlin", ""},  // not absolute
      {nullptr, nullptr, ann.c_str(), ann + "/.local/state/brevlin", ""},
      // A system user's cron: a home that is not there.
      {nullptr, nullptr, "/nonexistent", "",
       "the home directory /nonexistent does not exist" + kept},
      {nullptr, nullptr, nullptr, "",
       "neither BREVLIN_STATE_DIR, XDG_STATE_HOME nor HOME is set" + kept},
  };
  for (const Case& c : cases) {
    ScopedVariable own(std::string(kStateDirVariable), c.own);
    ScopedVariable xdg("XDG_STATE_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    const StatePlace place = StateDirectory();
    EXPECT_EQ(place.dir, c.dir) << c.dir;
    EXPECT_EQ(place.besideConfig, c.beside) << c.dir;
  }
}

TEST_F(MsgIdSerialTest, TheDirectoriesAreMadeWhenMissingAndWithoutAHomeTheFileIsBesideTheConfig) {
  ScopedVariable own(std::string(kStateDirVariable), nullptr);
  ScopedVariable xdg("XDG_STATE_HOME", nullptr);
  stateTree_.MakeDir("home");
  {
    ScopedVariable home("HOME", (stateTree_ / "home").c_str());
    const SerialOutcome outcome = TakeMsgIdSerial(7);
    EXPECT_EQ(outcome.serial, 7u);
    EXPECT_EQ(outcome.note, "");
    EXPECT_EQ(testsupport::ReadHostFile(stateTree_ / "home/.local/state/brevlin/msgid-serial"),
              "00000007\n");
  }
  ScopedVariable home("HOME", "/nonexistent");
  const SerialOutcome beside = TakeMsgIdSerial(7);
  EXPECT_EQ(beside.serial, 7u);
  EXPECT_NE(beside.note.find("kept beside BREVLIN.CFG"), std::string::npos);
  EXPECT_EQ(tree_.ReadFile("msgid-serial"), "00000007\n");
}

// The state directory is the user's alone; one that is a link another user
// made (a planted ~/.local/state/brevlin) is not used, and nothing is made
// in the directory it points at.
TEST_F(MsgIdSerialTest, TheStateDirectoryIsPrivateAndNoPlantedLinkIsUsed) {
  ScopedVariable own(std::string(kStateDirVariable), (stateTree_ / "made/brevlin").c_str());
  ASSERT_EQ(TakeMsgIdSerial(7).serial, 7u);
  struct stat st;
  ASSERT_EQ(::stat((stateTree_ / "made/brevlin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  testsupport::TempTree chosen;
  std::filesystem::create_symlink(chosen.Root(), stateTree_ / "planted");
  ASSERT_EQ(::lchown((stateTree_ / "planted").c_str(), 65534, 65534), 0);
  ScopedVariable planted(std::string(kStateDirVariable), (stateTree_ / "planted").c_str());
  ::testing::internal::CaptureStderr();
  const SerialOutcome refused = TakeMsgIdSerial(7);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.serial);
  EXPECT_NE(refused.problem.find("cannot be made or used"), std::string::npos) << refused.problem;
  EXPECT_NE(err.find("a link another user (uid 65534) made"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_empty(chosen.Root()));
}

// What cannot be the last serial is not guessed at: the file is left as it is
// for the sysop to look at.
TEST_F(MsgIdSerialTest, AFileThatHoldsNoSerialIsRefusedAndKept) {
  for (const std::string content :
       {"xyz", "1234567\n", "5d9570a3 and more", "5d9570a3\n\n", "-0000001\n"}) {
    stateTree_.WriteFile(kSerialFileName, content);
    const SerialOutcome outcome = TakeMsgIdSerial(1);
    EXPECT_FALSE(outcome.serial) << content;
    EXPECT_EQ(outcome.problem, "the MSGID serial file " + (stateTree_ / kSerialFileName).string() +
                                   " holds no serial (8 hexadecimal digits); remove it, and the "
                                   "serials start again from the clock")
        << content;
    EXPECT_EQ(SerialFile(), content);
  }
  for (const std::string content : {"", "5D9570A3\n", "5d9570a3"}) {  // none yet, or a serial
    stateTree_.WriteFile(kSerialFileName, content);
    EXPECT_TRUE(TakeMsgIdSerial(1).serial) << content;
  }
}

TEST_F(MsgIdSerialTest, AFailingSerialFileGivesNoSerialAndSaysWhere) {
  struct Case {
    testsupport::Op op;
    platform::DosError code;
    std::string doing;
  };
  const std::vector<Case> cases = {
      {testsupport::Op::Open, platform::dos::kAccessDenied, "error 5 (access denied) opening it"},
      {testsupport::Op::Lock, platform::dos::kLockViolation,
       "error 33 (lock violation) locking it"},
      {testsupport::Op::Read, platform::dos::kDiskRead, "error 100 (disk read error) reading it"},
      {testsupport::Op::Write, platform::dos::kDiskWrite,
       "error 101 (disk write error) writing it"},
  };
  testsupport::ScopedRetries quick({3, 1});
  for (const Case& c : cases) {
    stateTree_.WriteFile(kSerialFileName, "00000010\n");
    testsupport::FaultInjectingEnv faulty(platform::CurrentEnv());
    faulty.FailFrom(c.op, 1, c.code);
    platform::ScopedEnv scoped(faulty);
    const SerialOutcome outcome = TakeMsgIdSerial(1);
    EXPECT_FALSE(outcome.serial) << c.doing;
    EXPECT_EQ(outcome.problem,
              "the MSGID serial file " + (stateTree_ / kSerialFileName).string() + ": " + c.doing);
    EXPECT_EQ(SerialFile(), "00000010\n") << c.doing;
  }
}

// Configurations posting at the same moment from processes of their own each
// wait for the others' turn and get serials of their own.
TEST_F(MsgIdSerialTest, ProcessesTakingSerialsAtOnceNeverShareOne) {
  constexpr int kProcesses = 4;
  constexpr int kSerialsEach = 25;
  testsupport::ChildProcesses children;
  for (int p = 0; p < kProcesses; ++p) {
    ASSERT_TRUE(children.Start([&, p] {
      platform::ScopedEnv host(platform::HostEnv());  // real waits for the lock
      std::string serials;
      for (int i = 0; i < kSerialsEach; ++i) {
        const SerialOutcome outcome = TakeMsgIdSerial(0x5d9570a3);
        if (!outcome.serial) return 1;
        serials += std::to_string(*outcome.serial) + "\n";
      }
      tree_.WriteFile("serials." + std::to_string(p), serials);
      return 0;
    }));
  }
  ASSERT_TRUE(children.AllEndWell());
  std::set<std::string> distinct;
  for (int p = 0; p < kProcesses; ++p) {
    const std::string serials = tree_.ReadFile("serials." + std::to_string(p));
    for (std::size_t at = 0, end; (end = serials.find('\n', at)) != std::string::npos;
         at = end + 1) {
      distinct.insert(serials.substr(at, end - at));
    }
  }
  EXPECT_EQ(distinct.size(), std::size_t{kProcesses * kSerialsEach});
  EXPECT_EQ(SerialFile(), "5d957106\n");  // 5d9570a3 + 99
}

}  // namespace
}  // namespace msgbase
