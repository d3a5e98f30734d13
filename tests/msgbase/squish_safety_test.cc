// A Squish base that is damaged, interrupted, shared or only readable: the
// store never writes a frame over data, leaves no half-made base, numbers no
// message out of reach, changes only the message asked for, and reads what
// the user may only read and what other programs add meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../support/child_processes.h"
#include "../support/fault_env.h"
#include "../support/unprivileged.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_layout.h"
#include "platform/dos_error.h"
#include "squish_test_fixture.h"

namespace msgbase::squishtest {
namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
using testsupport::FaultInjectingEnv;
using testsupport::Op;

class SquishSafetyTest : public SquishTest {
 protected:
  // The texts of every message, in index order.
  static std::vector<std::string> Texts(SquishArea& area) { return AllTexts(area, 100); }

  // Sender, recipient and text of every message, in index order.
  static std::vector<std::string> Contents(SquishArea& area) {
    std::vector<std::string> contents;
    const std::vector<std::string> texts = Texts(area);
    area.FindFrom(0);
    for (const std::string& text : texts) {
      area.ReadHeader();
      contents.push_back(area.FromName() + "|" + area.ToName() + "|" + text);
      area.FindNext();
    }
    return contents;
  }
};

// end_frame below the end of the data (a writer stopped before its base
// header was written) or inside the base header: the new message goes to the
// end of the data file, every earlier message stays, and the store says so.
TEST_F(SquishSafetyTest, AFrameIsNeverPlacedOverData) {
  for (std::uint32_t endFrame : {0u, 100u, 300u}) {
    SCOPED_TRACE(endFrame);
    auto area = Create();
    ASSERT_EQ(Save(*area, "Sysop", "December 1\r"), 0);
    ASSERT_EQ(Save(*area, "Sysop", "December 2\r"), 0);
    const std::size_t sizeBefore = Sqd().size();
    PatchFile(SqdPath(), 120, LE32(endFrame));

    auto writer = Open();
    ASSERT_EQ(Save(*writer, "Sysop", "December 9\r"), 0);
    EXPECT_EQ(writer->LastError(), squish_error::kEndFrameInsideData);
    const std::string sqd = Sqd();
    EXPECT_EQ(WalkChains(sqd).problem, "");
    EXPECT_EQ(WalkChains(sqd).messages.back(), sizeBefore);
    EXPECT_EQ(U32(sqd, 120), sqd.size());  // end_frame behind the new frame
    EXPECT_EQ(U16(sqd, 0), 256u);          // the base header kept
    EXPECT_EQ(Texts(*Open()),
              (std::vector<std::string>{"December 1\r", "December 2\r", "December 9\r"}));
    area.reset();
    writer.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

// A data file cut short inside its frames (a copy or a disk that ended
// early): a new frame goes behind everything the frames claim or are read to
// beyond the file's end, so no message reads on into it, and the store says
// so. Between the end of the file and the new frame the file holds zeros,
// which end a text and read as a header that is not there.
TEST_F(SquishSafetyTest, AFrameIsNeverPlacedInsideAFrameOfACutShortFile) {
  // One message "December 1" (its frame at 256, 250 bytes behind the frame
  // header, so the file ends at 534), damaged as each case says.
  constexpr std::uint32_t kFrame = 256, kFileEnd = 534;
  struct Case {
    const char* what;
    std::function<void(const fs::path& sqd, const fs::path& sqi)> damage;
    std::uint32_t newFrame;
    ErrorWord repair = squish_error::kDataFileCutShort;
  };
  const Case cases[] = {
      {"msg_length reaches past its frame and the text has no zero byte",
       [](const fs::path& sqd, const fs::path&) {
         PatchFile(sqd, kFrame + 16, LE32(250 + 100));
         PatchFile(sqd, kFileEnd - 1, "x");
       },
       kFrame + 28 + 238 + 112},
      {"the same with end_frame at 0",
       [](const fs::path& sqd, const fs::path&) {
         PatchFile(sqd, kFrame + 16, LE32(250 + 100));
         PatchFile(sqd, kFileEnd - 1, "x");
         PatchFile(sqd, 120, LE32(0));
       },
       kFrame + 28 + 238 + 112},
      {"frame_length reaches past the end of the file",
       [](const fs::path& sqd, const fs::path&) { PatchFile(sqd, kFrame + 12, LE32(1000)); },
       kFrame + 28 + 1000},
      {"the file ends inside the text, end_frame behind it",
       [](const fs::path& sqd, const fs::path&) {
         PatchFile(sqd, kFrame + 16, LE32(250 + 100));
         fs::resize_file(sqd, kFileEnd - 4);
       },
       kFrame + 28 + 238 + 112},
      {"the file ends inside the message header, behind the sender",
       [](const fs::path& sqd, const fs::path&) { fs::resize_file(sqd, kFrame + 28 + 42); },
       kFileEnd, 0},  // end_frame lies behind the cut header
      {"the file ends inside the frame header, out of the chain, end_frame at the end",
       [](const fs::path& sqd, const fs::path&) {
         fs::resize_file(sqd, kFrame + 18);  // msg_length's first half is left
         PatchFile(sqd, 104, LE32(0) + LE32(0));
         PatchFile(sqd, 120, LE32(kFrame + 18));
       },
       kFileEnd},
      {"an index record points at a frame just past the end",
       [](const fs::path& sqd, const fs::path& sqi) {
         std::ofstream(sqi, std::ios::binary | std::ios::app)
             << LE32(kFileEnd + 10) + LE32(7) + LE32(0);
         PatchFile(sqd, 4, LE32(2));  // num_msg: the record counts
       },
       kFileEnd + 10 + 28 + 238},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto area = Create();
      ASSERT_EQ(Save(*area, "Sysop", "December 1\r"), 0);
    }
    ASSERT_EQ(Sqd().size(), kFileEnd);
    c.damage(SqdPath(), SqiPath());
    const std::vector<std::string> before = Contents(*Open());

    auto writer = Open();
    ASSERT_EQ(Save(*writer, "Sysop", "December 9\r"), 0);
    EXPECT_EQ(writer->LastError(), c.repair);
    const std::string sqd = Sqd();
    EXPECT_EQ(U32(sqd, 108), c.newFrame);  // last_frame: the new message
    EXPECT_EQ(U32(sqd, 120), sqd.size());  // end_frame behind it
    std::vector<std::string> expected = before;
    expected.push_back("Brevlin|Sysop|December 9\r");
    EXPECT_EQ(Contents(*Open()), expected);
    writer.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

// A frame length reaching gigabytes past the end of the file is a damaged
// header, not a write cut short: the save is refused with the store's word
// and changes nothing, rather than leaving a gap of that size in the file.
TEST_F(SquishSafetyTest, AClaimFarBeyondTheEndRefusesTheSave) {
  {
    auto area = Create();
    ASSERT_EQ(Save(*area, "Sysop", "December 1\r"), 0);
  }
  PatchFile(SqdPath(), 256 + 12, LE32(0x40000000));  // frame_length 1 GiB
  const std::string sqd = Sqd(), sqi = Sqi();
  auto writer = Open();
  const ErrorWord saved = Save(*writer, "Sysop", "December 9\r");
  EXPECT_EQ(saved, squish_error::kClaimFarBeyondEnd);
  EXPECT_EQ(writer->OperationError().owner, ErrorOwner::kSquish);
  writer.reset();
  EXPECT_EQ(Sqd(), sqd);
  EXPECT_EQ(Sqi(), sqi);
}

// A base header whose last frame points into a message (at bytes that are
// no frame header, or at a frame's id inside that message's bytes): linking
// the new frame there would write over the message. The save is refused
// with the store's word and changes nothing.
TEST_F(SquishSafetyTest, ALastFrameInsideAMessageRefusesTheSave) {
  constexpr std::uint32_t kFirst = 256;
  const struct {
    const char* name;
    std::uint32_t lastFrame;
    bool frameIdThere;
  } cases[] = {{"AtNoFrameHeader", kFirst + 64, false},
               {"AtAFrameIdInTheMessage", kFirst + 40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto area = Create();
      ASSERT_EQ(Save(*area, "Sysop", "December 1\r"), 0);
      ASSERT_EQ(Save(*area, "Sysop", "December 2\r"), 0);
    }
    PatchFile(SqdPath(), squish::kBaseLastFrame, LE32(c.lastFrame));
    if (c.frameIdThere) PatchFile(SqdPath(), c.lastFrame, LE32(SquishFrameHeader::kFrameId));
    const std::string sqd = Sqd(), sqi = Sqi();
    auto writer = Open();
    const ErrorWord saved = Save(*writer, "Sysop", "December 9\r");
    EXPECT_EQ(saved, squish_error::kFrameLinkDamaged);
    EXPECT_EQ(writer->OperationError().owner, ErrorOwner::kSquish);
    writer.reset();
    EXPECT_EQ(Sqd(), sqd);
    EXPECT_EQ(Sqi(), sqi);
    fs::remove_all(tree_.Root() / "mail");
  }
}

// A free frame that the index still lists, or that holds a frame the index
// lists, is never reused: that message is still read. The save passes over
// it and leaves the chains as they are.
TEST_F(SquishSafetyTest, AFreeFrameHoldingAListedMessageIsNotReused) {
  // Messages "December 1" at 256 and "December 2" at 534, 250 bytes each.
  constexpr std::uint32_t kFirst = 256, kSecond = 534;
  struct Case {
    const char* what;
    std::function<void(SquishArea& area)> damage;
    const char* report;  // short enough for the free frame
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"the first frame is on the free chain and still indexed",
       [this](SquishArea&) {
         PatchFile(SqdPath(), 104, LE32(kSecond));                // begin_frame
         PatchFile(SqdPath(), 112, LE32(kFirst) + LE32(kFirst));  // the free chain
         PatchFile(SqdPath(), kFirst + 4, LE32(0) + LE32(0));     // unlinked
         PatchFile(SqdPath(), kFirst + 24, LE16(1));              // a free frame
         PatchFile(SqdPath(), kSecond + 8, LE32(0));              // first in its chain
       },
       "Dec 9\r",
       {"December 1\r", "December 2\r", "Dec 9\r"}},
      {"a free frame's length reaches over the second message",
       [this](SquishArea& area) {
         area.DeleteByIdentifier(1);
         PatchFile(SqdPath(), kFirst + 12, LE32(400));
       },
       "December 9 and on\r",
       {"December 2\r", "December 9 and on\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto area = Create();
      ASSERT_EQ(Save(*area, "Sysop", "December 1\r"), 0);
      ASSERT_EQ(Save(*area, "Sysop", "December 2\r"), 0);
      c.damage(*area);
    }
    const std::string freeChain = Sqd().substr(112, 8);

    auto writer = Open();
    ASSERT_EQ(Save(*writer, "Sysop", c.report), 0);
    EXPECT_EQ(writer->LastError(), 0);
    const std::string sqd = Sqd();
    EXPECT_EQ(sqd.substr(112, 8), freeChain);
    EXPECT_EQ(U32(sqd, 108), kSecond + 28 + 250);  // added at the end
    EXPECT_EQ(Texts(*Open()), c.texts);
    writer.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

// Each file is created checked; the data file, which makes the base exist,
// comes last; a failure removes what the create made and reports the error.
TEST_F(SquishSafetyTest, CreateAreaLeavesAWholeBaseOrNothing) {
  struct Case {
    const char* what;
    Op op;
    int n;
  };
  const Case cases[] = {
      {"the index file cannot be made", Op::CreateNew, 1},
      {"the last-read file cannot be made", Op::CreateNew, 2},
      {"the data file cannot be made", Op::CreateNew, 3},
      {"the base header cannot be written", Op::Write, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(tree_.Root() / "mail");
    {
      FaultInjectingEnv faults(platform::HostEnv());
      platform::ScopedEnv scoped(faults);
      faults.FailNth(c.op, c.n, dos::kDiskWrite);
      SquishArea area;
      area.AssignPath(BasePath());
      EXPECT_EQ(area.CreateArea(0, 0), dos::kDiskWrite);
      EXPECT_EQ(faults.FaultsInjected(), 1);
    }
    EXPECT_TRUE(fs::is_empty(tree_.Root() / "mail"));
    // Repeated without the fault, it makes the base.
    auto area = Create();
    EXPECT_EQ(Save(*area, "Sysop", "hello\r"), 0);
    area.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

TEST_F(SquishSafetyTest, CreateAreaNeverStartsAnExistingBaseOver) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "kept\r"), 0);
  area.reset();
  const std::string sqd = Sqd(), sqi = Sqi();
  SquishArea again;
  again.AssignPath(BasePath());
  EXPECT_EQ(again.CreateArea(0, 0), dos::kFileExists);
  EXPECT_EQ(Sqd(), sqd);
  EXPECT_EQ(Sqi(), sqi);
}

// The next identifier of the base header: 0 numbers the message behind the
// highest one; one beyond 2^31 - 1 is refused, as is the step to it.
TEST_F(SquishSafetyTest, NoMessageIsNumberedOutOfReach) {
  struct Case {
    std::uint32_t uid;
    ErrorWord result;
    std::int32_t number;        // of the new message when saved
    std::uint32_t indexed = 1;  // the identifier of the message there
  };
  for (const Case c : {Case{0, 0, 2}, Case{0x7FFFFFFF, 0, 0x7FFFFFFF},
                       Case{0x80000000, squish_error::kIdentifierRange, 0},
                       Case{0xFFFFFFFF, squish_error::kIdentifierRange, 0},
                       Case{0, squish_error::kIdentifierRange, 0, 0x7FFFFFFF},
                       Case{0, squish_error::kIdentifierRange, 0, 0xFFFFFFFF}}) {
    SCOPED_TRACE(testing::Message() << c.uid << " " << c.indexed);
    auto area = Create();
    ASSERT_EQ(Save(*area, "Sysop", "first\r"), 0);
    PatchFile(SqdPath(), 20, LE32(c.uid));
    PatchFile(SqiPath(), 4, LE32(c.indexed));
    const std::string before = Sqd();
    auto writer = Open();
    ASSERT_EQ(Save(*writer, "Sysop", "second\r"), c.result);
    if (c.result == 0) {
      EXPECT_EQ(writer->MsgNumber(), c.number);
      auto reader = Open();
      reader->FindFrom(c.number);
      EXPECT_TRUE(reader->FindOk());
      EXPECT_EQ(reader->MsgNumber(), c.number);
      EXPECT_EQ(Save(*writer, "Sysop", "third\r"),
                c.number == 0x7FFFFFFF ? squish_error::kIdentifierRange : 0);
    } else {
      EXPECT_EQ(Sqd(), before);
    }
    area.reset();
    writer.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

// After FindNext without ReadHeader, the current message is the one moved
// to, not the one whose header was read.
TEST_F(SquishSafetyTest, DeleteAndRewriteActOnTheCurrentMessageOrRefuse) {
  auto area = Create();
  for (const char* text : {"one", "two", "three"}) ASSERT_EQ(Save(*area, "Sysop", text), 0);
  area->FindFrom(1);
  area->ReadHeader();
  area->FindNext();
  area->DeleteMessage();
  std::vector<std::uint32_t> ids;
  for (const auto& record : IndexRecords(Sqi())) ids.push_back(record.umsgid);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 3}));

  // The header read is message 1's; the current message is 3.
  area->FindFrom(1);
  area->ReadHeader();
  area->FindNext();
  area->MarkReceived(true);
  const std::string before = Sqd();
  area->RewriteHeader();
  EXPECT_EQ(area->LastError(), squish_error::kNoCurrentMessage);
  EXPECT_EQ(Sqd(), before);

  area->FindFrom(99);
  area->DeleteMessage();
  EXPECT_EQ(area->LastError(), squish_error::kNoCurrentMessage);
  EXPECT_EQ(IndexRecords(Sqi()).size(), 2u);
}

// Squish tools keep the recipient's hash with bit 31 set for a received
// message, on saving as on rewriting the header.
TEST_F(SquishSafetyTest, AReceivedMessageKeepsItsHashWithBit31) {
  auto area = Create();
  area->BeginNewMessage();
  area->AppendText("read already\r");
  area->PutToName("Sysop");
  area->MarkReceived(true);
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(IndexRecords(Sqi()).at(0).hash, 0x807B0A60u);
}

// A message another process adds while a base is being read is seen by the
// next search, even where the reader had read up to the old end of the file.
TEST_F(SquishSafetyTest, AMessageAppendedByAnotherProcessIsSeen) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "before\r"), 0);
  area.reset();

  auto reader = Open();
  EXPECT_EQ(Texts(*reader), (std::vector<std::string>{"before\r"}));
  testsupport::ChildProcesses children;
  ASSERT_TRUE(children.Start([this] {
    auto writer = std::make_unique<SquishArea>();
    writer->AssignPath(BasePath());
    if (writer->OpenArea() != 0) return 1;
    return Save(*writer, "Sysop", "meanwhile\r") == 0 ? 0 : 2;
  }));
  ASSERT_TRUE(children.AllEndWell());
  EXPECT_EQ(Texts(*reader), (std::vector<std::string>{"before\r", "meanwhile\r"}));
  EXPECT_EQ(reader->HighestActive(), 2);
}

// A user who may only read the base (files 0444 in a directory they cannot
// write) reads it through a read-only area; every change is refused with the
// store's word and leaves the files alone. Run as that user: root is stopped
// by no permission bit.
TEST_F(SquishSafetyTest, ABaseTheUserMayOnlyReadReadsReadOnly) {
  auto area = Create();
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 1:2/3 00000001");
  area->AppendLine("readable");
  area->PutToName("Sysop");
  ASSERT_EQ(area->SaveMessage(), 0);
  area.reset();
  for (const fs::path& file : {SqdPath(), SqiPath(), SqlPath()}) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(tree_.Root() / "mail", fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(tree_.Root(), fs::perms::others_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  const std::string sqd = Sqd(), sqi = Sqi();

  testsupport::ChildProcesses children;
  ASSERT_TRUE(children.Start([this] {
    if (!testsupport::BecomeNobody()) return 10;
    {
      SquishArea writable;  // the test means something: read/write is denied
      writable.AssignPath(BasePath());
      if (writable.OpenArea() == 0) return 11;
    }
    SquishArea area;
    area.SetAccess(AreaAccess::kReadOnly);
    area.AssignPath(BasePath());
    if (area.OpenArea() != 0) return 12;
    area.FindFrom(1);
    if (!area.FindOk()) return 13;
    area.ReadHeader();
    area.RewindText();
    if (area.MsgIdText() != "1:2/3 00000001") return 14;
    if (area.NextTextLine(79) != "readable") return 15;
    if (area.HighestActive() != 1 || area.MessageCount() != 1) return 16;
    if (area.LockArea() || area.LastError() != squish_error::kReadOnly) return 17;
    if (Save(area, "Sysop", "refused") != squish_error::kReadOnly) return 18;
    area.FindFrom(1);
    area.DeleteMessage();
    area.StoreLastRead(0, 1);
    if (area.LastError() != squish_error::kReadOnly) return 19;
    return 0;
  }));
  EXPECT_TRUE(children.AllEndWell());
  EXPECT_EQ(Sqd(), sqd);
  EXPECT_EQ(Sqi(), sqi);
  fs::permissions(tree_.Root() / "mail", fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
}  // namespace msgbase::squishtest
