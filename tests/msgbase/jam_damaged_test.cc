// Damaged or hostile JAM bases: lengths and offsets in the files that point
// past what the files and buffers hold. Every operation of the reading side
// runs over each of them without reading or writing outside a buffer (the
// sanitizer build checks that), without looping forever, without writing
// past the end of a file, and records a failure as the last error.
#include <functional>

#include "jam_fixture.h"

namespace {

using jamtest::JamTest;
using jamtest::Put32;
using jamtest::RawBase;
using jamtest::RawMessage;
using jamtest::U32;

RawBase ValidBase() {
  RawMessage one, two, three;
  one.subfields = {{2, "Joe"}, {3, "Sysop"}, {6, "Subject 1"}};
  one.text = "one\r";
  two.subfields = {{3, "Sysop"}, {4, "1:2/3 1"}};
  two.text = "two two\r";
  three.subfields = {{3, "Sysop"}};
  three.text = "three\r";
  return jamtest::BuildRawBase({one, two, three});
}

// Where each message's fixed header starts in ValidBase.
std::uint32_t HeaderOf(const RawBase& base, int number) {
  return U32(base.jdx, (number - 1) * 8 + 4);
}

struct Damage {
  std::string name;
  std::function<void(RawBase&)> apply;
  bool readFails;  // some ReadHeader must record an error
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

class DamagedBaseTest : public JamTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBaseTest, ReadsWithoutHarm) {
  RawBase base = ValidBase();
  GetParam().apply(base);
  PutRawBase(base);
  const std::string jhr = File("jhr"), jdx = File("jdx");
  msgbase::JamArea area;
  area.AssignPath(BasePath());
  ASSERT_EQ(area.OpenArea(), 0);

  bool readFailed = false;
  int visited = 0;
  for (area.FindFrom(0); area.FindOk() && visited < 100; area.FindNext(), ++visited) {
    area.ReadHeader();
    readFailed |= area.LastError() != 0;
    EXPECT_LE(area.FromName().size(), 65u);
    EXPECT_LE(area.ToName().size(), 65u);
    EXPECT_LE(area.Subject().size(), 100u);
    AllLines(area, 20);
    area.RewindText();
    for (int i = 0; i < 100 && !area.AtTextEnd(); ++i) area.NextChar();
  }
  EXPECT_LT(visited, 100);
  EXPECT_EQ(readFailed, GetParam().readFails);

  area.GoToBookmark(area.HighestNumber());
  for (int i = 0; i < 100 && area.FindOk(); ++i) area.FindPrevious();
  EXPECT_FALSE(area.FindOk());
  for (area.FindAddressedFirst("Sysop", ""); area.FindAddressedOk() && visited < 200; ++visited) {
    area.FindAddressedNext();
  }
  EXPECT_LT(visited, 200);

  // Changing the messages never writes past the end of the header file.
  for (area.FindFrom(0); area.FindOk() && visited < 300; area.FindNext(), ++visited) {
    area.ReadHeader();
    area.MarkReceived(true);
    area.RewriteHeader();
    area.DeleteMessage();
  }
  EXPECT_LE(File("jhr").size(), jhr.size());
  EXPECT_EQ(File("jdx").size(), jdx.size());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedBaseTest,
    ::testing::Values(
        // A header cut by the end of the file is no message: passed over.
        Damage{"HeaderFileCutInAHeader", [](RawBase& b) { b.jhr.resize(HeaderOf(b, 1) + 40); },
               false},
        Damage{"HeaderFileCutInASubfield", [](RawBase& b) { b.jhr.resize(b.jhr.size() - 3); },
               false},
        Damage{"SubfieldLenPastTheBuffer",
               [](RawBase& b) { Put32(b.jhr, HeaderOf(b, 1) + 8, 0xFFFFFFF0); }, false},
        Damage{"DatLenPastTheBuffer",
               [](RawBase& b) { Put32(b.jhr, HeaderOf(b, 1) + 76 + 4, 0xFFFFFFFF); }, false},
        Damage{"DatLenThatWrapsAroundInThirtyTwoBits",
               [](RawBase& b) {
                 Put32(b.jhr, HeaderOf(b, 1) + 8, 0xFFFFFFFF);
                 Put32(b.jhr, HeaderOf(b, 1) + 76 + 4, 0xFFFFFFF8);
               },
               false},
        // Records at no header stand for no message: passed over, not read.
        Damage{"IndexRecordPastTheHeaderFile", [](RawBase& b) { Put32(b.jdx, 8 + 4, 0x7FFFFFF0); },
               false},
        Damage{"IndexRecordInsideAnotherHeader",
               [](RawBase& b) { Put32(b.jdx, 8 + 4, HeaderOf(b, 1) + 6); }, false},
        Damage{"TextOffsetPastTheTextFile",
               [](RawBase& b) { Put32(b.jhr, HeaderOf(b, 1) + 60, 0xFFFFFF00); }, true},
        Damage{"TextLengthPastTheTextFile",
               [](RawBase& b) { Put32(b.jhr, HeaderOf(b, 3) + 64, 0xFFFFFFFF); }, true},
        Damage{"TextFileMissingItsEnd", [](RawBase& b) { b.jdt.resize(5); }, true},
        Damage{"IndexFileWithAPartialRecord", [](RawBase& b) { b.jdx += "abc"; }, false},
        Damage{"EmptyIndexFile", [](RawBase& b) { b.jdx.clear(); }, false},
        Damage{"BaseNumberNearTheTop", [](RawBase& b) { Put32(b.jhr, 20, 0xFFFFFFF0); }, false},
        Damage{"BaseNumberAtTheTop", [](RawBase& b) { Put32(b.jhr, 20, 0xFFFFFFFF); }, false}),
    [](const auto& info) { return info.param.name; });

// An index record that points at no header (zeros, as a post cut short
// leaves them, the middle of another header, the header block, or past the
// end of the file)
// stands for no message: every way of moving through the base passes over
// it as over a deleted one, and reading it there is an error, not a message
// numbered 0.
TEST_F(JamTest, IndexRecordAtNoHeaderIsNoMessage) {
  struct Case {
    const char* name;
    int damaged;  // the message whose record points elsewhere
    std::uint32_t (*pointsAt)(const RawBase& base);
    msgbase::ErrorWord readError;
  };
  const Case cases[] = {
      {"AtZeros", 2, [](const RawBase& b) { return static_cast<std::uint32_t>(b.jhr.size()); },
       msgbase::jam_error::kNoHeader},
      {"InsideAHeader", 2, [](const RawBase& b) { return HeaderOf(b, 1) + 8; },
       msgbase::jam_error::kNoHeader},
      {"PastTheEnd", 2,
       [](const RawBase& b) { return static_cast<std::uint32_t>(b.jhr.size()) + 500; },
       platform::dos::kDiskRead},
      {"AtTheHeaderBlock", 2, [](const RawBase&) { return 0u; }, msgbase::jam_error::kNoHeader},
      {"LastAtZeros", 3, [](const RawBase& b) { return static_cast<std::uint32_t>(b.jhr.size()); },
       msgbase::jam_error::kNoHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawBase base = ValidBase();
    Put32(base.jdx, (c.damaged - 1) * 8 + 4, c.pointsAt(base));
    base.jhr.append(200, '\0');
    PutRawBase(base);
    std::vector<std::int32_t> sound;
    for (int n : {1, 2, 3}) {
      if (n != c.damaged) sound.push_back(n);
    }

    auto area = OpenBase();
    std::vector<std::int32_t> forwards, backwards, addressed;
    for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
      area->ReadHeader();
      EXPECT_EQ(area->LastError(), 0);
      forwards.push_back(area->MsgNumber());
    }
    for (area->GoToBookmark(4), area->FindPrevious(); area->FindOk(); area->FindPrevious()) {
      area->ReadHeader();
      backwards.insert(backwards.begin(), area->MsgNumber());
    }
    for (area->FindAddressedFirst("Sysop", ""); area->FindAddressedOk();
         area->FindAddressedNext()) {
      addressed.push_back(area->MsgNumber());
    }
    EXPECT_EQ(forwards, sound);
    EXPECT_EQ(backwards, sound);
    EXPECT_EQ(addressed, sound);
    EXPECT_EQ(area->HighestActive(), sound.back());

    area->GoToBookmark(c.damaged);
    area->ReadHeader();
    EXPECT_EQ(area->LastError(), c.readError);
  }
}

TEST_F(JamTest, HeaderFileShorterThanItsBlockDoesNotOpen) {
  RawBase base = ValidBase();
  base.jhr.resize(500);
  PutRawBase(base);
  msgbase::JamArea area;
  area.AssignPath(BasePath());
  EXPECT_EQ(area.OpenArea(), platform::dos::kDiskRead);
}

TEST_F(JamTest, SubfieldPastTheBufferIsCutToWhatTheBufferHolds) {
  RawBase base = ValidBase();
  const std::uint32_t first = HeaderOf(base, 1);
  Put32(base.jhr, first + 76 + 8 + 3 + 4, 0x00100000);  // DatLen of RECEIVERNAME
  PutRawBase(base);
  auto area = OpenBase();
  area->FindFrom(1);
  area->ReadHeader();
  EXPECT_EQ(area->FromName(), "Joe");
  // The subfields end where SubfieldLen says: the name takes what is left.
  EXPECT_EQ(area->ToName(), std::string("Sysop") + '\x06' + std::string(3, '\0') +
                                std::string("\x09\0\0\0", 4) + "Subject 1");
  EXPECT_EQ(area->Subject(), "");
}

TEST_F(JamTest, TextPastTheEndReadsWhatTheFileHolds) {
  RawBase base = ValidBase();
  Put32(base.jhr, HeaderOf(base, 3) + 64, 100);
  PutRawBase(base);
  auto area = OpenBase();
  area->FindFrom(3);
  area->ReadHeader();
  EXPECT_EQ(area->LastError(), platform::dos::kDiskRead);
  EXPECT_EQ(AllText(*area), "three\r");
}

}  // namespace
