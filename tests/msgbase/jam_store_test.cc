// The JAM store's writing side, held byte for byte against the JAM layout:
// a new base, the first and second saved message, control lines as
// subfields, the spill file, the lock, and saves that fail half-way.
#include <unistd.h>

#include "../support/area_lock_holder.h"
#include "../support/child_processes.h"
#include "../support/fault_env.h"
#include "core/file_layer.h"
#include "jam_fixture.h"

namespace {

using jamtest::JamTest;
using jamtest::LE16;
using jamtest::LE32;
using jamtest::RawSubfield;
using jamtest::U32;
using msgbase::JamArea;

// Seconds since 1970 of the dates used below (local time, no zone).
constexpr std::uint32_t kNowSeconds = 1773500966;      // 2026-03-14 15:09:26
// 26 seconds less than kNowSeconds: a message's own date goes down to the minute, while the
// processing date in the same header keeps the seconds.
constexpr std::uint32_t kWrittenSeconds = 1773500940;  // 2026-03-14 15:09:00

// The length is given because the signature ends in a zero byte, which the constructor from a
// plain literal would leave out.
std::string Signature() { return std::string("JAM\0", 4); }

// Composes a message the way the daily report does: control lines with SOH,
// body lines, then the header.
void ComposeReport(JamArea& area, std::string_view to = "Sysop") {
  // Everything after this call belongs to the new message. The PID line is added before the MSGID,
  // and the subfields must appear in the file in that order.
  area.BeginNewMessage();
  area.AppendControlLine("\x01PID: Brevlin 3.00");
  area.AppendControlLine("\x01MSGID: 1:2/3.4 12345678");
  area.AppendLine("Hello");
  area.AppendLine("World");
  area.PutFromName("Brevlin");
  area.PutToName(to);
  area.PutSubject("Today's Stats");
  area.MarkPrivate(false);
  area.PutDateText("03-14-26");
  area.PutTimeText("15:09:26");
  area.MarkLocal(true);
  area.PutOrigAddr({1, 2, 3, 4});
  // Point 0 is left out when the address is written: this one is stored as "1:2/5", the origin
  // above as "1:2/3.4".
  area.PutDestAddr({1, 2, 5, 0});
}

// An area that was only given a path has no base yet; CreateArea makes the four files but OpenArea
// is still called before the area is used. The two numbers passed to CreateArea leave no trace in
// the files.
TEST_F(JamTest, CreateAreaWritesAnEmptyBaseWithLowerCaseNames) {
  JamArea area;
  area.AssignPath(BasePath());
  EXPECT_FALSE(area.AreaExists());
  ASSERT_EQ(area.CreateArea(100, 30), 0);
  EXPECT_TRUE(area.AreaExists());

  EXPECT_EQ(DirectoryNames(),
            (std::set<std::string>{"private.jdt", "private.jdx", "private.jhr", "private.jlr"}));
  // The block is 1024 bytes long: the signature, the creation time, ModCounter, ActiveMsgs, a
  // password CRC of all ones for none, the first message number and 1000 reserved bytes. The first
  // message header therefore starts at 1024, an offset used throughout these tests.
  std::string expected = Signature() + LE32(kNowSeconds) + LE32(0) + LE32(0) + LE32(0xFFFFFFFF) +
                         LE32(1) + std::string(1000, '\0');
  EXPECT_EQ(File("jhr"), expected);
  EXPECT_EQ(File("jdt"), "");
  EXPECT_EQ(File("jdx"), "");
  EXPECT_EQ(File("jlr"), "");

  ASSERT_EQ(area.OpenArea(), 0);
  EXPECT_EQ(area.HighestNumber(), 0);
  EXPECT_EQ(area.MessageCount(), 0);
}

TEST_F(JamTest, CreateAreaMakesMissingDirectoriesAndRefusesAnExistingBase) {
  JamArea area;
  // Neither "jam/echo" nor the base exists in this place yet, so the directories have to be made
  // on the way.
  area.AssignPath((tree_.Root() / "jam" / "echo" / "base").string());
  ASSERT_EQ(area.CreateArea(0, 0), 0);
  EXPECT_TRUE(tree_.Exists("jam/echo/base.jhr"));

  auto base = NewBase();
  ComposeReport(*base);
  ASSERT_EQ(base->SaveMessage(), 0);
  // The base holds a message by now, so creating it again as an empty one would change the header
  // file and be caught by the comparison.
  const std::string before = File("jhr");
  JamArea again;
  again.AssignPath(BasePath());
  EXPECT_EQ(again.CreateArea(0, 0), platform::dos::kFileExists);
  EXPECT_EQ(File("jhr"), before);
}

// Opening must not create the files as a side effect, or a mistyped path would turn into an empty
// base.
TEST_F(JamTest, OpenAreaOfAMissingBaseFailsAndCreatesNothing) {
  JamArea area;
  area.AssignPath(BasePath());
  EXPECT_EQ(area.OpenArea(), platform::dos::kFileNotFound);
  EXPECT_TRUE(DirectoryNames().empty());
}

TEST_F(JamTest, FirstAndSecondMessageAreLaidOutByteForByte) {
  auto area = NewBase();
  ComposeReport(*area);
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(area->MsgNumber(), 1);

  // Control lines come first, in the order they were added. The header values follow in a fixed
  // order that is not the order of the Put calls: ComposeReport sets the sender before the
  // recipient. Each subfield has 8 bytes in front of its data, so the seven take 7 * 8 + 65 = 121
  // bytes.
  const std::string subfields1 = LE16(7) + LE16(0) + LE32(12) + "Brevlin 3.00" +      // PID
                                 LE16(4) + LE16(0) + LE32(16) + "1:2/3.4 12345678" +  // MSGID
                                 LE16(3) + LE16(0) + LE32(5) + "Sysop" +           // RECEIVERNAME
                                 LE16(2) + LE16(0) + LE32(7) + "Brevlin" +         // SENDERNAME
                                 LE16(6) + LE16(0) + LE32(13) + "Today's Stats" +  // SUBJECT
                                 LE16(1) + LE16(0) + LE32(5) + "1:2/5" +           // DADDRESS
                                 LE16(0) + LE16(0) + LE32(7) + "1:2/3.4";          // OADDRESS
  // The fixed header is 76 bytes. The text starts at offset 0 and is 12 bytes long, "Hello" and
  // "World" with a carriage return each. DateWritten is the composed date without its seconds,
  // DateProcessed the time of the save.
  const std::string header1 = Signature() + LE16(1) + LE16(0) + LE32(subfields1.size()) +
                              LE32(0) +           // TimesRead
                              LE32(0x925C47C4) +  // MSGIDcrc: NameCrc of the MSGID
                              LE32(0xFFFFFFFF) +  // REPLYcrc: none
                              LE32(0) + LE32(0) + LE32(0) + LE32(kWrittenSeconds) + LE32(0) +
                              LE32(kNowSeconds) + LE32(1) +  // DateProcessed, MessageNumber
                              LE32(0x00800001) +             // MSG_TYPELOCAL | MSG_LOCAL
                              LE32(0) + LE32(0) + LE32(12) + LE32(0xFFFFFFFF) + LE32(0);
  ASSERT_EQ(header1.size(), 76u);
  EXPECT_EQ(File("jdt"), "Hello\rWorld\r");
  // The index keeps a CRC of the recipient instead of the name, so a search can pass over most
  // messages without reading their headers.
  EXPECT_EQ(File("jdx"), LE32(0x754FADB6) + LE32(1024));  // NameCrc of "Sysop", HdrOffset
  std::string block = Signature() + LE32(kNowSeconds) + LE32(1) + LE32(1) + LE32(0xFFFFFFFF) +
                      LE32(1) + std::string(1000, '\0');
  EXPECT_EQ(File("jhr"), block + header1 + subfields1);

  // The second: last line without a carriage return, no addresses, another
  // recipient, netmail; it follows the first in all three files.
  area->BeginNewMessage();
  area->AppendText("Hi");
  area->PutToName("John Doe");
  area->PutDateText("01-02-03");
  area->PutTimeText("04:05");
  area->PutMailKind(msgbase::kNetMail);
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(area->MsgNumber(), 2);

  // The recipient is the only value set, so it is the only subfield; sender, subject and addresses
  // leave nothing behind.
  const std::string subfields2 = LE16(3) + LE16(0) + LE32(8) + "John Doe";
  const std::uint32_t written2 = 1041480300;  // 2003-01-02 04:05:00
  const std::string header2 = Signature() + LE16(1) + LE16(0) + LE32(subfields2.size()) + LE32(0) +
                              LE32(0xFFFFFFFF) + LE32(0xFFFFFFFF) + LE32(0) + LE32(0) + LE32(0) +
                              LE32(written2) + LE32(0) + LE32(kNowSeconds) + LE32(2) +
                              LE32(0x02000000) +  // MSG_TYPENET
                              LE32(0) + LE32(12) + LE32(4) + LE32(0xFFFFFFFF) + LE32(0);
  // A text that does not end in a carriage return is closed with CR and LF. "Hi" thus takes 4
  // bytes and starts at 12, the two numbers in header2.
  EXPECT_EQ(File("jdt"), "Hello\rWorld\rHi\r\n");
  // The first header ends at 1024 + 76 + 121 = 1221, where the second begins without a gap.
  const std::uint32_t hdrOffset2 = 1024 + 76 + subfields1.size();
  EXPECT_EQ(File("jdx"), LE32(0x754FADB6) + LE32(1024) + LE32(0x54FCCA8F) + LE32(hdrOffset2));
  // Of the whole block only ModCounter and ActiveMsgs, at bytes 8 to 15, change with a save. The
  // messages are compared again as well, so the second save must not touch the first.
  block.replace(8, 8, LE32(2) + LE32(2));
  EXPECT_EQ(File("jhr"), block + header1 + subfields1 + header2 + subfields2);
  EXPECT_EQ(area->HighestNumber(), 2);
  EXPECT_EQ(area->MessageCount(), 2);
}

// The first message sets nothing and must come out with a bare 76-byte header. The second is a
// file request, which moves its subject into another subfield.
TEST_F(JamTest, HeaderValuesBecomeSubfieldsOnlyWhenSet) {
  auto area = NewBase();
  area->BeginNewMessage();
  ASSERT_EQ(area->SaveMessage(), 0);  // no text, no names, no addresses
  area->BeginNewMessage();
  area->PutSubject("NODELIST.Z01");
  area->MarkFileRequest(true);
  area->PutCost(300);
  area->PutReplyTo(7);
  area->PutFirstReply(8);
  area->PutNextSiblingReply(9);
  ASSERT_EQ(area->SaveMessage(), 0);

  const std::string jhr = File("jhr");
  EXPECT_EQ(U32(jhr, 1024 + 8), 0u);            // SubfieldLen
  EXPECT_EQ(U32(jhr, 1024 + 60), 0u);           // TxtOffset: the size of the empty text file
  EXPECT_EQ(U32(jhr, 1024 + 64), 0u);           // TxtLen
  EXPECT_EQ(U32(File("jdx"), 0), 0xFFFFFFFFu);  // UserCRC of an empty recipient
  // The first message has no subfields, so the second header follows it at 1100.
  const std::size_t second = 1024 + 76;
  EXPECT_EQ(jamtest::SubfieldsAt(jhr, second),
            (std::vector<RawSubfield>{{11, "NODELIST.Z01"}}));  // ENCLOSEDFREQ, not SUBJECT
  EXPECT_EQ(U32(jhr, second + 24), 7u);
  EXPECT_EQ(U32(jhr, second + 28), 8u);
  EXPECT_EQ(U32(jhr, second + 32), 9u);
  EXPECT_EQ(U32(jhr, second + 52), 0x00801000u);  // MSG_TYPELOCAL | MSG_FILEREQUEST
  EXPECT_EQ(U32(jhr, second + 72), 300u);
}

// One control line, the subfields it should become and the two CRCs of the header. All ones stands
// for no MSGID or no REPLY. An empty list means that the line is dropped.
struct ControlLineCase {
  std::string line;
  std::vector<RawSubfield> stored;
  std::uint32_t msgIdCrc = 0xFFFFFFFF;
  std::uint32_t replyCrc = 0xFFFFFFFF;
};

void PrintTo(const ControlLineCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.line);
}

class ControlLineTest : public JamTest, public ::testing::WithParamInterface<ControlLineCase> {};

// The control line is the only thing set in the message, so the subfields found at the first
// header come from it alone.
TEST_P(ControlLineTest, BecomesItsSubfield) {
  const ControlLineCase& c = GetParam();
  auto area = NewBase();
  area->BeginNewMessage();
  area->AppendControlLine(c.line);
  ASSERT_EQ(area->SaveMessage(), 0);
  const std::string jhr = File("jhr");
  EXPECT_EQ(jamtest::SubfieldsAt(jhr, 1024), c.stored);
  EXPECT_EQ(U32(jhr, 1024 + 16), c.msgIdCrc);
  EXPECT_EQ(U32(jhr, 1024 + 20), c.replyCrc);
  EXPECT_EQ(File("jdt"), "");  // control lines never reach the text
}

// The leading SOH is optional, but the keyword has to match exactly: "msgid:" in lower case,
// "FLAGSHIP", "REPLYADDR" and "REPLYTO" are kept whole as plain kludges under id 2000. INTL, TOPT
// and FMPT are not stored. A PID is cut to 40 characters, and the blanks after a TZUTC value are
// removed.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ControlLineTest,
    ::testing::Values(
        ControlLineCase{"\x01MSGID: 1:2/3.4 12345678", {{4, "1:2/3.4 12345678"}}, 0x925C47C4},
        ControlLineCase{"MSGID: 1:2/3.4 12345678", {{4, "1:2/3.4 12345678"}}, 0x925C47C4},
        ControlLineCase{"\x01PID: Brevlin 3.00", {{7, "Brevlin 3.00"}}},
        ControlLineCase{"\x01PID: " + std::string(50, 'p'), {{7, std::string(40, 'p')}}},
        ControlLineCase{"\x01INTL 0:0/0.0 1:2/3", {}}, ControlLineCase{"\x01TOPT 4", {}},
        ControlLineCase{"\x01"
                        "FMPT 4",
                        {}},
        // FLAGS and TZUTC have subfields of their own, which tossers pass on.
        ControlLineCase{"\x01"
                        "FLAGS DIR",
                        {{2003, "DIR"}}},
        ControlLineCase{"\x01"
                        "FLAGS",
                        {{2003, ""}}},
        ControlLineCase{"\x01"
                        "FLAGSHIP 1",
                        {{2000, "FLAGSHIP 1"}}},
        ControlLineCase{"\x01msgid: 1:2/3 1", {{2000, "msgid: 1:2/3 1"}}},
        ControlLineCase{"\x01REPLY: 1:2/3 1234", {{5, "1:2/3 1234"}}, 0xFFFFFFFF, 0x27CE4C0E},
        ControlLineCase{"\x01REPLYADDR sysop@bbs.example", {{2000, "REPLYADDR sysop@bbs.example"}}},
        ControlLineCase{"\x01REPLYTO 1:2/3 UUCP", {{2000, "REPLYTO 1:2/3 UUCP"}}},
        ControlLineCase{"\x01PATH: 2/3 4/5", {{2002, "2/3 4/5"}}},
        ControlLineCase{"\x01TZUTC: 0100  ", {{2004, "0100"}}},
        ControlLineCase{"\x01TZUTC: -0500", {{2004, "-0500"}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(JamTest, LongMsgIdIsCutBeforeItsCrc) {
  auto area = NewBase();
  area->BeginNewMessage();
  // 120 characters are 20 more than are stored. Taking the CRC before the cut would give a value
  // that no reader could get from the subfield.
  area->AppendControlLine("\x01MSGID: " + std::string(120, 'm'));
  ASSERT_EQ(area->SaveMessage(), 0);
  // The header's MSGIDcrc is that of the stored (cut) value, as a reader
  // recomputes it from the subfield.
  EXPECT_EQ(jamtest::SubfieldsAt(File("jhr"), 1024),
            (std::vector<RawSubfield>{{4, std::string(100, 'm')}}));
  EXPECT_EQ(U32(File("jhr"), 1024 + 16), 0x14D8EDA4u);
}

// The subfields of a message have to stay below 4000 bytes in total, headers included. A line that
// would reach the limit is left out on its own, and a shorter one after it can still fit.
TEST_F(JamTest, SubfieldThatWouldReachFourThousandBytesIsDropped) {
  auto area = NewBase();
  area->BeginNewMessage();
  const std::string kludge(992, 'k');  // 8 + 992 = 1000 bytes each
  for (int i = 0; i < 3; ++i) area->AppendControlLine("\x01" + kludge);
  area->AppendControlLine("\x01" + std::string(992, 'x'));  // 3000 + 1000: dropped
  area->AppendControlLine("\x01" + std::string(991, 'y'));  // 3000 + 999: fits
  area->AppendControlLine("\x01Z");                         // 3999 + 9: dropped
  // Dropping a line is not an error: the save succeeds with what fitted.
  ASSERT_EQ(area->SaveMessage(), 0);
  const std::vector<RawSubfield> stored = jamtest::SubfieldsAt(File("jhr"), 1024);
  // Three lines of k and the one of y. The y line is at index 3, so the x line before it left no
  // gap.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[3], (RawSubfield{2000, std::string(991, 'y')}));
  EXPECT_EQ(U32(File("jhr"), 1024 + 8), 3999u);
}

// Two-digit years from 80 on belong to the 1900s and lower ones to the 2000s, so 80 is 1980 and 79
// is 2079. The seconds are unsigned; read as signed, the dates after January 2038 would turn
// negative and come back wrong.
TEST_F(JamTest, DateTextYearsAndDatesAfter2038) {
  struct Case {
    std::string date, time;
    std::uint32_t seconds;
  };
  const Case cases[] = {
      {"01-01-79", "00:00", 3439756800u},  // 2079: beyond the signed 32-bit range
      {"01-01-80", "00:00", 315532800u},
      {"02-01-38", "12:30", 2148640200u},  // just after January 2038
      {"03-13-26", "22:05", 1773439500u},
  };
  auto area = NewBase();
  for (const Case& c : cases) {
    area->BeginNewMessage();
    area->PutDateText(c.date);
    area->PutTimeText(c.time);
    area->PutToName("Sysop");
    ASSERT_EQ(area->SaveMessage(), 0);
    const std::string jhr = File("jhr");
    // The inner U32 takes the header offset from the index record of the message just saved;
    // DateWritten is 36 bytes into that header.
    EXPECT_EQ(U32(jhr, U32(File("jdx"), (area->MsgNumber() - 1) * 8 + 4) + 36), c.seconds)
        << c.date;
    // Reading the header back covers the other direction, from the stored seconds to the two
    // texts.
    area->GoToBookmark(area->MsgNumber());
    area->ReadHeader();
    EXPECT_EQ(area->DateText(), c.date);
    EXPECT_EQ(area->TimeText(), c.time);
  }
}

TEST_F(JamTest, NewMessageTakesTodaysDateAndTime) {
  auto area = NewBase();
  area->BeginNewMessage();
  EXPECT_EQ(area->DateText(), "03-14-26");
  EXPECT_EQ(area->TimeText(), "15:09");
  ASSERT_EQ(area->SaveMessage(), 0);
  // The current time is taken without its 26 seconds, just as a date set by hand would be.
  EXPECT_EQ(U32(File("jhr"), 1024 + 36), kWrittenSeconds);
}

// Pointers to members let one loop check each pair of setter and getter against the bit it stands
// for. The bit is checked in the file, the getter on the header read back from it.
TEST_F(JamTest, AttributesAreSetAndCleared) {
  struct Case {
    void (JamArea::*mark)(bool);
    bool (JamArea::*has)();
    std::uint32_t bit;
  };
  const Case cases[] = {
      {&JamArea::MarkLocal, &JamArea::HasLocal, 0x00000001},
      {&JamArea::MarkPrivate, &JamArea::HasPrivate, 0x00000004},
      {&JamArea::MarkReceived, &JamArea::HasReceived, 0x00000008},
      {&JamArea::MarkSent, &JamArea::HasSent, 0x00000010},
      {&JamArea::MarkKillSent, &JamArea::HasKillSent, 0x00000020},
      {&JamArea::MarkHold, &JamArea::HasHold, 0x00000080},
      {&JamArea::MarkCrash, &JamArea::HasCrash, 0x00000100},
      {&JamArea::MarkDirect, &JamArea::HasDirect, 0x00000400},
      {&JamArea::MarkFileRequest, &JamArea::HasFileRequest, 0x00001000},
      {&JamArea::MarkFileAttach, &JamArea::HasFileAttach, 0x00002000},
      {&JamArea::MarkReceiptRequest, &JamArea::HasReceiptRequest, 0x00010000},
      {&JamArea::MarkAuditRequest, &JamArea::HasAuditRequest, 0x00020000},
  };
  auto area = NewBase();
  for (const Case& c : cases) {
    area->BeginNewMessage();
    area->PutToName("Sysop");
    (area.get()->*c.mark)(true);
    area->MarkIsReceipt(true);  // JAM has no such bit
    ASSERT_EQ(area->SaveMessage(), 0);
    const std::uint32_t hdrOffset = U32(File("jdx"), (area->MsgNumber() - 1) * 8 + 4);
    // The whole attribute word is compared, so a setter that touched a second bit would fail too.
    // 0x00800000 is the local message type, present because no mail kind was set.
    EXPECT_EQ(U32(File("jhr"), hdrOffset + 52), c.bit | 0x00800000u) << std::hex << c.bit;
    area->GoToBookmark(area->MsgNumber());
    area->ReadHeader();
    EXPECT_TRUE((area.get()->*c.has)()) << std::hex << c.bit;
    EXPECT_FALSE(area->HasIsReceipt());
    (area.get()->*c.mark)(false);
    // Clearing is checked on the header in memory only; it is not written back.
    EXPECT_FALSE((area.get()->*c.has)()) << std::hex << c.bit;
  }
}

TEST_F(JamTest, EchomailKindSetsTheEchoTypeBit) {
  auto area = NewBase();
  area->BeginNewMessage();
  // The echo type takes the place of the local type 0x00800000, which must no longer be set in the
  // stored word.
  area->PutMailKind(msgbase::kEchoMail);
  area->MarkEcho(true);  // no effect in JAM
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(U32(File("jhr"), 1024 + 52), 0x01000000u);
}

TEST_F(JamTest, TextOverFourThousandBytesGoesThroughTheSpillFile) {
  const std::set<std::string> baseFiles{"private.jdt", "private.jdx", "private.jhr", "private.jlr"};
  // The limit itself, one byte more and a text of several blocks. At 4000 the second AppendText
  // gets an empty string and must not create a spill file.
  for (std::size_t length : {4000u, 4001u, 12345u}) {
    SCOPED_TRACE(length);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    text[17] = '\0';  // every byte is kept, zeros and line feeds included
    text[18] = '\n';
    auto area = NewBase();
    area->BeginNewMessage();
    area->AppendText(text.substr(0, 4000));
    EXPECT_EQ(DirectoryNames(), baseFiles);  // 4000 bytes fit in memory
    area->AppendText(text.substr(4000));
    // The fifth file is the spill file, which sits beside the base until the message is saved.
    EXPECT_EQ(DirectoryNames().size(), length > 4000 ? 5u : 4u);
    ASSERT_EQ(area->SaveMessage(), 0);
    EXPECT_EQ(DirectoryNames(), baseFiles);  // the spill file is gone
    // The text has no carriage return at its end, so CR and LF are added, and the stored length is
    // 2 more than what was appended.
    EXPECT_EQ(File("jdt"), text + "\r\n");
    EXPECT_EQ(U32(File("jhr"), 1024 + 64), length + 2);
    // The area is closed before its files are removed, and the next length starts with a new base.
    area.reset();
    ClearDirectory();
  }
}

TEST_F(JamTest, UnsavedSpillFileIsRemoved) {
  auto area = NewBase();
  area->BeginNewMessage();
  area->AppendText(std::string(5000, 'a'));
  // Starting a new message gives up the unsaved one together with its spill file. That is why five
  // files are counted below and not six. The destructor has to do the same for the second message.
  area->BeginNewMessage();  // the first message is discarded
  area->AppendText(std::string(5000, 'b'));
  EXPECT_EQ(DirectoryNames().size(), 5u);
  area.reset();
  EXPECT_EQ(DirectoryNames().size(), 4u);
}

TEST_F(JamTest, FailedSpillWriteFailsTheSave) {
  auto area = NewBase();
  testsupport::FaultInjectingEnv faults(clock_);
  platform::ScopedEnv scoped(faults);
  area->BeginNewMessage();
  // Faults are counted from the calls made so far, so + 1 hits the very next write, the one that
  // moves the text to the spill file.
  faults.FailNth(testsupport::Op::Write, faults.Calls(testsupport::Op::Write) + 1,
                 platform::dos::kDiskWrite);
  area->AppendText(std::string(4001, 'a'));
  EXPECT_EQ(area->LastError(), platform::dos::kDiskWrite);
  const std::string jhr = File("jhr");
  // AppendText returns nothing, so its failure is kept and given back by the save. No further
  // fault is set here: a save that forgot it would store a message with part of its text gone.
  EXPECT_EQ(area->SaveMessage(), platform::dos::kDiskWrite);
  EXPECT_EQ(File("jhr"), jhr);
  EXPECT_EQ(File("jdt"), "");
  EXPECT_EQ(File("jdx"), "");
}

// Every way a save can fail once it holds the lock: the files go back to
// their sizes before the save and the counters stay; the save that gets
// through is complete.
TEST_F(JamTest, FailedSaveLeavesTheBaseAsItWas) {
  // Each kind of file call is made to fail on its own, once with the text in memory and once with
  // it in a spill file, since the two take different ways through the save.
  const testsupport::Op ops[] = {testsupport::Op::Write, testsupport::Op::Seek,
                                 testsupport::Op::FileSize, testsupport::Op::Read};
  for (testsupport::Op op : ops) {
    for (bool spilled : {false, true}) {
      SCOPED_TRACE(static_cast<int>(op) * 10 + spilled);
      ClearDirectory();
      auto area = NewBase();
      // One message is saved first, so the files have contents to go back to. On an empty base,
      // cutting them to zero would pass as well.
      ComposeReport(*area);
      ASSERT_EQ(area->SaveMessage(), 0);
      const std::string jhr = File("jhr"), jdt = File("jdt"), jdx = File("jdx");
      const std::string text = spilled ? std::string(9000, 's') : "short";

      testsupport::FaultInjectingEnv faults(clock_);
      platform::ScopedEnv scoped(faults);
      int failures = 0;
      // In round k the k-th call of this kind fails. Once k is higher than the number of such
      // calls in a save, the fault is never reached, the save succeeds and the loop ends, so each
      // call has been the failing one exactly once.
      for (int k = 1; k < 100; ++k) {
        ComposeReport(*area);
        area->AppendLine(text);
        faults.ClearFaults();
        // Set only after the message is composed, because a spilled text causes file calls of its
        // own. Calls(op) then includes those, and k counts from the start of the save.
        faults.FailNth(op, faults.Calls(op) + k, platform::dos::kDiskWrite);
        if (area->SaveMessage() == 0) break;
        ++failures;
        ASSERT_EQ(File("jhr"), jhr) << k;
        ASSERT_EQ(File("jdt"), jdt) << k;
        ASSERT_EQ(File("jdx"), jdx) << k;
      }
      // Without a failure the loop would have proved nothing, because the save would not have used
      // this kind of call at all.
      EXPECT_GT(failures, 0);
      faults.ClearFaults();
      auto reader = OpenBase();
      // The message from before the loop and the one that got through. The failed rounds count
      // neither as messages nor as numbers.
      EXPECT_EQ(reader->MessageCount(), 2);
      EXPECT_EQ(reader->HighestNumber(), 2);
      reader->FindFrom(2);
      reader->ReadHeader();
      EXPECT_EQ(reader->LastError(), 0);
      EXPECT_TRUE(AllText(*reader) ==
                  "\x01PID: Brevlin 3.00\r\x01MSGID: 1:2/3.4 12345678\r"
                  "Hello\rWorld\r" +
                      text + "\r");
    }
  }
}

TEST_F(JamTest, SaveRepeatedAfterAFailureStoresTheMessageOnce) {
  auto area = NewBase();
  testsupport::FaultInjectingEnv faults(clock_);
  platform::ScopedEnv scoped(faults);
  ComposeReport(*area);
  area->AppendText(std::string(6000, 'r'));
  faults.FailNth(testsupport::Op::Write, faults.Calls(testsupport::Op::Write) + 3,
                 platform::dos::kDiskWrite);  // the index record
  ASSERT_EQ(area->SaveMessage(), platform::dos::kDiskWrite);
  // The message is not composed again, so a failed save has to keep its text, its control lines
  // and its spill file for the next attempt.
  ASSERT_EQ(area->SaveMessage(), 0);
  // Two control lines and five header values. If the failed attempt had left its header subfields
  // in the message, the second would add them again and there would be more than seven.
  EXPECT_EQ(jamtest::SubfieldsAt(File("jhr"), 1024).size(), 7u);
  // 12 bytes for "Hello" and "World", the 6000 appended ones and the closing CR and LF. Text left
  // over from the first attempt would make the file longer.
  EXPECT_EQ(File("jdt").size(), 12u + 6000 + 2);
  EXPECT_EQ(File("jdx").size(), 8u);
  EXPECT_EQ(DirectoryNames().size(), 4u);
}

TEST_F(JamTest, LockHeldByAnotherProgramGivesFiveAndChangesNothing) {
  auto area = NewBase();
  ComposeReport(*area);
  ASSERT_EQ(area->SaveMessage(), 0);
  const std::string jhr = File("jhr"), jdt = File("jdt"), jdx = File("jdx"), jlr = File("jlr");
  // Three attempts. The sleeps counted further down show that all of them were made before the
  // save gave up.
  testsupport::ScopedRetries quick({3, 1});
  {
    testsupport::AreaLockHolder holder("J" + BasePath());
    ASSERT_TRUE(holder.Locked());
    ComposeReport(*area);
    EXPECT_EQ(area->SaveMessage(), 5);
    EXPECT_EQ(clock_.Sleeps().size(), 3u);  // every attempt met the lock
  }
  EXPECT_EQ(File("jhr"), jhr);
  EXPECT_EQ(File("jdt"), jdt);
  EXPECT_EQ(File("jdx"), jdx);
  EXPECT_EQ(File("jlr"), jlr);
  // The refused save left the message as it was, so it is stored now without being composed again.
  EXPECT_EQ(area->SaveMessage(), 0);  // once the lock is free the same message goes in
  EXPECT_EQ(area->HighestNumber(), 2);
}

TEST_F(JamTest, LocksNestAndOnlyTheOutermostWritesTheHeaderBlock) {
  auto area = NewBase();
  testsupport::ScopedRetries quick({2, 1});
  // Two locks are taken here and SaveMessage adds its own. Only the UnlockArea that matches the
  // first LockArea may write the counters and let others in.
  ASSERT_TRUE(area->LockArea());
  ASSERT_TRUE(area->LockArea());
  ComposeReport(*area);
  ASSERT_EQ(area->SaveMessage(), 0);    // a third level
  // The save has succeeded, but its change to the counters exists only in memory while the outer
  // locks are held.
  EXPECT_EQ(U32(File("jhr"), 12), 0u);  // ActiveMsgs not yet written
  EXPECT_TRUE(area->UnlockArea());
  EXPECT_EQ(U32(File("jhr"), 12), 0u);
  auto other = OpenBase();
  EXPECT_FALSE(other->LockArea());  // still held
  EXPECT_TRUE(area->UnlockArea());
  // One change is counted, for the one save; the two other lock levels add nothing.
  EXPECT_EQ(U32(File("jhr"), 8), 1u);   // ModCounter
  EXPECT_EQ(U32(File("jhr"), 12), 1u);  // ActiveMsgs
  EXPECT_TRUE(other->LockArea());
  EXPECT_TRUE(other->UnlockArea());
}

TEST_F(JamTest, UnmatchedUnlockDoesNotWriteTheHeaderBlock) {
  // This area was opened before the save and still has counters of zero in memory. If an unlock
  // without a lock wrote the block, those zeros would replace the counters that the other area has
  // just stored.
  auto stale = NewBase();
  auto writer = OpenBase();
  ComposeReport(*writer);
  ASSERT_EQ(writer->SaveMessage(), 0);
  const std::string jhr = File("jhr");
  EXPECT_FALSE(stale->UnlockArea());
  EXPECT_EQ(File("jhr"), jhr);  // the counters of the save stay
}

// Four programs saving into one base at the same time.
TEST_F(JamTest, ConcurrentSaversKeepTheBaseConsistent) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 200;
  { NewBase(); }
  platform::ScopedEnv host(platform::HostEnv());  // real sleeps between lock attempts
  // With four programs competing, a save may have to wait for many others; the high number of
  // attempts keeps it from giving up with an error.
  testsupport::ScopedRetries patient({30000, 1});
  auto textOf = [](int process, int i) {
    std::string text =
        "Process " + std::to_string(process) + " message " + std::to_string(i) + "\r";
    // Messages 7, 57, 107 and 157 of each program are longer than 4000 bytes and go through a
    // spill file, so the programs also have to keep their spill files apart. The filler letter
    // differs by program and would reveal a mix-up.
    if (i % 50 == 7) text += std::string(4500, static_cast<char>('a' + process)) + "\r";
    return text;
  };
  testsupport::ChildProcesses savers;
  for (int p = 0; p < kProcesses; ++p) {
    ASSERT_TRUE(savers.Start([this, p, &textOf] {
      int failures = 0;
      JamArea area;
      area.AssignPath(BasePath());
      // 99 cannot be confused with the result for failed saves, which is 1 however many there
      // were.
      if (area.OpenArea() != 0) return 99;
      for (int i = 0; i < kEach; ++i) {
        area.BeginNewMessage();
        area.AppendText(textOf(p, i));
        area.PutToName("Sysop");
        area.PutSubject(std::to_string(p) + "/" + std::to_string(i));
        if (area.SaveMessage() != 0) ++failures;
      }
      area.CloseArea();
      return failures > 0 ? 1 : 0;
    }));
  }
  EXPECT_TRUE(savers.AllEndWell()) << "exit code 99: the base did not open; 1: a save failed";

  const std::string jhr = File("jhr"), jdx = File("jdx");
  // Four programs with 200 saves each. A counter changed on the basis of an old value would lose
  // saves and end below 800.
  EXPECT_EQ(U32(jhr, 8), 800u);   // ModCounter
  EXPECT_EQ(U32(jhr, 12), 800u);  // ActiveMsgs
  ASSERT_EQ(jdx.size(), 800u * 8);
  auto area = OpenBase();
  EXPECT_EQ(area->HighestNumber(), 800);
  std::set<std::string> seen;
  // Checks each index record against the header it points to, then reads the message through the
  // area and compares its whole text.
  for (std::uint32_t n = 1; n <= 800; ++n) {
    const std::uint32_t hdrOffset = U32(jdx, (n - 1) * 8 + 4);
    ASSERT_EQ(jhr.substr(hdrOffset, 4), Signature()) << n;
    ASSERT_EQ(U32(jhr, hdrOffset + 48), n);  // the record points at its own header
    area->GoToBookmark(static_cast<std::int32_t>(n));
    area->ReadHeader();
    ASSERT_EQ(area->LastError(), 0);
    const std::string subject = area->Subject();
    // The order in which the programs got the lock is not known, so the subject "p/i" tells which
    // text to expect under this number.
    const int p = std::stoi(subject.substr(0, subject.find('/')));
    const int i = std::stoi(subject.substr(subject.find('/') + 1));
    std::string expected = textOf(p, i);
    EXPECT_EQ(AllText(*area), expected) << subject;
    seen.insert(subject);
  }
  // 800 different subjects in 800 messages: none was lost and none was stored twice.
  EXPECT_EQ(seen.size(), 800u);
}

}  // namespace
