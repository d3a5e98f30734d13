// The JAM store's reading side: messages read back with their control lines
// first, the subfield mapping, word wrapping, moving through the numbers,
// the addressed search, rewriting, deleting and the last-read records.
#include <tuple>

#include "core/file_layer.h"
#include "jam_fixture.h"
#include "msgbase/message_area.h"

namespace {

using jamtest::JamTest;
using jamtest::LE32;
using jamtest::RawMessage;
using jamtest::RawSubfield;
using jamtest::U32;
using msgbase::FidoAddress;
using msgbase::JamArea;

TEST_F(JamTest, ReportReadsBackWithItsControlLinesFirst) {
  {
    // The writer is destroyed at the end of this block, and a second area opens the base below:
    // what is checked comes from the files, not from what the writer still holds in memory.
    auto writer = NewBase();
    writer->BeginNewMessage();
    writer->AppendControlLine("\x01MSGID: 1:2/3.4 0a1b2c3d");
    writer->AppendControlLine("\x01PID: Brevlin 3.00");
    writer->AppendLine(
        "    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]\xCD\xCD\xC4\xC4");
    writer->AppendLine(" ");
    // The blanks at the end here, and the single blank of the line before, are gone when the lines
    // are read back: NextLine cuts trailing blanks, so a line of one blank comes back empty.
    writer->AppendLine(" Total calls in today         - 12                         ");
    writer->AppendLine("--- Via Brevlin v3.00");
    writer->PutFromName("Brevlin");
    writer->PutToName("Sysop");
    writer->PutSubject("Today's Stats");
    writer->MarkPrivate(false);
    writer->PutDateText("03-14-26");
    writer->PutTimeText("15:09:26");
    writer->MarkLocal(true);
    writer->PutOrigAddr({1, 2, 3, 4});
    writer->PutDestAddr({0, 0, 0, 0});
    ASSERT_EQ(writer->SaveMessage(), 0);
  }
  auto area = OpenBase();
  area->FindFrom(1);
  ASSERT_TRUE(area->FindOk());
  area->ReadHeader();
  EXPECT_EQ(area->LastError(), 0);
  EXPECT_EQ(area->MsgNumber(), 1);
  EXPECT_EQ(area->FromName(), "Brevlin");
  EXPECT_EQ(area->ToName(), "Sysop");
  EXPECT_EQ(area->Subject(), "Today's Stats");
  EXPECT_EQ(area->DateText(), "03-14-26");
  // The time was given with its seconds, but TimeText gives hours and minutes alone.
  EXPECT_EQ(area->TimeText(), "15:09");
  EXPECT_EQ(area->MsgIdText(), "1:2/3.4 0a1b2c3d");
  // The nines in dest would show a DestAddr that left its argument alone. An address of all zeros
  // has to be written over them.
  FidoAddress orig, dest{9, 9, 9, 9};
  area->OrigAddr(orig);
  area->DestAddr(dest);
  EXPECT_EQ(orig, (FidoAddress{1, 2, 3, 4}));
  EXPECT_EQ(dest, (FidoAddress{}));
  EXPECT_TRUE(area->HasLocal());
  EXPECT_FALSE(area->HasPrivate());
  EXPECT_EQ(AllLines(*area), (std::vector<std::string>{
                                 "\x01MSGID: 1:2/3.4 0a1b2c3d",
                                 "\x01PID: Brevlin 3.00",
                                 "    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]"
                                 "\xCD\xCD\xC4\xC4",
                                 "",
                                 " Total calls in today         - 12",
                                 "--- Via Brevlin v3.00",
                             }));
  // AllLines left the position at the end of the text, so the reader has to be rewound.
  // NextTextLine then passes over both lines that begin with \x01 and gives the first line of the
  // body.
  area->RewindText();
  EXPECT_EQ(area->NextTextLine(79),
            "    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]\xCD\xCD\xC4\xC4");
}

// A message with a single subfield, and all that should come of it. Members a case leaves empty
// are checked as well, so a subfield that lands in the right place and also in a second one fails.
struct SubfieldCase {
  RawSubfield field;
  std::uint32_t attribute = 0;
  std::string from, to, subject;
  FidoAddress orig, dest;
  std::vector<std::string> lines;  // control lines, then the text "body"
};

// Googletest calls this to name the case in a failure. It finds the function by the argument's
// type, so it has to stay in the same namespace as the struct.
void PrintTo(const SubfieldCase& c, std::ostream* out) { *out << c.field; }

class SubfieldMappingTest : public JamTest, public ::testing::WithParamInterface<SubfieldCase> {};

TEST_P(SubfieldMappingTest, ReadsAsHeaderValueOrControlLine) {
  const SubfieldCase& c = GetParam();
  RawMessage message;
  message.subfields = {c.field};
  message.attribute = c.attribute;
  message.text = "body\r";
  PutRawBase(jamtest::BuildRawBase({message}));
  auto area = OpenBase();
  // These messages have no recipient in most cases, yet the search finds them: it goes by the
  // index record, where BuildRawBase puts the CRC of "sysop" unless told otherwise.
  area->FindFrom(1);
  area->ReadHeader();
  EXPECT_EQ(area->LastError(), 0);
  EXPECT_EQ(area->FromName(), c.from);
  EXPECT_EQ(area->ToName(), c.to);
  EXPECT_EQ(area->Subject(), c.subject);
  FidoAddress orig, dest;
  area->OrigAddr(orig);
  area->DestAddr(dest);
  EXPECT_EQ(orig, c.orig);
  EXPECT_EQ(dest, c.dest);
  // The text follows in every case, so a subfield that gives no line must also leave the body as
  // it is.
  std::vector<std::string> lines = c.lines;
  lines.push_back("body");
  // The longest control line expected is \x01 and 240 characters, 241 in all. The default width of
  // 79 would wrap it, 255 does not.
  EXPECT_EQ(AllLines(*area, 255), lines);
}

// Attribute bits of the fixed header that decide whether subfields 9 and 11 count as the subject.
// With 0x2000 set, {9, "FILE.ZIP"} reads as the subject FILE.ZIP; with the attribute 0 the same
// subfield gives nothing.
constexpr std::uint32_t kFileAttach = 0x2000;
constexpr std::uint32_t kFileRequest = 0x1000;

// Beside the mapping itself the cases fix the limits: 300 characters are cut to 65 for a name, 150
// to 100 for a subject, and 300 to 240 for a control line, its \x01 not counted. An unknown LoID
// such as 1234 gives neither a header value nor a line. Tests are named by position, so a case put
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    ByLoId, SubfieldMappingTest,
    ::testing::Values(
        SubfieldCase{{0, "2:345/6.7@fidonet"}, 0, "", "", "", {2, 345, 6, 7}, {}, {}},
        SubfieldCase{{1, "1:2/3"}, 0, "", "", "", {}, {1, 2, 3, 0}, {}},
        SubfieldCase{{2, "Joe Sysop"}, 0, "Joe Sysop", "", "", {}, {}, {}},
        SubfieldCase{{2, std::string(300, 'f')}, 0, std::string(65, 'f'), "", "", {}, {}, {}},
        SubfieldCase{{3, "All"}, 0, "", "All", "", {}, {}, {}},
        SubfieldCase{{4, "1:2/3 abcd"}, 0, "", "", "", {}, {}, {"\x01MSGID: 1:2/3 abcd"}},
        SubfieldCase{{5, "1:2/3 dcba"}, 0, "", "", "", {}, {}, {"\x01REPLY: 1:2/3 dcba"}},
        SubfieldCase{{6, std::string(150, 's')}, 0, "", "", std::string(100, 's'), {}, {}, {}},
        SubfieldCase{{7, "Tosser 1.0"}, 0, "", "", "", {}, {}, {"\x01PID: Tosser 1.0"}},
        SubfieldCase{{8, "1:2/3 @20260314"}, 0, "", "", "", {}, {}, {"\x01Via 1:2/3 @20260314"}},
        SubfieldCase{{9, "FILE.ZIP"}, kFileAttach, "", "", "FILE.ZIP", {}, {}, {}},
        SubfieldCase{{9, "FILE.ZIP"}, 0, "", "", "", {}, {}, {}},
        SubfieldCase{{11, "FILES"}, kFileRequest, "", "", "FILES", {}, {}, {}},
        SubfieldCase{{11, "FILES"}, 0, "", "", "", {}, {}, {}},
        SubfieldCase{{2000, "TZUTC: 0100"}, 0, "", "", "", {}, {}, {"\x01TZUTC: 0100"}},
        SubfieldCase{
            {2000, std::string(300, 'k')}, 0, "", "", "", {}, {}, {"\x01" + std::string(240, 'k')}},
        SubfieldCase{{2001, "2/3 4/5"}, 0, "", "", "", {}, {}, {"SEEN-BY: 2/3 4/5"}},
        SubfieldCase{{2002, "2/3 4/5"}, 0, "", "", "", {}, {}, {"\x01PATH: 2/3 4/5"}},
        SubfieldCase{{2003, "DIR"},
                     0,
                     "",
                     "",
                     "",
                     {},
                     {},
                     {"\x01"
                      "FLAGS DIR"}},  // as the kludge reads, FTSKLUDGE or not
        SubfieldCase{{2000, "FLAGS DIR"},
                     0,
                     "",
                     "",
                     "",
                     {},
                     {},
                     {"\x01"
                      "FLAGS DIR"}},
        SubfieldCase{{2004, "-0500"}, 0, "", "", "", {}, {}, {"\x01TZUTC: -0500"}},
        SubfieldCase{{1234, "unknown"}, 0, "", "", "", {}, {}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The PID line begins with \x01 and is passed over by NextTextLine. SEEN-BY stands among the
// control lines but has no \x01, so it comes out as text, before the body.
TEST_F(JamTest, SeenByLineIsNotSkippedAsAControlLine) {
  RawMessage message;
  message.subfields = {{7, "Tosser"}, {2001, "2/3"}};
  message.text = "body\r";
  PutRawBase(jamtest::BuildRawBase({message}));
  auto area = OpenBase();
  area->FindFrom(1);
  area->ReadHeader();
  area->RewindText();
  EXPECT_EQ(area->NextTextLine(79), "SEEN-BY: 2/3");
  EXPECT_EQ(area->NextTextLine(79), "body");
}

TEST_F(JamTest, ControlLinesBeyondTheirBufferAreDroppedWhole) {
  RawMessage message;
  for (int i = 0; i < 10; ++i) {
    message.subfields.push_back({2000, std::string(240, static_cast<char>('a' + i))});
  }
  // Made to fit the gap: 2001 less 1936 leaves 65 characters, and this line takes 62 with its \x01
  // and its end. A line that does not fit is left out without closing the buffer to shorter ones
  // behind it.
  message.subfields.push_back({2000, std::string(60, 'z')});
  message.text = "body\r";
  PutRawBase(jamtest::BuildRawBase({message}));
  auto area = OpenBase();
  area->FindFrom(1);
  area->ReadHeader();
  std::vector<std::string> lines = AllLines(*area, 255);
  // 8 lines of 242 characters fill 1936 of the 2001; the ninth and tenth do
  // not fit, the 62 of the last one do. No line runs into the text.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[7], "\x01" + std::string(240, 'h'));
  EXPECT_EQ(lines[8], "\x01" + std::string(60, 'z'));
  EXPECT_EQ(lines[9], "body");
}

TEST_F(JamTest, MessageWithoutSubfieldsOrTextEndsAtOnce) {
  auto area = NewBase();
  area->BeginNewMessage();
  ASSERT_EQ(area->SaveMessage(), 0);
  // A message without a recipient is passed over by FindFrom and FindNext, so it has to be reached
  // by its number.
  area->GoToBookmark(1);
  area->ReadHeader();
  area->RewindText();
  EXPECT_EQ(area->TextPosition(), 0);  // TxtOffset
  // The end is reported before anything was read, so a loop that asks AtTextEnd first gets no line
  // at all, not one empty line.
  EXPECT_TRUE(area->AtTextEnd());
}

TEST_F(JamTest, HeaderValuesDoNotCarryOverToTheNextMessage) {
  RawMessage first, second;
  // The first message fills the values that the second, which has no subfields, must not show.
  first.subfields = {{0, "1:2/3"}, {1, "4:5/6"}, {2, "Joe"}, {3, "Sysop"}, {4, "1:2/3 1"}};
  second.text = "x\r";
  PutRawBase(jamtest::BuildRawBase({first, second}));
  auto area = OpenBase();
  area->FindFrom(1);
  area->ReadHeader();
  area->FindNext();
  area->ReadHeader();
  // Ones instead of the default zeros: an address from the first message and an argument that was
  // never written would both be seen.
  FidoAddress orig{1, 1, 1, 1}, dest{1, 1, 1, 1};
  area->OrigAddr(orig);
  area->DestAddr(dest);
  EXPECT_EQ(orig, (FidoAddress{}));
  EXPECT_EQ(dest, (FidoAddress{}));
  EXPECT_EQ(area->FromName(), "");
  EXPECT_EQ(area->MsgIdText(), "");
}

// Dates and addresses are made from the header only when asked for: asked
// for after several headers were read, they are those of the last one.
TEST_F(JamTest, HeaderValuesAskedForLateAreThoseOfTheHeaderReadLast) {
  RawMessage first, second;
  first.subfields = {{0, "1:2/3"}, {1, "4:5/6"}};
  first.dateWritten = 1773500940;  // 2026-03-14 15:09:00
  second.subfields = {{0, "7:8/9.1"}};
  second.dateWritten = 946684740;  // 1999-12-31 23:59:00
  PutRawBase(jamtest::BuildRawBase({first, second}));
  auto area = OpenBase();
  struct Expected {
    std::int32_t number;
    const char* date;
    const char* time;
    FidoAddress orig, dest;
  };
  // Message 2 comes first, so that its round reads header 1 and then header 2 with no question in
  // between. Its empty dest shows that 4:5/6 of message 1 was dropped. The second round goes back
  // to message 1, where values made for message 2 must not be given again.
  for (const Expected& e : {Expected{2, "12-31-99", "23:59", {7, 8, 9, 1}, {}},
                            Expected{1, "03-14-26", "15:09", {1, 2, 3, 0}, {4, 5, 6, 0}}}) {
    SCOPED_TRACE(e.number);
    for (std::int32_t n = 1; n <= e.number; ++n) {
      area->FindFrom(n);
      area->ReadHeader();
    }
    // The time is asked for before the date, and below the destination before the origin, so
    // neither may depend on the other having been made first.
    EXPECT_EQ(area->TimeText(), e.time);
    EXPECT_EQ(area->DateText(), e.date);
    FidoAddress orig{9, 9, 9, 9}, dest{9, 9, 9, 9};
    area->DestAddr(dest);
    area->OrigAddr(orig);
    EXPECT_EQ(orig, e.orig);
    EXPECT_EQ(dest, e.dest);
  }
}

TEST_F(JamTest, EachAreaKeepsTheMsgIdOfItsOwnMessage) {
  {
    auto writer = NewBase();
    // Message 1 gets a MSGID, message 2 a control line of another kind and therefore no id.
    for (std::string_view control : {"\x01MSGID: 1:2/3.4 0a1b2c3d", "\x01PID: Other 1.0"}) {
      writer->BeginNewMessage();
      writer->AppendControlLine(control);
      writer->AppendLine("Body");
      writer->PutToName("Sysop");
      ASSERT_EQ(writer->SaveMessage(), 0);
    }
  }
  // Both areas are open on the same base, and both headers are read before either id is asked for.
  // Were the id shared between areas, the second read would have emptied it for the first.
  auto first = OpenBase();
  auto second = OpenBase();
  first->FindFrom(1);
  first->ReadHeader();
  second->FindFrom(2);
  second->ReadHeader();
  EXPECT_EQ(first->MsgIdText(), "1:2/3.4 0a1b2c3d");
  EXPECT_EQ(second->MsgIdText(), "");
}

struct WrapCase {
  std::string text;
  std::uint16_t maxLen;
  std::vector<std::pair<std::string, bool>> lines;  // line, LineWasWrapped after it
};

// PrintToString shows carriage returns and other control characters as escapes, which would
// otherwise garble the failure message.
void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text) << " in " << c.maxLen;
}

class NextLineTest : public JamTest, public ::testing::WithParamInterface<WrapCase> {};

// The text is read until its end and compared as a whole list, so a lost, doubled or extra line
// fails as well as a wrong break. The count of 100 turns a reader that stands still into a failure
// instead of a hang.
TEST_P(NextLineTest, WrapsAndAlwaysMakesProgress) {
  const WrapCase& c = GetParam();
  RawMessage message;
  message.text = c.text;
  PutRawBase(jamtest::BuildRawBase({message}));
  auto area = OpenBase();
  area->FindFrom(1);
  area->ReadHeader();
  area->RewindText();
  std::vector<std::pair<std::string, bool>> lines;
  for (int i = 0; i < 100 && !area->AtTextEnd(); ++i) {
    std::string line = area->NextLine(c.maxLen);
    // LineWasWrapped speaks of the line NextLine gave last, so it has to be asked before the next
    // call.
    lines.emplace_back(line, area->LineWasWrapped());
  }
  EXPECT_EQ(lines, c.lines);
}

// The flag is false just where a carriage return ended the line; a break for width, a soft return
// (0x8D) and the bare end of the text all give true. Width 8 takes "abc def " from the first text
// and drops the blank at the break. Line feeds and zero bytes vanish: "a\nb\0c" reads as "abc". A
// width of 0 works as 1, as otherwise no character would ever be taken.
INSTANTIATE_TEST_SUITE_P(
    Texts, NextLineTest,
    ::testing::Values(
        WrapCase{"abc def ghi\r", 8, {{"abc def", true}, {"ghi", false}}},
        WrapCase{"abc def ghi\r", 79, {{"abc def ghi", false}}},
        WrapCase{"last", 79, {{"last", true}}},  // no final carriage return
        WrapCase{"soft\x8Dhard\r", 79, {{"soft", true}, {"hard", false}}},
        WrapCase{std::string("a\nb\0c\r", 6), 79, {{"abc", false}}},
        WrapCase{"trailing   \r", 79, {{"trailing", false}}},
        WrapCase{"abc  def\r", 4, {{"abc", true}, {"def", false}}},  // the break blank goes
        WrapCase{"abcdefgh\r", 3, {{"abc", true}, {"def", true}, {"gh", false}}},
        // A word longer than the line right after a wrapped line is cut.
        WrapCase{
            "ab cdefghijklm\r", 5, {{"ab", true}, {"cdefg", true}, {"hijkl", true}, {"m", false}}},
        // A line as long as maxLen is followed by the empty rest of its line.
        WrapCase{"ab\r", 0, {{"a", true}, {"b", true}, {"", false}}},
        WrapCase{"\r\r", 79, {{"", false}, {"", false}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Messages 1 to 5; 2 and 3 deleted, 5 has no recipient.
class JamNumbersTest : public JamTest {
 protected:
  // Each save takes the next number, so message i gets number i. Deleting leaves the numbers of
  // the others as they are. The area is destroyed at the end, and each test opens its own on the
  // finished files.
  void SetUp() override {
    auto area = NewBase();
    for (int i = 1; i <= 5; ++i) {
      area->BeginNewMessage();
      area->PutToName(i == 5 ? "" : "Sysop");
      area->PutSubject("Message " + std::to_string(i));
      ASSERT_EQ(area->SaveMessage(), 0);
    }
    for (int n : {2, 3}) {
      area->GoToBookmark(n);
      area->ReadHeader();
      area->DeleteMessage();
      ASSERT_EQ(area->LastError(), 0);
    }
  }
};

TEST_F(JamNumbersTest, FindSkipsDeletedAndUnaddressedMessages) {
  auto area = OpenBase();
  EXPECT_EQ(area->HighestNumber(), 5);
  // The count covers 1, 4 and 5: a message without a recipient is active although no search stops
  // at it.
  EXPECT_EQ(area->MessageCount(), 3);
  // The highest number a search finds (5 has no recipient), not the count;
  // asking leaves the current message where it was.
  area->GoToBookmark(1);
  EXPECT_EQ(area->HighestActive(), 4);
  area->ReadHeader();
  EXPECT_EQ(area->MsgNumber(), 1);
  area->FindFrom(0);
  ASSERT_TRUE(area->FindOk());
  area->ReadHeader();
  EXPECT_EQ(area->MsgNumber(), 1);
  area->FindNext();
  ASSERT_TRUE(area->FindOk());
  area->ReadHeader();
  EXPECT_EQ(area->MsgNumber(), 4);
  EXPECT_EQ(area->Bookmark(), 4);
  area->FindNext();  // 5 has no recipient: passed over like a deleted message
  EXPECT_FALSE(area->FindOk());
  // The search that failed ran past the end, so the start is set anew. Going back from 4 passes
  // over 3 and 2 and stops at 1.
  area->GoToBookmark(4);
  area->FindPrevious();
  ASSERT_TRUE(area->FindOk());
  area->ReadHeader();
  EXPECT_EQ(area->MsgNumber(), 1);
  area->FindPrevious();
  EXPECT_FALSE(area->FindOk());
  // FindFrom begins with the number given: 2 and 3 are deleted, so it stops at 4.
  area->FindFrom(2);
  area->ReadHeader();
  EXPECT_EQ(area->MsgNumber(), 4);
}

TEST_F(JamNumbersTest, DeleteMarksHeaderAndIndexAndCountsOnce) {
  const std::string jdx = File("jdx");
  // An index record has 8 bytes, the CRC and the header's offset. Those of 2 and 3 take bytes 8 to
  // 23, and deleting fills both fields with ones.
  EXPECT_EQ(jdx.substr(8, 16), std::string(16, '\xFF'));  // records of 2 and 3
  const std::string jhr = File("jhr");
  EXPECT_EQ(U32(jhr, 8), 7u);                                   // ModCounter: 5 saves, 2 deletions
  EXPECT_EQ(U32(jhr, 12), 3u);                                  // ActiveMsgs
  // The index no longer tells where header 2 is, so its place is worked out from message 1: 76
  // bytes of fixed header, 8 + 5 for "Sysop" and 8 + 9 for "Message 1" put it 106 bytes further
  // on.
  const std::uint32_t hdr2 = U32(jdx, 4) + 76 + 8 + 5 + 8 + 9;  // behind message 1
  EXPECT_EQ(U32(jhr, hdr2 + 52) & 0x80000000u, 0x80000000u);

  EXPECT_EQ(jamtest::SubfieldsAt(jhr, hdr2),  // header and subfields stay where they are
            (std::vector<RawSubfield>{{3, "Sysop"}, {6, "Message 2"}}));

  auto area = OpenBase();
  area->FindFrom(4);
  area->ReadHeader();
  area->DeleteMessage();
  EXPECT_EQ(area->LastError(), 0);
  EXPECT_TRUE(area->IsRemoved());
  const std::string jhrAfter = File("jhr"), jdxAfter = File("jdx");
  EXPECT_EQ(U32(jhrAfter, 8), 8u);
  EXPECT_EQ(U32(jhrAfter, 12), 2u);
  area->DeleteMessage();  // already deleted: nothing changes
  // The whole file is compared, so a second deletion may not even raise ModCounter or lower
  // ActiveMsgs again.
  EXPECT_EQ(File("jhr"), jhrAfter);
  EXPECT_EQ(File("jdx"), jdxAfter);

  // A deleted number has no header to read, and deleting it again writes
  // nothing (its index record points nowhere).
  area->GoToBookmark(2);
  area->ReadHeader();
  EXPECT_EQ(area->LastError(), platform::dos::kDiskRead);
  area->DeleteMessage();
  EXPECT_EQ(area->LastError(), platform::dos::kDiskRead);
  EXPECT_EQ(File("jhr"), jhrAfter);
  EXPECT_EQ(File("jdx"), jdxAfter);
}

TEST_F(JamNumbersTest, DeleteUnderAnotherProgramsLockChangesNothing) {
  auto area = OpenBase();
  auto holder = OpenBase();
  testsupport::ScopedRetries quick({2, 1});
  // The lock belongs to another open area on the same files, which stands in for the other
  // program.
  ASSERT_TRUE(holder->LockArea());
  // Taken once the lock is held and before anything is tried, so one comparison at the end covers
  // both the deletion and the rewrite.
  const std::string jhr = File("jhr"), jdx = File("jdx");
  area->FindFrom(4);
  area->ReadHeader();
  area->DeleteMessage();
  EXPECT_EQ(area->LastError(), 5);
  // This changes the header in memory. The file is first touched by RewriteHeader, and that is
  // what the lock turns away.
  area->MarkReceived(true);
  area->RewriteHeader();
  EXPECT_EQ(area->LastError(), 5);
  EXPECT_EQ(File("jhr"), jhr);
  EXPECT_EQ(File("jdx"), jdx);
  EXPECT_TRUE(holder->UnlockArea());
}

TEST_F(JamNumbersTest, RewriteHeaderWritesTheFixedHeaderInPlace) {
  auto area = OpenBase();
  area->FindFrom(4);
  area->ReadHeader();
  area->MarkReceived(true);
  area->PutReplyTo(1);
  area->RewriteHeader();
  EXPECT_EQ(area->LastError(), 0);
  // The record of message 4 is the fourth, at 3 * 8 = 24; 4 more bytes step over the CRC to the
  // header's offset.
  const std::uint32_t hdr4 = U32(File("jdx"), 3 * 8 + 4);
  const std::string jhr = File("jhr");
  EXPECT_EQ(U32(jhr, hdr4 + 52), 0x00800008u);  // MSG_TYPELOCAL | MSG_READ
  EXPECT_EQ(U32(jhr, hdr4 + 24), 1u);
  // The subfields begin right behind the 76 bytes that were rewritten. Reading them back intact
  // shows that the write ended there and kept SubfieldLen.
  EXPECT_EQ(jamtest::SubfieldsAt(jhr, hdr4),
            (std::vector<RawSubfield>{{3, "Sysop"}, {6, "Message 4"}}));

  // A new area has to get the changes from the file; the one that made them would show them from
  // memory.
  auto reader = OpenBase();
  reader->FindFrom(4);
  reader->ReadHeader();
  EXPECT_TRUE(reader->HasReceived());
  EXPECT_EQ(reader->ReplyTo(), 1);
}

TEST_F(JamTest, AddressedSearchFindsUnreceivedMessagesToEitherName) {
  auto area = NewBase();
  struct Message {
    std::string to;
    bool received;
  };
  // For Sysop or Joe the search should give 4, 5 and 6: message 1 is deleted below, 2 is to
  // somebody else and 3 is already received. The spellings SYSOP and sysop show that case does not
  // count.
  const Message messages[] = {{"Sysop", false}, {"John Doe", false}, {"SYSOP", true},
                              {"Sysop", false}, {"Joe", false},      {"sysop", false}};
  for (const Message& m : messages) {
    area->BeginNewMessage();
    area->PutToName(m.to);
    area->MarkReceived(m.received);
    ASSERT_EQ(area->SaveMessage(), 0);
  }
  area->GoToBookmark(1);
  area->ReadHeader();
  area->DeleteMessage();

  std::vector<std::int32_t> found;
  for (area->FindAddressedFirst("Sysop", "Joe"); area->FindAddressedOk();
       area->FindAddressedNext()) {
    // No ReadHeader is needed here: the addressed search reads the header of each message it stops
    // at, since the received mark stands there and not in the index.
    found.push_back(area->MsgNumber());
  }
  EXPECT_EQ(found, (std::vector<std::int32_t>{4, 5, 6}));
  // An empty alias does not match the deleted message (whose index record
  // carries the CRC of an empty name), so the search goes on past it.
  found.clear();
  for (area->FindAddressedFirst("John Doe", ""); area->FindAddressedOk();
       area->FindAddressedNext()) {
    found.push_back(area->MsgNumber());
  }
  EXPECT_EQ(found, (std::vector<std::int32_t>{2}));
  // Running out of messages ends the search without counting as an error.
  EXPECT_EQ(area->LastError(), 0);
}

// The texts of the header read last are viewed where the header buffer
// holds them: reading another header into the buffer (the addressed
// search, a delete of another message) or beginning a message must leave
// them as they were read, never showing the bytes of the other header.
TEST_F(JamTest, TextsOfTheHeaderReadStayWhenTheBufferTakesAnother) {
  auto area = NewBase();
  // The texts differ in length between the two messages, so their subfields lie at different
  // offsets and a view into the overwritten buffer would show wrong bytes.
  for (const auto& [from, to, subject] :
       {std::tuple{"Ann Other", "Sysop", "First of two"}, std::tuple{"Bo", "Joe", "2nd"}}) {
    area->BeginNewMessage();
    area->AppendControlLine(std::string("\x01MSGID: 1:2/3 ") + from);
    area->PutFromName(from);
    area->PutToName(to);
    area->PutSubject(subject);
    area->PutOrigAddr({1, 2, 3, 4});
    ASSERT_EQ(area->SaveMessage(), 0);
  }
  // ToName is left out because the addressed search sets it to the recipient it found. The other
  // texts stay those of the last ReadHeader.
  const auto expectFirst = [&area](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(area->FromName(), "Ann Other");
    EXPECT_EQ(area->Subject(), "First of two");
    EXPECT_EQ(area->MsgIdText(), "1:2/3 Ann Other");
    FidoAddress orig;
    area->OrigAddr(orig);
    EXPECT_EQ(orig, (FidoAddress{1, 2, 3, 4}));
  };
  area->GoToBookmark(1);
  area->ReadHeader();
  area->FindAddressedFirst("Joe", "");  // reads the second header into the buffer
  ASSERT_TRUE(area->FindAddressedOk());
  EXPECT_EQ(area->ToName(), "Joe");
  expectFirst("the addressed search");

  area->GoToBookmark(1);
  area->ReadHeader();
  // GoToBookmark moves to the number without reading its header, so the texts still belong to
  // message 1 when the deletion needs the buffer.
  area->GoToBookmark(2);
  area->DeleteMessage();  // reads the second header to mark it
  ASSERT_EQ(area->LastError(), 0);
  expectFirst("a delete");

  area->GoToBookmark(1);
  area->ReadHeader();
  area->BeginNewMessage();
  // Beginning a message empties the names for the new one, but the id of the message read last
  // stays, as it would be needed for a reply.
  EXPECT_EQ(area->MsgIdText(), "1:2/3 Ann Other");
  EXPECT_EQ(area->FromName(), "");
}

TEST_F(JamTest, LastReadRecordsAreFoundByUserNumber) {
  auto area = NewBase();
  EXPECT_EQ(area->LastReadOf(5), 0);
  area->StoreLastRead(5, 100);
  EXPECT_EQ(area->LastError(), 0);
  // A record has four fields of 4 bytes. For a new user the number goes into the first two and the
  // message number into the last two.
  EXPECT_EQ(File("jlr"), LE32(5) + LE32(5) + LE32(100) + LE32(100));
  EXPECT_EQ(area->LastReadOf(5), 100);
  EXPECT_EQ(area->LastReadOf(6), 0);
  area->StoreLastRead(6, 7);
  area->StoreLastRead(5, 120);  // in place
  EXPECT_EQ(File("jlr"),
            LE32(5) + LE32(5) + LE32(120) + LE32(120) + LE32(6) + LE32(6) + LE32(7) + LE32(7));
  EXPECT_EQ(area->LastReadOf(6), 7);
}

TEST_F(JamTest, LastReadSearchGoesPastTheFirstBlockAndKeepsForeignCrcs) {
  std::string jlr;
  for (std::uint32_t user = 1; user <= 150; ++user) {
    // The first field differs from the user number, so a search that looked there would not find
    // user 130, and a store that rewrote it would show. The last two fields differ as well, to
    // tell which one is read.
    jlr += LE32(0xC0DE0000 + user) + LE32(user) + LE32(user) + LE32(user * 2);
  }
  auto area = NewBase();
  // NewBase has already made an empty file of this name, so this has to come after it. The area is
  // open by then: it must read the file when asked, not keep a copy from opening.
  PutFile("jlr", jlr);
  // The record of user 130 starts at 129 * 16 = 2064. Its third field holds 130 and its fourth
  // 260, so the answer comes from the fourth.
  EXPECT_EQ(area->LastReadOf(130), 260);
  area->StoreLastRead(130, 9);
  // Storing writes both message fields, 8 bytes in from the start of the record, and leaves the 8
  // bytes before them alone.
  jlr.replace(129 * 16 + 8, 8, LE32(9) + LE32(9));
  EXPECT_EQ(File("jlr"), jlr);
}

TEST_F(JamTest, LastReadWithoutItsFileIsRecordedAsAnError) {
  auto area = NewBase();
  std::filesystem::remove(tree_ / "private.jlr");
  // The answer is 0 just as for a user without a record; LastError alone tells the two apart.
  // Storing does not create the file either.
  EXPECT_EQ(area->LastReadOf(1), 0);
  EXPECT_EQ(area->LastError(), platform::dos::kFileNotFound);
  area->StoreLastRead(1, 1);
  EXPECT_EQ(area->LastError(), platform::dos::kFileNotFound);
}

TEST_F(JamTest, FactoryLetterJOpensTheJamStore) {
  { NewBase(); }
  // The first character of an id picks the store, in either case, and the rest is the path. The
  // cast below checks that the letter led to this store and not just to some area.
  for (const std::string& id : {"J" + BasePath(), "j" + BasePath()}) {
    std::unique_ptr<msgbase::MessageArea> area;
    ASSERT_TRUE(msgbase::OpenAreaById(area, id));
    EXPECT_NE(dynamic_cast<JamArea*>(area.get()), nullptr);
    EXPECT_TRUE(msgbase::CloseAreaById(area));
  }
  std::unique_ptr<msgbase::MessageArea> missing;
  EXPECT_FALSE(msgbase::OpenAreaById(missing, "J" + (tree_.Root() / "none").string()));
  EXPECT_EQ(missing, nullptr);
  // These are the four files of the base made at the start, .jhr, .jdt, .jdx and .jlr. A failed
  // open that left a file behind would raise the count.
  EXPECT_EQ(DirectoryNames().size(), 4u);  // nothing was created
}

}  // namespace
