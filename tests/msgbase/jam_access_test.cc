// Reading a JAM base that others share: a base the user may only read, a
// base that grows while it is read, and the reply links of a message.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "../support/child_processes.h"
#include "../support/unprivileged.h"
#include "jam_fixture.h"

namespace {

using jamtest::JamTest;
using jamtest::RawMessage;
using msgbase::JamArea;
namespace jam_error = msgbase::jam_error;

// Each check the unprivileged reader makes, by the exit code it ends with
// when the check fails.
enum ReaderFailure : int {
  kWritableAnyway = 10,  // the base opened for writing: the test shows nothing
  kDidNotOpen,
  kWrongMessages,
  kWrongLastRead,
  kSaveNotRefused,
  kLastReadNotRefused,
  kRewriteNotRefused,
  kDeleteNotRefused,
};

// A base whose files are mode 0444 in a directory of mode 0555, read by a
// user who owns none of it: the files open read-only, every message reads,
// and every change is refused with the store's own word, before any file is
// touched.
TEST_F(JamTest, BaseTheUserMayOnlyReadStillReads) {
  {
    auto area = NewBase();
    for (const char* subject : {"one", "two"}) {
      area->BeginNewMessage();
      area->AppendControlLine(std::string("\x01MSGID: 1:2/3 ") + subject);
      area->AppendLine(std::string("text ") + subject);
      area->PutToName("Sysop");
      area->PutSubject(subject);
      ASSERT_EQ(area->SaveMessage(), 0);
    }
    area->StoreLastRead(7, 2);
    ASSERT_EQ(area->LastError(), 0);
  }
  const std::set<std::string> names = DirectoryNames();
  std::map<std::string, std::string> before;
  for (const std::string& name : names) {
    before[name] = tree_.ReadFile(name);
    ASSERT_EQ(chmod((tree_.Root() / name).c_str(), 0444), 0);
  }
  ASSERT_EQ(chmod(tree_.Root().c_str(), 0555), 0);
  // The reader must reach the directory: every directory above it is
  // searchable by others.
  const std::string base = BasePath();

  testsupport::ChildProcesses reader;
  ASSERT_TRUE(reader.Start([&base] {
    if (!testsupport::BecomeNobody()) return 2;
    platform::ScopedEnv host(platform::HostEnv());
    {
      JamArea writable;
      writable.AssignPath(base);
      if (writable.OpenArea() == 0) return static_cast<int>(kWritableAnyway);
    }
    JamArea area;
    area.AssignPath(base);
    area.SetAccess(msgbase::AreaAccess::kReadOnly);
    if (area.OpenArea() != 0) return static_cast<int>(kDidNotOpen);
    std::string seen;
    for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
      area.ReadHeader();
      if (area.LastError() != 0) return static_cast<int>(kWrongMessages);
      seen += area.Subject() + "/" + area.MsgIdText() + "/" + area.NextTextLine(79) + ";";
    }
    if (seen != "one/1:2/3 one/text one;two/1:2/3 two/text two;") {
      return static_cast<int>(kWrongMessages);
    }
    if (area.LastReadOf(7) != 2 || area.LastError() != 0) return static_cast<int>(kWrongLastRead);

    area.BeginNewMessage();
    area.AppendLine("refused");
    const msgbase::ErrorWord saved = area.SaveMessage();
    if (saved != jam_error::kReadOnly || area.OperationError().owner != msgbase::ErrorOwner::kJam) {
      return static_cast<int>(kSaveNotRefused);
    }
    area.StoreLastRead(7, 1);
    if (area.LastError() != jam_error::kReadOnly) return static_cast<int>(kLastReadNotRefused);
    area.FindFrom(1);
    area.ReadHeader();
    area.MarkReceived(true);
    area.RewriteHeader();
    if (area.LastError() != jam_error::kReadOnly) return static_cast<int>(kRewriteNotRefused);
    area.DeleteMessage();
    if (area.LastError() != jam_error::kReadOnly) return static_cast<int>(kDeleteNotRefused);
    return area.CloseArea() == 0 ? 0 : 3;
  }));
  const ::testing::AssertionResult ended = reader.AllEndWell();
  ASSERT_EQ(chmod(tree_.Root().c_str(), 0755), 0);
  EXPECT_TRUE(ended) << "see ReaderFailure for the exit code";
  EXPECT_EQ(DirectoryNames(), names);
  for (const auto& [name, bytes] : before) EXPECT_EQ(tree_.ReadFile(name), bytes) << name;
  EXPECT_EQ(msgbase::ErrorWordText({msgbase::ErrorOwner::kJam, jam_error::kReadOnly}),
            "error 1101 (the base is open for reading only)");
}

// Another program appends messages while a reader goes through the base:
// the reader, at the end of what it knew, finds them, their headers and
// their texts, although the index, header and text windows it holds were
// read before they existed.
TEST_F(JamTest, MessagesAppendedWhileReadingAreSeen) {
  auto post = [this](const std::string& subject, std::size_t length) {
    testsupport::ChildProcesses poster;
    ASSERT_TRUE(poster.Start([this, subject, length] {
      JamArea area;
      area.AssignPath(BasePath());
      if (area.OpenArea() != 0) return 1;
      area.BeginNewMessage();
      area.AppendLine(std::string(length, 'x') + " " + subject);
      area.PutToName("Sysop");
      area.PutSubject(subject);
      return area.SaveMessage() == 0 ? 0 : 2;
    }));
    ASSERT_TRUE(poster.AllEndWell());
  };
  { NewBase(); }
  post("one", 10);
  auto reader = OpenBase();
  reader->FindFrom(1);
  ASSERT_TRUE(reader->FindOk());
  reader->ReadHeader();
  EXPECT_EQ(reader->Subject(), "one");
  EXPECT_EQ(AllText(*reader), std::string(10, 'x') + " one\r");
  reader->FindNext();
  EXPECT_FALSE(reader->FindOk());

  for (const std::string subject : {"two", "three"}) {
    SCOPED_TRACE(subject);
    post(subject, subject == "two" ? 20 : 70000);  // the last beyond one text window
    reader->FindFrom(subject == "two" ? 2 : 3);    // where the reader stopped
    ASSERT_TRUE(reader->FindOk());
    reader->ReadHeader();
    EXPECT_EQ(reader->LastError(), 0);
    EXPECT_EQ(reader->Subject(), subject);
    const std::string text = AllText(*reader);
    EXPECT_EQ(text.size(), (subject == "two" ? 20u : 70000u) + 1 + subject.size() + 1);
    EXPECT_TRUE(text.ends_with(" " + subject + "\r"));
  }
  EXPECT_EQ(reader->HighestNumber(), 3);
  EXPECT_EQ(reader->HighestActive(), 3);
}

// The reply links of a message read as the header holds them.
TEST_F(JamTest, ReplyLinksReadBack) {
  RawMessage original, reply;
  original.subfields = {{3, "Sysop"}};
  reply.subfields = {{3, "Sysop"}};
  jamtest::RawBase base = jamtest::BuildRawBase({original, reply});
  jamtest::Put32(base.jhr, 1024 + 28, 2);                        // Reply1st of message 1
  jamtest::Put32(base.jhr, 1024 + 32, 5);                        // ReplyNext of message 1
  jamtest::Put32(base.jhr, jamtest::U32(base.jdx, 12) + 24, 1);  // ReplyTo of message 2
  PutRawBase(base);
  auto area = OpenBase();
  struct Links {
    std::int32_t replyTo, firstReply, nextSibling;
    bool operator==(const Links&) const = default;
  };
  std::vector<Links> links;
  for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
    area->ReadHeader();
    links.push_back({area->ReplyTo(), area->FirstReply(), area->NextSiblingReply()});
  }
  EXPECT_TRUE(links == (std::vector<Links>{{0, 2, 5}, {1, 0, 0}}));
}

}  // namespace
