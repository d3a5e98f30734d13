// The *.MSG store's files beyond the messages themselves: an area opened only
// to read changes nothing, also for a user who may not write there; the
// temporary file a message is composed in is named so that no program takes
// it for a message, and one left by a process killed while composing is
// removed by the next message composed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../support/fault_env.h"
#include "../support/unprivileged.h"
#include "msg_dir_fixture.h"
#include "msgbase/msg_dir_area.h"
#include "platform/env.h"

namespace {

using msgbase::AreaAccess;
using msgbase::MessageArea;
using msgtest::AreaDir;
namespace fs = std::filesystem;

std::unique_ptr<MessageArea> OpenToRead(const AreaDir& dir) {
  std::unique_ptr<MessageArea> area;
  EXPECT_TRUE(msgbase::OpenAreaById(area, dir.Id(), AreaAccess::kReadOnly));
  return area;
}

std::string TempOf(pid_t process, int serial) {
  return "brevlin-" + std::to_string(process) + "-" + std::to_string(serial) + ".tmp";
}

// Processes that have ended, as the test says; every other one runs.
class EndedProcessesEnv : public testsupport::ForwardingEnv {
 public:
  EndedProcessesEnv(platform::Env& inner, std::set<platform::ProcessId> ended)
      : ForwardingEnv(inner), ended_(std::move(ended)) {}
  bool ProcessRuns(platform::ProcessId process) override { return ended_.count(process) == 0; }

 private:
  std::set<platform::ProcessId> ended_;
};

TEST(MsgDirAccess, AreaOpenedToReadRefusesEveryChange) {
  AreaDir dir;
  const std::string message = msgtest::StoredText(std::string("Hi\r") + '\0');
  dir.Write("2.MSG", message);
  dir.Write(TempOf(999999, 1), "left by an ended process");
  const std::vector<std::string> before = dir.Names();
  EndedProcessesEnv env(platform::CurrentEnv(), {999999});
  platform::ScopedEnv scoped(env);

  auto area = OpenToRead(dir);
  ASSERT_TRUE(area);
  area->FindFrom(1);
  area->ReadHeader();
  EXPECT_EQ(area->FromName(), "Someone");
  area->MarkReceived(true);
  area->PutSubject("changed");
  area->DeleteMessage();
  area->StoreLastRead(3, 120);
  EXPECT_EQ(area->CreateArea(0, 0), msgbase::kMsgAreaReadOnly);

  area->BeginNewMessage();
  area->AppendLine("a new message");
  const msgbase::ErrorWord saved = area->SaveMessage();
  EXPECT_EQ(saved, msgbase::kMsgAreaReadOnly);
  EXPECT_EQ(msgbase::ErrorWordText(area->OperationError()),
            "error 1004 (the message area was opened for reading only)");

  EXPECT_EQ(dir.Names(), before);
  EXPECT_EQ(dir.Read("2.MSG"), message);
}

// CI runs as root, whom permission bits do not stop: the reader runs in a
// child process that has given up root for the user nobody.
TEST(MsgDirAccess, UserWhoMayOnlyReadReadsEveryMessage) {
  AreaDir dir;
  dir.Write("2.MSG", msgtest::StoredText(std::string("first\r") + '\0'));
  dir.Write("3.msg", msgtest::StoredText(std::string("second\r") + '\0'));
  for (const char* name : {"2.MSG", "3.msg"}) {
    fs::permissions(dir.Path() / name,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const fs::perms readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  fs::permissions(dir.Path(), readable);
  fs::permissions(dir.Tree().Root(), readable);
  const std::vector<std::string> before = dir.Names();

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!testsupport::BecomeNobody()) _exit(10);
    std::unique_ptr<MessageArea> area;
    if (!msgbase::OpenAreaById(area, dir.Id(), AreaAccess::kReadOnly)) _exit(11);
    std::vector<std::string> lines;
    for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
      area->ReadHeader();
      if (area->FromName() != "Someone") _exit(12);
      lines.push_back(area->NextLine(79));
    }
    if (lines != std::vector<std::string>{"first", "second"}) _exit(13);
    area->StoreLastRead(0, 3);
    area->BeginNewMessage();
    if (area->SaveMessage() != msgbase::kMsgAreaReadOnly) _exit(14);
    area.reset();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the reader was killed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no nobody, 11 no open, 12 no header, 13 no text, "
                                       "14 a change not refused";
  fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(dir.Names(), before);
}

// A process killed while it composes a message in an unnamed file leaves
// nothing in the area, also when killed as it saves. One that composes in a
// named temporary file leaves that; the next message composed in the area
// removes it and takes the next number.
TEST(MsgDirAccess, KilledPostLeavesNothingThatStays) {
  if (!msgtest::HostMakesUnnamedFilesIn(AreaDir())) GTEST_SKIP() << "no unnamed files here";
  enum class KilledAt { kComposing, kGivingTheNumber };
  // Kills the process as the message is about to get its number.
  class KillingEnv : public testsupport::ForwardingEnv {
   public:
    using ForwardingEnv::ForwardingEnv;
    platform::DosError LinkNameIn(platform::DirHandle, platform::FileHandle,
                                  std::string_view) override {
      raise(SIGKILL);
      return 0;
    }
    platform::DosError RenameIn(platform::DirHandle, std::string_view, std::string_view) override {
      raise(SIGKILL);
      return 0;
    }
  };
  for (const msgtest::ComposeFile file : msgtest::kBothComposeFiles) {
    for (const KilledAt killed : {KilledAt::kComposing, KilledAt::kGivingTheNumber}) {
      const std::string label = std::string(msgtest::NameOf(file)) +
                                (killed == KilledAt::kComposing ? ", composing" : ", saving");
      AreaDir dir;
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        msgtest::ScopedComposeFile composing(file);
        KillingEnv killing(platform::CurrentEnv());
        platform::ScopedEnv scoped(killing);
        std::unique_ptr<MessageArea> area;
        if (!msgbase::OpenAreaById(area, dir.Id())) _exit(1);
        area->BeginNewMessage();
        area->AppendLine(std::string(5000, 'x'));
        area->PutFromName("Brevlin");
        if (killed == KilledAt::kGivingTheNumber) area->SaveMessage();
        raise(SIGKILL);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child) << label;
      ASSERT_TRUE(WIFSIGNALED(status)) << label;

      if (file == msgtest::ComposeFile::kUnnamed) {
        EXPECT_TRUE(dir.Names().empty()) << label;
      } else {
        // Named so that no program takes it for a message: no N.msg, no hex name.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{TempOf(child, 1)}) << label;
      }
      auto area = dir.Open();
      area->BeginNewMessage();
      area->AppendLine("today");
      ASSERT_EQ(area->SaveMessage(), 0) << label;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"2.msg"}) << label;
    }
  }
}

TEST(MsgDirAccess, OnlyTemporaryFilesOfEndedProcessesAreRemoved) {
  AreaDir dir;
  const platform::ProcessId self = platform::CurrentEnv().CurrentProcess();
  const std::vector<std::string> kept = {
      TempOf(static_cast<pid_t>(self), 77),  // this process may be composing in another area
      "brevlin-4242-1.tmp",                  // a process that runs
      "brevlin-x-1.tmp",                     // not of this store's naming
      "brevlin-999999.tmp",
      "brevlin--1.tmp",
      "notes.tmp",
      "0000BEEF",
  };
  for (const std::string& name : kept) dir.Write(name, "kept");
  dir.Write("brevlin-999999-3.tmp", "ended");
  dir.Write("BREVLIN-999998-1.TMP", "ended");
  EndedProcessesEnv env(platform::CurrentEnv(), {999999, 999998});
  platform::ScopedEnv scoped(env);

  auto area = dir.Open();
  area->BeginNewMessage();
  area->AppendLine("today");
  ASSERT_EQ(area->SaveMessage(), 0);
  std::vector<std::string> expected = kept;
  expected.push_back("2.msg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);
  for (const std::string& name : kept) EXPECT_EQ(dir.Read(name), "kept") << name;
}

}  // namespace
