// A JAM base stays sound whatever stops a post: a program killed at any
// write, an index record left behind by a post cut short, messages whose
// writer stopped before their end, a failed post into such a base, a base
// grown to the limit of what readers reach, odd numbering, a half-made base,
// and changes asked of a message whose header was not read.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "../support/child_processes.h"
#include "../support/fault_env.h"
#include "jam_fixture.h"

namespace {

using jamtest::JamTest;
using jamtest::LE32;
using jamtest::Put32;
using jamtest::RawMessage;
using jamtest::RawSubfield;
using jamtest::U32;
using msgbase::JamArea;
using testsupport::Op;
namespace jam_error = msgbase::jam_error;
namespace dos = platform::dos;

std::string Signature() { return std::string("JAM\0", 4); }

// TxtOffset of message n (numbered from 1) of a raw base.
std::uint32_t TextOffsetOf(const jamtest::RawBase& base, int n) {
  return U32(base.jhr, U32(base.jdx, n * 8 - 4) + 60);
}

// Appends index records that all point at the header of message 1, as a
// damaged base can hold them.
void PointAtFirstHeader(jamtest::RawBase& base, int records) {
  for (int i = 0; i < records; ++i) base.jdx += LE32(jamtest::kSysopCrc) + LE32(U32(base.jdx, 4));
}

// `count` messages to the sysop, each with the subject "old" and the text.
std::vector<RawMessage> OldMessages(std::size_t count, const std::string& text) {
  std::vector<RawMessage> messages(count);
  for (RawMessage& message : messages) {
    message.subfields = {{3, "Sysop"}, {6, "old"}};
    message.text = text;
  }
  return messages;
}

void Compose(JamArea& area, const std::string& subject, std::size_t textLength = 20) {
  area.BeginNewMessage();
  area.AppendControlLine("\x01MSGID: 1:2/3 " + subject);
  area.AppendLine(std::string(textLength, 't') + " " + subject);
  area.PutToName("Sysop");
  area.PutSubject(subject);
}

class JamCrashTest : public JamTest {
 protected:
  // Reads the base as a reader would and checks that every index record
  // points at a header of its own number, that no header serves two numbers,
  // and that each message's text is its own. Gives the subjects in number
  // order.
  std::vector<std::string> ReadEveryMessage() {
    const std::string jhr = File("jhr"), jdx = File("jdx");
    std::vector<std::string> subjects;
    std::set<std::uint32_t> headers;
    auto area = OpenBase();
    for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
      area->ReadHeader();
      EXPECT_EQ(area->LastError(), 0);
      const std::uint32_t hdrOffset = U32(jdx, (area->MsgNumber() - 1) * 8 + 4);
      EXPECT_TRUE(headers.insert(hdrOffset).second) << "two numbers share header " << hdrOffset;
      EXPECT_EQ(jhr.substr(hdrOffset, 4), Signature());
      subjects.push_back(area->Subject());
      const std::string text = AllText(*area);
      EXPECT_TRUE(text.ends_with(" " + area->Subject() + "\r")) << text.substr(0, 200);
    }
    return subjects;
  }

  // What a reader reads of every message: its number, names, subject and
  // every character of its text, control lines first.
  std::vector<std::string> Readings() {
    std::vector<std::string> readings;
    auto area = OpenBase();
    for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
      area->ReadHeader();
      readings.push_back(std::to_string(area->MsgNumber()) + "|" + area->FromName() + "|" +
                         area->ToName() + "|" + area->Subject() + "|" + AllText(*area));
    }
    return readings;
  }
};

// The program stops at the k-th write of a post, for every k: nothing is
// written from there on, not even the undoing of what was written. The base
// reads with the message either complete or absent, and the next post is
// numbered and placed right. A post stopped with its text and header whole
// but before its index record is indexed by the next post, which says so.
TEST_F(JamCrashTest, PostStoppedAtAnyWriteLeavesASoundBase) {
  for (std::size_t textLength : {20u, 9000u}) {  // without and with the spill file
    int mends = 0;
    for (int k = 1;; ++k) {
      SCOPED_TRACE("write " + std::to_string(k) + " of a text of " + std::to_string(textLength));
      ClearDirectory();
      {
        auto area = NewBase();
        for (const char* subject : {"one", "two"}) {
          Compose(*area, subject);
          ASSERT_EQ(area->SaveMessage(), 0);
        }
      }
      bool stopped = false;
      {
        testsupport::FaultInjectingEnv faults(clock_);
        platform::ScopedEnv scoped(faults);
        auto area = OpenBase();
        faults.FailFrom(Op::Write, faults.Calls(Op::Write) + k, dos::kDiskWrite);
        faults.FailFrom(Op::Truncate, 1, dos::kDiskWrite);
        Compose(*area, "three", textLength);
        area->SaveMessage();
        stopped = faults.FaultsInjected() > 0;
      }  // the stopped program's files close, its lock goes with them
      std::vector<std::string> subjects = ReadEveryMessage();
      ASSERT_TRUE(subjects == (std::vector<std::string>{"one", "two"}) ||
                  subjects == (std::vector<std::string>{"one", "two", "three"}))
          << ::testing::PrintToString(subjects);
      const bool kept = subjects.size() == 3;

      auto area = OpenBase();
      Compose(*area, "four");
      ASSERT_EQ(area->SaveMessage(), 0);
      const bool mended = area->SaveRepair().code == jam_error::kUnindexedHeadersIndexed;
      if (mended) subjects.push_back("three");
      mends += mended ? 1 : 0;
      EXPECT_TRUE(!mended || !kept);
      EXPECT_EQ(area->MsgNumber(), kept || mended ? 4 : 3);
      subjects.push_back("four");
      EXPECT_EQ(ReadEveryMessage(), subjects);
      if (!stopped) break;  // the post got through every write
    }
    EXPECT_EQ(mends, 1) << "one write, the index record's, falls between header and index";
  }
}

// A tosser appends text, header and index record under the base's lock (a
// classic fcntl lock on the header file's first byte), and writes the
// counters of the header block back only later, without the lock. Beside
// it, saves of our own lose no message of its and none of theirs.
TEST_F(JamCrashTest, ATosserBesideOurSavesLosesNoMessage) {
  { NewBase(); }
  constexpr int kTossed = 300, kSavers = 2, kEach = 30;
  testsupport::ScopedRetries patient({60000, 1});
  testsupport::ChildProcesses programs;
  ASSERT_TRUE(programs.Start([this] {
    const int jhr = ::open((BasePath() + ".jhr").c_str(), O_RDWR);
    const int jdt = ::open((BasePath() + ".jdt").c_str(), O_RDWR);
    const int jdx = ::open((BasePath() + ".jdx").c_str(), O_RDWR);
    if (jhr < 0 || jdt < 0 || jdx < 0) return 2;
    std::minstd_rand pause(11);
    const auto lock = [jhr](short type) {
      struct flock region = {};
      region.l_type = type;
      region.l_whence = SEEK_SET;
      region.l_len = 1;
      return ::fcntl(jhr, F_SETLKW, &region) == 0;
    };
    for (int i = 0; i < kTossed; ++i) {
      if (!lock(F_WRLCK)) return 3;
      std::string block(1024, '\0');
      if (::pread(jhr, block.data(), block.size(), 0) != 1024) return 4;
      const off_t textAt = ::lseek(jdt, 0, SEEK_END);
      const off_t headerAt = ::lseek(jhr, 0, SEEK_END);
      const off_t indexAt = ::lseek(jdx, 0, SEEK_END);
      const std::string subject = "tossed " + std::to_string(i);
      const std::string text = std::string(20, 't') + " " + subject + "\r";
      std::string subfields;
      for (const RawSubfield& field : std::vector<RawSubfield>{{3, "Sysop"}, {6, subject}}) {
        subfields += jamtest::SubfieldBytes(field);
      }
      const std::uint32_t number = U32(block, 20) + static_cast<std::uint32_t>(indexAt / 8);
      const std::string header =
          Signature() + jamtest::LE16(1) + jamtest::LE16(0) +
          LE32(static_cast<std::uint32_t>(subfields.size())) + LE32(0) + LE32(0xFFFFFFFF) +
          LE32(0xFFFFFFFF) + LE32(0) + LE32(0) + LE32(0) + LE32(0) + LE32(0) + LE32(0) +
          LE32(number) + LE32(0) + LE32(0) + LE32(static_cast<std::uint32_t>(textAt)) +
          LE32(static_cast<std::uint32_t>(text.size())) + LE32(0xFFFFFFFF) + LE32(0) + subfields;
      const std::string record =
          LE32(jamtest::kSysopCrc) + LE32(static_cast<std::uint32_t>(headerAt));
      if (::pwrite(jdt, text.data(), text.size(), textAt) != static_cast<ssize_t>(text.size()) ||
          ::pwrite(jhr, header.data(), header.size(), headerAt) !=
              static_cast<ssize_t>(header.size()) ||
          ::pwrite(jdx, record.data(), 8, indexAt) != 8) {
        return 5;
      }
      lock(F_UNLCK);
      ::usleep(static_cast<useconds_t>(pause() % 1500));
      // The counters, late and without the lock, from the block read before.
      Put32(block, 12, U32(block, 12) + 1);
      Put32(block, 8, U32(block, 8) + 1);
      if (::pwrite(jhr, block.data(), 1024, 0) != 1024) return 6;
    }
    return 0;
  }));
  for (int saver = 0; saver < kSavers; ++saver) {
    ASSERT_TRUE(programs.Start([this, saver] {
      JamArea area;
      area.AssignPath(BasePath());
      if (area.OpenArea() != 0) return 2;
      for (int i = 0; i < kEach; ++i) {
        Compose(area, "ours " + std::to_string(saver) + " " + std::to_string(i));
        if (area.SaveMessage() != 0) return 1;
        ::usleep(8000);
      }
      return 0;
    }));
  }
  ASSERT_TRUE(programs.AllEndWell());

  const std::vector<std::string> subjects = ReadEveryMessage();
  const std::set<std::string> seen(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects.size(), seen.size());
  for (int i = 0; i < kTossed; ++i) EXPECT_EQ(seen.count("tossed " + std::to_string(i)), 1u);
  for (int saver = 0; saver < kSavers; ++saver) {
    for (int i = 0; i < kEach; ++i) {
      EXPECT_EQ(seen.count("ours " + std::to_string(saver) + " " + std::to_string(i)), 1u);
    }
  }
}

// A real program killed at an arbitrary moment of its posts, again and
// again: after each kill every reader reads the base, and the next post
// follows the messages there, none lost or doubled.
TEST_F(JamCrashTest, KilledPosterLeavesASoundBase) {
  { NewBase(); }
  platform::ScopedEnv host(platform::HostEnv());
  int saved = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(progress[0]);
      JamArea area;
      area.AssignPath(BasePath());
      if (area.OpenArea() != 0) _exit(99);
      for (int i = 0;; ++i) {
        Compose(area, "r" + std::to_string(round) + "m" + std::to_string(i), i % 3 ? 10 : 5000);
        if (area.SaveMessage() != 0) _exit(98);
        if (write(progress[1], "s", 1) != 1) _exit(97);
      }
    }
    close(progress[1]);
    char byte = 0;
    for (int i = 0; i < 1 + round % 4; ++i) ASSERT_EQ(read(progress[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(progress[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the poster ended by itself: " << status;

    std::vector<std::string> subjects = ReadEveryMessage();
    ASSERT_GE(subjects.size(), static_cast<std::size_t>(saved + 1 + round % 4));
    std::set<std::string> distinct(subjects.begin(), subjects.end());
    EXPECT_EQ(distinct.size(), subjects.size()) << "a message is doubled";
    auto area = OpenBase();
    Compose(*area, "after" + std::to_string(round));
    ASSERT_EQ(area->SaveMessage(), 0);
    // A kill between a header and its index record left a message the post
    // indexes first.
    const std::size_t mended =
        area->SaveRepair().code == jam_error::kUnindexedHeadersIndexed ? 1 : 0;
    EXPECT_EQ(area->MsgNumber(), static_cast<std::int32_t>(subjects.size() + mended + 1));
    saved = static_cast<int>(subjects.size() + mended + 1);
  }
  EXPECT_EQ(static_cast<int>(ReadEveryMessage().size()), saved);
}

// An index record at the end that points at or beyond the end of the header
// file, or at no header, is what an older writer killed between index record
// and header leaves. The next post marks it deleted instead of giving its
// own header to two numbers.
TEST_F(JamCrashTest, OrphanIndexRecordAtTheEndIsMarkedDeleted) {
  struct Case {
    const char* name;
    std::uint32_t (*pointsAt)(std::uint32_t headerFileSize);
  };
  const Case cases[] = {
      {"AtTheEnd", [](std::uint32_t end) { return end; }},
      {"BeyondTheEnd", [](std::uint32_t end) { return end + 500; }},
      {"AcrossTheEnd", [](std::uint32_t end) { return end - 20; }},
      {"AtNoHeader", [](std::uint32_t) { return 1024u + 4; }},  // inside message 1's header
      {"AtTheHeaderBlock", [](std::uint32_t) { return 0u; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDirectory();
    RawMessage one, two;
    one.subfields = {{3, "Sysop"}, {6, "one"}};
    two.subfields = {{3, "Sysop"}, {6, "two"}};
    jamtest::RawBase base = jamtest::BuildRawBase({one, two});
    base.jdx +=
        LE32(jamtest::kSysopCrc) + LE32(c.pointsAt(static_cast<std::uint32_t>(base.jhr.size())));
    PutRawBase(base);

    auto area = OpenBase();
    area->BeginNewMessage();
    area->PutToName("Sysop");
    area->PutSubject("four");
    area->AppendLine("text four");
    ASSERT_EQ(area->SaveMessage(), 0);
    EXPECT_EQ(area->MsgNumber(), 4);
    EXPECT_EQ(area->SaveRepair().code, jam_error::kOrphansSkipped);  // the sysop hears of it
    EXPECT_EQ(area->SaveRepair().owner, msgbase::ErrorOwner::kJam);
    const std::string jdx = File("jdx");
    EXPECT_EQ(jdx.substr(16, 8), std::string(8, '\xFF'));
    EXPECT_EQ(U32(jdx, 28), base.jhr.size());
    EXPECT_EQ(U32(File("jhr"), 8), 2u + 1 + 1);  // ModCounter: the record skipped, the post
    EXPECT_EQ(U32(File("jhr"), 12), 3u);         // ActiveMsgs: the orphan was never counted

    std::vector<std::string> subjects;
    auto reader = OpenBase();
    for (reader->FindFrom(1); reader->FindOk(); reader->FindNext()) {
      reader->ReadHeader();
      EXPECT_EQ(reader->LastError(), 0);
      subjects.push_back(reader->Subject());
    }
    EXPECT_EQ(subjects, (std::vector<std::string>{"one", "two", "four"}));
  }
}

// A writer stopped within a header leaves the header file ending in part of
// it. A record before the last message's that points there reads nothing;
// the post's header, appended behind, would become the rest of that header
// and a message no one wrote would read under the record's number. The
// record is marked deleted instead, and the part left stays in the file.
TEST_F(JamCrashTest, RecordOfAHeaderCutByTheFileEndStaysUnread) {
  RawMessage one, two;
  one.subfields = {{3, "Sysop"}, {6, "one"}};
  two.subfields = {{3, "Sysop"}, {6, "two"}};
  jamtest::RawBase base = jamtest::BuildRawBase({one, two});
  const auto cut = static_cast<std::uint32_t>(base.jhr.size());
  base.jhr += base.jhr.substr(U32(base.jdx, 4), 54);  // the first 54 bytes of one's header
  base.jdx = base.jdx.substr(0, 8) + LE32(jamtest::kSysopCrc) + LE32(cut) + base.jdx.substr(8);
  PutRawBase(base);
  const std::vector<std::string> before = Readings();

  auto area = OpenBase();
  Compose(*area, "four");
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(area->MsgNumber(), 4);
  EXPECT_EQ(area->SaveRepair().code, jam_error::kOrphansSkipped);
  const std::string jdx = File("jdx");
  EXPECT_EQ(jdx.substr(8, 8), std::string(8, '\xFF'));
  EXPECT_EQ(File("jhr").substr(cut, 54), base.jhr.substr(cut));  // the part left is kept

  std::vector<std::string> after = Readings();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(after.back().starts_with("4|")) << after.back();
  after.pop_back();
  EXPECT_EQ(after, before);
}

// Where a writer stopped while writing the last messages, their headers
// and texts reach past the end of their files. A post does not put its
// header or text where those messages say theirs go on: it cuts them to
// what the files hold, which is all that was read of them before, so every
// message reads as it did and the new one reads its own text. The cut
// message is found also when it is not the last record's: later records
// may share an earlier header, or a message in the middle may have been
// rewritten with its text at the end; and once one is cut, so is any other
// message that reaches past the end (its text claiming bytes the last one
// claims too, say).
TEST_F(JamCrashTest, PostAfterMessagesCutShortLeavesThemAsTheyRead) {
  struct Case {
    const char* name;
    void (*damage)(jamtest::RawBase& base);
    std::int32_t newNumber = 4;
  };
  const Case cases[] = {
      {"LastTextCut", [](jamtest::RawBase& b) { b.jdt.resize(TextOffsetOf(b, 3) + 4); }},
      {"TextsOfTheLastTwoCut", [](jamtest::RawBase& b) { b.jdt.resize(TextOffsetOf(b, 2) + 4); }},
      {"LastTextMissing", [](jamtest::RawBase& b) { b.jdt.resize(TextOffsetOf(b, 3) - 3); }},
      {"LastHeaderCutInItsSubfields", [](jamtest::RawBase& b) { b.jhr.resize(b.jhr.size() - 3); }},
      {"CutBeforeAMessageWithoutText",
       [](jamtest::RawBase& b) {
         b.jdt.resize(TextOffsetOf(b, 2) + 4);
         jamtest::Put32(b.jhr, U32(b.jdx, 20) + 60, static_cast<std::uint32_t>(b.jdt.size()));
         jamtest::Put32(b.jhr, U32(b.jdx, 20) + 64, 0);
       }},
      {"CutBeforeADeletedMessage",
       [](jamtest::RawBase& b) {
         b.jdt.resize(TextOffsetOf(b, 2) + 4);
         b.jdx.replace(16, 8, std::string(8, '\xFF'));
       }},
      {"TextCutBeforeRecordsSharingTheFirstHeader",
       [](jamtest::RawBase& b) {
         b.jdt.resize(TextOffsetOf(b, 3) + 4);
         PointAtFirstHeader(b, 2);
       },
       6},
      {"SubfieldsCutBeforeRecordsSharingTheFirstHeader",
       [](jamtest::RawBase& b) {
         b.jhr.resize(b.jhr.size() - 3);
         PointAtFirstHeader(b, 1);
       },
       5},
      {"EarlierTextPastTheEndBesideTheCutLast",
       [](jamtest::RawBase& b) {
         b.jdt.resize(TextOffsetOf(b, 3) + 4);
         jamtest::Put32(b.jhr, U32(b.jdx, 4) + 60, static_cast<std::uint32_t>(b.jdt.size() + 3));
       }},
      {"MiddleMessageRewrittenAtTheEndAndCut",
       [](jamtest::RawBase& b) {
         const std::uint32_t header = U32(b.jdx, 12);
         const std::string text = "text of two, written again\r";
         jamtest::Put32(b.jhr, header + 60, static_cast<std::uint32_t>(b.jdt.size()));
         jamtest::Put32(b.jhr, header + 64, static_cast<std::uint32_t>(text.size()));
         b.jdt += text.substr(0, 9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDirectory();
    std::vector<RawMessage> messages(3);
    const char* subjects[] = {"one", "two", "three"};
    for (std::size_t i = 0; i < messages.size(); ++i) {
      messages[i].subfields = {{2, "Joe"}, {3, "Sysop"}, {6, subjects[i]}};
      messages[i].text = std::string("text of ") + subjects[i] + "\r";
    }
    jamtest::RawBase base = jamtest::BuildRawBase(messages);
    c.damage(base);
    PutRawBase(base);
    const std::vector<std::string> before = Readings();

    auto area = OpenBase();
    Compose(*area, "four");
    ASSERT_EQ(area->SaveMessage(), 0);
    EXPECT_EQ(area->MsgNumber(), c.newNumber);
    EXPECT_EQ(area->SaveRepair().code, jam_error::kCutMessagesClosed);

    std::vector<std::string> after = Readings();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.back().starts_with(std::to_string(c.newNumber) + "|")) << after.back();
    EXPECT_TRUE(after.back().ends_with(std::string(20, 't') + " four\r")) << after.back();
    after.pop_back();
    EXPECT_EQ(after, before);
    // Every header and text now lies within its file.
    const std::string jhr = File("jhr"), jdx = File("jdx"), jdt = File("jdt");
    for (std::size_t at = 0; at + 8 <= jdx.size(); at += 8) {
      const std::uint32_t header = U32(jdx, at + 4);
      if (header == 0xFFFFFFFF) continue;
      EXPECT_LE(header + 76 + U32(jhr, header + 8), jhr.size()) << at / 8 + 1;
      EXPECT_LE(std::uint64_t{U32(jhr, header + 60)} + U32(jhr, header + 64), jdt.size())
          << at / 8 + 1;
    }
  }
}

// Deleting the last message leaves its header and text at the ends of the
// files, with no record standing for them: the next post finds them right
// behind the header of the message before, rather than reading every header
// of the base, and a text cut short there is still mended.
TEST_F(JamCrashTest, PostAfterTheLastMessageWasDeletedLooksAtFewHeaders) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "deleted text cut short" : "deleted text whole");
    ClearDirectory();
    jamtest::RawBase base = jamtest::BuildRawBase(OldMessages(300, "text of old\r"));
    base.jdx.replace(base.jdx.size() - 8, 8, std::string(8, '\xFF'));  // as DeleteMessage marks it
    if (cut) base.jdt.resize(base.jdt.size() - 4);
    PutRawBase(base);

    testsupport::FaultInjectingEnv faults(clock_);
    platform::ScopedEnv scoped(faults);
    auto area = OpenBase();
    Compose(*area, "new");
    const int readsBefore = faults.Calls(Op::Read);
    ASSERT_EQ(area->SaveMessage(), 0);
    EXPECT_LT(faults.Calls(Op::Read) - readsBefore, 20);
    EXPECT_EQ(area->SaveRepair().code, cut ? jam_error::kCutMessagesClosed : 0);
    EXPECT_EQ(area->MsgNumber(), 301);
  }
}

// A post that fails leaves a damaged base byte for byte as it was, the
// repairs it made on its way taken back with everything else: whether it is
// refused before it writes (no number left, a header that could not be cut
// without changing another) or a write fails at any step.
TEST_F(JamCrashTest, FailedPostIntoADamagedBaseChangesNothing) {
  auto damagedBase = [this](std::uint32_t baseMsgNum) {
    ClearDirectory();
    jamtest::RawBase base = jamtest::BuildRawBase(OldMessages(2, "old text\r"), baseMsgNum);
    base.jdt.resize(base.jdt.size() - 3);  // the last text cut
    base.jdx += LE32(jamtest::kSysopCrc) + LE32(static_cast<std::uint32_t>(base.jhr.size()));
    base.jhr.append(76, '\0');  // the orphan points at zeros
    PutRawBase(base);
    return base;
  };
  auto unchanged = [this](const jamtest::RawBase& base) {
    EXPECT_EQ(File("jhr"), base.jhr);
    EXPECT_EQ(File("jdt"), base.jdt);
    EXPECT_EQ(File("jdx"), base.jdx);
    EXPECT_EQ(File("jlr"), "");
  };

  {
    SCOPED_TRACE("no number left");
    const jamtest::RawBase base = damagedBase(0x7FFFFFFE);
    auto area = OpenBase();
    Compose(*area, "new");
    EXPECT_EQ(area->SaveMessage(), jam_error::kNumbersUsedUp);
    unchanged(base);
  }
  {
    SCOPED_TRACE("the first header's subfields run over the second");
    jamtest::RawBase base = damagedBase(1);
    Put32(base.jhr, 1024 + 8, 400);
    PutRawBase(base);
    auto area = OpenBase();
    Compose(*area, "new");
    const msgbase::ErrorWord result = area->SaveMessage();
    EXPECT_EQ(result, jam_error::kHeadersOverlap);
    EXPECT_EQ(msgbase::ErrorWordText(area->OperationError()),
              "error 1110 (a message header's subfields run over another header; the base needs "
              "repair)");
    unchanged(base);
  }
  {
    // The walk from the end stops at the last message, whose subfields the
    // end of the header file cuts; the first message's run over its header.
    SCOPED_TRACE("an earlier header's subfields run over the cut last one");
    ClearDirectory();
    jamtest::RawBase base = jamtest::BuildRawBase(OldMessages(3, "old text\r"));
    base.jhr.resize(base.jhr.size() - 3);
    Put32(base.jhr, 1024 + 8, static_cast<std::uint32_t>(base.jhr.size() - 1024 - 76));
    PutRawBase(base);
    auto area = OpenBase();
    Compose(*area, "new");
    EXPECT_EQ(area->SaveMessage(), jam_error::kHeadersOverlap);
    EXPECT_EQ(File("jhr"), base.jhr);
    EXPECT_EQ(File("jdt"), base.jdt);
    EXPECT_EQ(File("jdx"), base.jdx);
  }
  for (int k = 1;; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " fails");
    const jamtest::RawBase base = damagedBase(1);
    testsupport::FaultInjectingEnv faults(clock_);
    platform::ScopedEnv scoped(faults);
    auto area = OpenBase();
    faults.FailNth(Op::Write, faults.Calls(Op::Write) + k, dos::kDiskWrite);
    Compose(*area, "new", 9000);
    const msgbase::ErrorWord result = area->SaveMessage();
    if (faults.FaultsInjected() == 0) {
      EXPECT_EQ(result, 0);
      break;
    }
    // The header block, written once more as the lock is let go, may fail
    // after the message and its counters are in.
    if (result == 0) continue;
    EXPECT_EQ(result, dos::kDiskWrite);
    area.reset();
    unchanged(base);
  }
}

// A text or header that would end beyond 2 GiB is refused, as readers take
// offsets as signed 32-bit numbers (and beyond 4 GiB the offset would wrap
// onto another message); one that ends just inside is saved and reads back.
// The files are sparse: only the message's own bytes take room.
TEST_F(JamCrashTest, MessageBeyondTwoGibibytesIsRefused) {
  struct Case {
    const char* file;
    std::int64_t size;
    bool saved;
  };
  constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;
  const Case cases[] = {
      {"jdt", kTwoGiB - 1 - 10, true},  // "tail text\r" ends at the last byte readers reach
      {"jdt", kTwoGiB - 10, false},
      {"jdt", std::int64_t{1} << 32, false},
      {"jhr", kTwoGiB - 1 - 76 - 8 - 5, true},  // the header with its RECEIVERNAME fits
      {"jhr", kTwoGiB - 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.size));
    ClearDirectory();
    { NewBase(); }
    const std::filesystem::path grown = tree_.Root() / ("private." + std::string(c.file));
    std::filesystem::resize_file(grown, static_cast<std::uintmax_t>(c.size));
    const std::string jdx = File("jdx");

    auto area = OpenBase();
    area->BeginNewMessage();
    area->AppendLine("tail text");
    area->PutToName("Sysop");
    const msgbase::ErrorWord result = area->SaveMessage();
    if (!c.saved) {
      EXPECT_EQ(result, jam_error::kBaseFull);
      EXPECT_EQ(msgbase::ErrorWordText(area->OperationError()),
                "error 1103 (the message would lie beyond 2 GiB of the text or header file)");
      EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(grown)), c.size);
      EXPECT_EQ(File("jdx"), jdx);
      EXPECT_EQ(area->HighestNumber(), 0);
      continue;
    }
    ASSERT_EQ(result, 0);
    auto reader = OpenBase();
    reader->FindFrom(1);
    reader->ReadHeader();
    EXPECT_EQ(reader->LastError(), 0);
    EXPECT_EQ(reader->ToName(), "Sysop");
    EXPECT_EQ(AllLines(*reader), (std::vector<std::string>{"tail text"}));
  }
}

// Message numbers stay where readers reach them: an empty base numbered from
// 0 starts at 1, and a base whose next number would pass 2^31 - 1 takes no
// more messages.
TEST_F(JamCrashTest, NumbersStayWithinWhatReadersReach) {
  struct Case {
    std::uint32_t baseMsgNum;
    int messages;
    msgbase::ErrorWord result;
    std::uint32_t baseAfter;
    std::int32_t number;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1},
      {0, 2, 0, 0, 2},  // message 0 was there before; the new one is 2
      {0x7FFFFFFE, 1, 0, 0x7FFFFFFE, 0x7FFFFFFF},
      {0x7FFFFFFF, 1, jam_error::kNumbersUsedUp, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baseMsgNum + c.messages);
    ClearDirectory();
    std::vector<RawMessage> messages(static_cast<std::size_t>(c.messages));
    for (RawMessage& message : messages) message.subfields = {{3, "Sysop"}};
    PutRawBase(jamtest::BuildRawBase(messages, c.baseMsgNum));
    const std::string jdx = File("jdx");

    auto area = OpenBase();
    area->BeginNewMessage();
    area->PutToName("Sysop");
    area->PutSubject("new");
    EXPECT_EQ(area->SaveMessage(), c.result);
    EXPECT_EQ(U32(File("jhr"), 20), c.baseAfter);
    if (c.result != 0) {
      EXPECT_EQ(File("jdx"), jdx);
      continue;
    }
    EXPECT_EQ(area->MsgNumber(), c.number);
    auto reader = OpenBase();
    reader->FindFrom(c.number);
    ASSERT_TRUE(reader->FindOk());
    reader->ReadHeader();
    EXPECT_EQ(reader->Subject(), "new");
    EXPECT_EQ(reader->MsgNumber(), c.number);
  }
}

// A header file without the signature is no JAM base: it does not open, and
// nothing is posted into it.
TEST_F(JamCrashTest, HeaderFileWithoutTheSignatureIsNoBase) {
  jamtest::RawBase base = jamtest::BuildRawBase({RawMessage{}});
  base.jhr.replace(0, 4, std::string(4, '\0'));
  PutRawBase(base);
  JamArea area;
  area.AssignPath(BasePath());
  const msgbase::ErrorWord result = area.OpenArea();
  EXPECT_EQ(result, jam_error::kNotABase);
  EXPECT_EQ(msgbase::ErrorWordText(area.OperationError()),
            "error 1102 (the header file (.JHR) is not a JAM header file)");
  EXPECT_EQ(area.SaveMessage(), dos::kAccessDenied);  // not open: no lock
  EXPECT_EQ(File("jhr"), base.jhr);
}

// Every failure while a base is made takes back the files made so far, so
// that the next attempt starts clean; the header file, which makes the
// base, never exists without the others.
TEST_F(JamCrashTest, CreateAreaFailingAtAnyStepLeavesNothing) {
  for (Op op : {Op::Create, Op::CreateNew, Op::CreateTemp, Op::Write, Op::Close, Op::Rename}) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(static_cast<int>(op) * 100 + k);
      ClearDirectory();
      testsupport::FaultInjectingEnv faults(clock_);
      platform::ScopedEnv scoped(faults);
      faults.FailNth(op, k, dos::kDiskWrite);
      JamArea area;
      area.AssignPath(BasePath());
      const msgbase::ErrorWord result = area.CreateArea(0, 0);
      if (faults.FaultsInjected() == 0) {
        EXPECT_EQ(result, 0);
        break;
      }
      if (result == 0) continue;  // a close of a file already whole: nothing lost
      EXPECT_TRUE(DirectoryNames().empty()) << ::testing::PrintToString(DirectoryNames());
      faults.ClearFaults();
      EXPECT_EQ(area.CreateArea(0, 0), 0);
      EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"private.jdt", "private.jdx",
                                                         "private.jhr", "private.jlr"}));
    }
  }
}

// Files of a base that lost its header file are not made part of a new
// base: an index would point into the new header file. Empty ones, as an
// interrupted create leaves them, are taken as they are.
TEST_F(JamCrashTest, CreateAreaOverStrayFiles) {
  PutFile("jdx", LE32(jamtest::kSysopCrc) + LE32(1024));
  JamArea area;
  area.AssignPath(BasePath());
  const msgbase::ErrorWord result = area.CreateArea(0, 0);
  EXPECT_EQ(result, jam_error::kStrayFiles);
  EXPECT_EQ(msgbase::ErrorWordText(area.OperationError()),
            "error 1106 (files of a base without its header file (.JHR) are in the way)");
  EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"private.jdx"}));
  EXPECT_EQ(File("jdx").size(), 8u);

  ClearDirectory();
  PutFile("jdt", "");
  PutFile("jlr", "");
  ASSERT_EQ(area.CreateArea(0, 0), 0);
  EXPECT_EQ(DirectoryNames(),
            (std::set<std::string>{"private.jdt", "private.jdx", "private.jhr", "private.jlr"}));
}

// RewriteHeader and DeleteMessage act on the current message. After a move
// without ReadHeader the buffer still holds the header read before: a
// rewrite is refused rather than written over the current message, and a
// deletion reads the current header first.
TEST_F(JamCrashTest, ChangesActOnTheCurrentMessageOnly) {
  {
    auto area = NewBase();
    for (const char* subject : {"one", "two", "three"}) {
      Compose(*area, subject);
      ASSERT_EQ(area->SaveMessage(), 0);
    }
  }
  auto area = OpenBase();
  area->FindFrom(1);
  area->ReadHeader();
  area->FindNext();  // message 2 is current; the buffer holds message 1's header
  const std::string jhr = File("jhr");
  area->MarkReceived(true);
  area->RewriteHeader();
  EXPECT_EQ(area->LastError(), jam_error::kNoCurrentHeader);
  EXPECT_EQ(File("jhr"), jhr);

  const std::uint32_t header2 = U32(File("jdx"), 12);
  area->DeleteMessage();
  EXPECT_EQ(area->LastError(), 0);
  const std::string jdx = File("jdx");
  EXPECT_EQ(jdx.substr(0, 8), LE32(jamtest::kSysopCrc) + LE32(1024));
  EXPECT_EQ(jdx.substr(8, 8), std::string(8, '\xFF'));
  const std::string after = File("jhr");
  EXPECT_EQ(after.substr(1024, header2 - 1024), jhr.substr(1024, header2 - 1024))
      << "message 1 is as it was";
  EXPECT_EQ(U32(after, header2 + 52), 0x80800000u);  // its own attributes, and deleted
  EXPECT_EQ(U32(after, header2 + 48), 2u);

  auto reader = OpenBase();
  std::vector<std::string> subjects;
  for (reader->FindFrom(1); reader->FindOk(); reader->FindNext()) {
    reader->ReadHeader();
    subjects.push_back(reader->Subject());
    EXPECT_FALSE(reader->IsRemoved()) << reader->Subject();
    EXPECT_FALSE(reader->HasReceived()) << reader->Subject();
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(U32(after, 12), 2u);  // ActiveMsgs
}

}  // namespace
