// The *.MSG store when the disk or another program gets in the way: a save
// that meets a failing file operation reports it and leaves nothing behind,
// and a number taken by another program at the last moment is not lost.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/fault_env.h"
#include "msg_dir_fixture.h"
#include "msgbase/msg_dir_area.h"
#include "platform/env.h"

namespace {

using msgbase::ErrorWord;
using msgbase::MessageArea;
using msgtest::AreaDir;
using msgtest::ComposeFile;
using testsupport::Op;
namespace dos = platform::dos;

// A message longer than the store's 4000-byte buffer, with its header set
// after the text as the daily report does, so that it takes several writes,
// reads and seeks of the file.
ErrorWord ComposeAndSave(MessageArea& area) {
  area.BeginNewMessage();
  area.AppendControlLine("\x01MSGID: 1:2/3.0 12345678");
  for (int i = 0; i < 60; ++i) area.AppendLine("line " + std::to_string(i) + std::string(90, '.'));
  area.PutFromName("Brevlin");
  area.PutToName("Sysop");
  area.PutSubject("Today's Stats");
  area.PutDateText("03-07-96");
  area.PutTimeText("14:05:32");
  area.MarkLocal(true);
  area.PutOrigAddr({1, 2, 3, 0});
  area.PutDestAddr({1, 2, 4, 0});
  return area.SaveMessage();
}

// Where the file system has unnamed files the message gets its number by a
// link, the file still open; where not, it is closed and renamed.
TEST(MsgDirFailure, SaveMeetingAFailingFileOperationReportsItAndLeavesNothing) {
  if (!msgtest::HostMakesUnnamedFilesIn(AreaDir())) GTEST_SKIP() << "no unnamed files here";
  struct Case {
    ComposeFile file;
    Op op;
    platform::DosError fault;
    ErrorWord result;
  };
  const std::vector<Case> cases = {
      {ComposeFile::kUnnamed, Op::Write, dos::kDiskWrite, dos::kDiskWrite},
      {ComposeFile::kUnnamed, Op::Seek, dos::kInvalidHandle, dos::kInvalidHandle},
      {ComposeFile::kUnnamed, Op::Read, dos::kDiskRead, dos::kDiskRead},
      // The close comes after the link: the number is taken away again.
      {ComposeFile::kUnnamed, Op::Close, dos::kInvalidHandle, dos::kInvalidHandle},
      {ComposeFile::kUnnamed, Op::LinkNameIn, dos::kAccessDenied, dos::kAccessDenied},
      {ComposeFile::kUnnamed, Op::LinkNameIn, dos::kDiskWrite, dos::kDiskWrite},
      {ComposeFile::kUnnamed, Op::CreateUnnamedIn, dos::kAccessDenied, msgbase::kMsgNoTempName},
      {ComposeFile::kUnnamed, Op::CreateUnnamedIn, dos::kTooManyOpenFiles, msgbase::kMsgNoTempName},
      {ComposeFile::kNamed, Op::Write, dos::kDiskWrite, dos::kDiskWrite},
      {ComposeFile::kNamed, Op::Seek, dos::kInvalidHandle, dos::kInvalidHandle},
      {ComposeFile::kNamed, Op::Read, dos::kDiskRead, dos::kDiskRead},
      {ComposeFile::kNamed, Op::Close, dos::kInvalidHandle, dos::kInvalidHandle},
      {ComposeFile::kNamed, Op::RenameIn, dos::kAccessDenied, dos::kAccessDenied},
      {ComposeFile::kNamed, Op::RenameIn, dos::kDiskWrite, dos::kDiskWrite},
      {ComposeFile::kNamed, Op::CreateNewIn, dos::kAccessDenied, msgbase::kMsgNoTempName},
      {ComposeFile::kNamed, Op::CreateNewIn, dos::kTooManyOpenFiles, msgbase::kMsgNoTempName},
  };
  for (const Case& c : cases) {
    int faulted = 0;
    for (int n = 1;; ++n) {
      AreaDir dir;
      auto area = dir.Open();
      msgtest::ScopedComposeFile file(c.file);
      testsupport::FaultInjectingEnv env(platform::CurrentEnv());
      platform::ScopedEnv scoped(env);
      env.FailNth(c.op, n, c.fault);
      const ErrorWord result = ComposeAndSave(*area);
      const std::string label = std::string(msgtest::NameOf(c.file)) + ", op " +
                                std::to_string(static_cast<int>(c.op)) + ", call " +
                                std::to_string(n);
      if (env.FaultsInjected() == 0) {
        // Past the last call of this kind: the save goes through.
        EXPECT_EQ(result, 0) << label;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"2.msg"}) << label;
        break;
      }
      ++faulted;
      EXPECT_EQ(result, c.result) << label;
      EXPECT_TRUE(dir.Names().empty()) << label;

      // The area is still usable for the next message.
      env.ClearFaults();
      EXPECT_EQ(ComposeAndSave(*area), 0) << label;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"2.msg"}) << label;
    }
    EXPECT_GT(faulted, 0) << msgtest::NameOf(c.file) << ": op " << static_cast<int>(c.op)
                          << " is never called";
  }
}

// Another program saves a message under the name this store chose, just
// before the store gives it (by a link or a rename); the fixture writes it
// through the inner environment.
class RivalEnv : public testsupport::ForwardingEnv {
 public:
  RivalEnv(platform::Env& inner, int rivalSaves) : ForwardingEnv(inner), rivalSaves_(rivalSaves) {}

  platform::DosError LinkNameIn(platform::DirHandle dir, platform::FileHandle handle,
                                std::string_view name) override {
    SaveRival(dir, name);
    return inner_.LinkNameIn(dir, handle, name);
  }
  platform::DosError RenameIn(platform::DirHandle dir, std::string_view from,
                              std::string_view to) override {
    SaveRival(dir, to);
    return inner_.RenameIn(dir, from, to);
  }

 private:
  void SaveRival(platform::DirHandle dir, std::string_view name) {
    if (rivalSaves_ == 0) return;
    --rivalSaves_;
    platform::FileHandle handle = platform::kNoHandle;
    EXPECT_EQ(inner_.CreateNewIn(dir, name, handle), 0);
    std::size_t written = 0;
    inner_.Write(handle, "rival", 5, written);
    inner_.Close(handle);
  }

  int rivalSaves_;
};

// Numbers taken by others at the rename are passed: a few, or the hundreds
// that a saver held up on a busy machine meets, one for every message saved
// meanwhile. None of them is a failure while numbers are left.
TEST(MsgDirFailure, NumbersTakenByOthersAtTheRenameArePassed) {
  for (const ComposeFile file : msgtest::kBothComposeFiles) {
    for (const int rivals : {2, 400}) {
      const std::string label = std::string(msgtest::NameOf(file)) + ", " + std::to_string(rivals);
      AreaDir dir;
      auto area = dir.Open();
      msgtest::ScopedComposeFile composing(file);
      RivalEnv env(platform::CurrentEnv(), rivals);
      platform::ScopedEnv scoped(env);
      ASSERT_EQ(ComposeAndSave(*area), 0) << label;
      const int ours = rivals + 2;
      EXPECT_EQ(area->MsgNumber(), ours) << label;
      EXPECT_EQ(dir.Names().size(), static_cast<std::size_t>(rivals) + 1) << label;
      for (int n = 2; n < ours; ++n) {
        EXPECT_EQ(dir.Read(std::to_string(n) + ".msg"), "rival") << label << ": " << n;
      }
      EXPECT_EQ(dir.Read(std::to_string(ours) + ".msg").substr(0, 7), "Brevlin") << label;
    }
  }
}

TEST(MsgDirFailure, NumbersTakenUpToTheLastEndTheSaveWithAnError) {
  for (const ComposeFile file : msgtest::kBothComposeFiles) {
    const char* label = msgtest::NameOf(file);
    AreaDir dir;
    dir.Write("31990.MSG", "other");
    auto area = dir.Open();
    msgtest::ScopedComposeFile composing(file);
    RivalEnv env(platform::CurrentEnv(), 1000);
    platform::ScopedEnv scoped(env);
    EXPECT_EQ(ComposeAndSave(*area), msgbase::kMsgNumbersExhausted) << label;
    // The rivals' messages are all there; ours is not, under any name.
    std::vector<std::string> expected = {"31990.MSG"};
    for (int n = 31991; n <= 31999; ++n) expected.push_back(std::to_string(n) + ".msg");
    EXPECT_EQ(dir.Names(), expected) << label;
    for (std::size_t i = 1; i < expected.size(); ++i) {
      EXPECT_EQ(dir.Read(expected[i]), "rival") << label;
    }
  }
}

TEST(MsgDirFailure, NoNumberLeftBelow32000) {
  AreaDir dir;
  dir.Write("31999.MSG", msgtest::StoredText(std::string(1, '\0')));
  auto area = dir.Open();
  EXPECT_EQ(ComposeAndSave(*area), msgbase::kMsgNumbersExhausted);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"31999.MSG"});
}

// A message that cannot be opened or read shows as empty; it is left as it
// is, and the next attempt reads it.
TEST(MsgDirFailure, MessageThatCannotBeOpenedOrReadReadsAsEmpty) {
  struct Case {
    Op op;
    platform::DosError fault;
  };
  for (const Case& c : {Case{Op::OpenIn, dos::kTooManyOpenFiles}, Case{Op::Read, dos::kDiskRead}}) {
    const std::string label = "op " + std::to_string(static_cast<int>(c.op));
    AreaDir dir;
    const std::string message = msgtest::StoredText(std::string("Hi\r") + '\0');
    dir.Write("2.MSG", message);
    auto area = dir.Open();
    area->FindFrom(2);
    testsupport::FaultInjectingEnv env(platform::CurrentEnv());
    platform::ScopedEnv scoped(env);
    env.FailNth(c.op, 1, c.fault);
    area->ReadHeader();
    EXPECT_EQ(env.FaultsInjected(), 1) << label;
    EXPECT_EQ(area->FromName(), "") << label;
    EXPECT_EQ(area->DateText(), "") << label;
    EXPECT_EQ(area->NextLine(79), "") << label;
    EXPECT_TRUE(area->AtTextEnd()) << label;
    EXPECT_EQ(dir.Read("2.MSG"), message) << label;

    area->ReadHeader();  // the next attempt reads it
    EXPECT_EQ(area->FromName(), "Someone") << label;
    EXPECT_EQ(area->NextLine(79), "Hi") << label;
  }
}

// A message is read with what a plain read of its file takes: one open (which
// tells the size) and one read; no second look at its size, no seek, no look
// at the directory.
TEST(MsgDirFailure, MessageIsReadWithOneOpenAndOneRead) {
  AreaDir dir;
  dir.Write("2.MSG", msgtest::StoredText(std::string("Hi\rthere\r") + '\0'));
  auto area = dir.Open();
  area->FindFrom(1);  // lists the directory, which has no 1.msg
  testsupport::FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  area->ReadHeader();
  std::vector<std::string> lines;
  while (!area->AtTextEnd()) lines.push_back(area->NextLine(79));
  area->FindNext();
  EXPECT_EQ(lines, (std::vector<std::string>{"Hi", "there", ""}));
  for (const Op op : {Op::OpenIn, Op::Read}) EXPECT_EQ(env.Calls(op), 1) << static_cast<int>(op);
  for (const Op op : {Op::FileSize, Op::Seek, Op::VisitNamesIn, Op::MatchNameIn, Op::LookUpNameIn,
                      Op::ExamineEntry}) {
    EXPECT_EQ(env.Calls(op), 0) << static_cast<int>(op);
  }
}

// A message asked for by its number is found by looking up the number's
// spellings, without a listing of the directory; a number in none of them
// (a gap, or a name with leading zeros) lists it, and what the listing
// finds is what FindFrom gives.
TEST(MsgDirFailure, AMessageIsFoundByItsNumberWithoutAListing) {
  AreaDir dir;
  dir.Write("2.msg", msgtest::StoredText(std::string("Two\r") + '\0'));
  dir.Write("7.MSG", msgtest::StoredText(std::string("Seven\r") + '\0'));
  dir.Write("012.msg", msgtest::StoredText(std::string("Twelve\r") + '\0'));
  const struct {
    std::int32_t asked;
    std::int32_t found;
    const char* line;
    int listings;
  } cases[] = {{7, 7, "Seven", 0}, {2, 2, "Two", 0}, {3, 7, "Seven", 1}, {12, 12, "Twelve", 1}};
  for (const auto& c : cases) {
    auto area = dir.Open();
    testsupport::FaultInjectingEnv env(platform::CurrentEnv());
    platform::ScopedEnv scoped(env);
    area->FindFrom(c.asked);
    ASSERT_TRUE(area->FindOk()) << c.asked;
    EXPECT_EQ(area->MsgNumber(), c.found) << c.asked;
    area->ReadHeader();
    EXPECT_EQ(area->NextLine(79), c.line) << c.asked;
    EXPECT_EQ(env.Calls(Op::VisitNamesIn), c.listings) << c.asked;
    // Moving on needs the numbers: the directory is listed then, once.
    area->FindNext();
    EXPECT_EQ(env.Calls(Op::VisitNamesIn), 1) << c.asked;
    EXPECT_EQ(area->HighestNumber(), 12) << c.asked;
    EXPECT_EQ(env.Calls(Op::VisitNamesIn), 1) << c.asked;
  }
}

// Another program deletes a message just before the reader opens it.
class DeletingEnv : public testsupport::ForwardingEnv {
 public:
  DeletingEnv(platform::Env& inner, std::string victim)
      : ForwardingEnv(inner), victim_(std::move(victim)) {}

  platform::DosError OpenIn(platform::DirHandle dir, std::string_view name, std::uint8_t openMode,
                            platform::FileHandle& handle, std::int64_t& size) override {
    if (!deleted_ && name == victim_) deleted_ = inner_.EraseIn(dir, name) == dos::kOk;
    return inner_.OpenIn(dir, name, openMode, handle, size);
  }
  bool Deleted() const { return deleted_; }

 private:
  std::string victim_;
  bool deleted_ = false;
};

// The reader opens only a file that is there: it never makes the message
// again as an empty file, which a tosser would then take for a message.
TEST(MsgDirFailure, MessageDeletedAsItIsOpenedReadsAsMissingAndStaysDeleted) {
  AreaDir dir;
  dir.Write("2.MSG", msgtest::StoredText(std::string("Hi\r") + '\0'));
  dir.Write("3.MSG", msgtest::StoredText(std::string("Ho\r") + '\0'));
  auto area = dir.Open();
  area->FindFrom(2);
  DeletingEnv env(platform::CurrentEnv(), "2.MSG");
  platform::ScopedEnv scoped(env);
  area->ReadHeader();
  ASSERT_TRUE(env.Deleted());
  EXPECT_TRUE(area->IsRemoved());
  EXPECT_EQ(area->FromName(), "");
  EXPECT_EQ(area->NextLine(79), "");
  EXPECT_TRUE(area->AtTextEnd());
  area->MarkReceived(true);  // nothing to change
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"3.MSG"});

  area->FindNext();
  area->ReadHeader();
  EXPECT_EQ(area->NextLine(79), "Ho");
}

}  // namespace
