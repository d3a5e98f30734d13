// The *.MSG store's writing side: the bytes of a saved message, the numbers
// new messages get, the header fields, attributes and control lines, and the
// life of the temporary file a message is composed in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msg_dir_fixture.h"
#include "msgbase/msg_dir_area.h"

namespace {

using msgbase::FidoAddress;
using msgbase::MessageArea;
using msgtest::AreaDir;

// Composes a message with one line of text and saves it.
msgbase::ErrorWord SaveSimple(MessageArea& area, std::string_view line = "Hello") {
  // BeginNewMessage has to come first, as it starts the message that the following calls fill. The
  // name fields may be set after the text, because they belong to the header and not to the place
  // where the text stands.
  area.BeginNewMessage();
  area.AppendLine(line);
  area.PutFromName("Brevlin");
  area.PutToName("Sysop");
  return area.SaveMessage();
}

TEST(MsgDirStore, SavedReportMessageHasTheStoredMessageLayout) {
  AreaDir dir;
  auto area = dir.Open();
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 1:2/3.4 2c6a7b10");
  area->AppendControlLine("\x01PID: Brevlin 3.00");
  area->AppendLine("Hello");
  // AppendText adds no line end, unlike AppendLine, so in the file this text is followed directly
  // by the closing NUL.
  area->AppendText("no line end");
  area->PutFromName("Brevlin");
  area->PutToName("Sysop");
  area->PutSubject("Today's Stats");
  area->MarkPrivate(false);
  area->PutDateText("03-07-96");
  area->PutTimeText("14:05:32");
  area->MarkLocal(true);
  // No mail kind was set, and the expected bytes hold no INTL, FMPT or TOPT line: zones and points
  // go to the header words alone.
  area->PutOrigAddr({1, 2, 3, 4});
  area->PutDestAddr({2, 5, 6, 7});
  ASSERT_EQ(area->SaveMessage(), 0);

  EXPECT_EQ(dir.Names(), std::vector<std::string>{"2.msg"});
  EXPECT_EQ(area->MsgNumber(), 2);

  // The bytes are laid out by hand, not read back through the area, so a mistake made alike in
  // writing and reading would still be noticed.
  std::string expected(190, '\0');
  expected.replace(0, 7, "Brevlin");
  expected.replace(36, 5, "Sysop");
  expected.replace(72, 13, "Today's Stats");
  expected.replace(144, 19, "07 Mar 96  14:05:32");  // NUL at 163
  // Words are stored low byte first. Values below 256 fill just the byte at the field's own
  // offset; the 1 at 187 is the high byte of the word at 186 and so means 0x0100.
  expected[166] = 6;                                 // destination node
  expected[168] = 3;                                 // origin node
  expected[172] = 2;                                 // origin net
  expected[174] = 5;                                 // destination net
  expected[176] = 2;                                 // destination zone
  expected[178] = 1;                                 // origin zone
  expected[180] = 7;                                 // destination point
  expected[182] = 4;                                 // origin point
  expected[187] = 1;                                 // attribute word 0x0100: Local
  expected += "\x01MSGID: 1:2/3.4 2c6a7b10\r\x01PID: Brevlin 3.00\rHello\rno line end";
  expected += '\0';
  EXPECT_EQ(dir.Read("2.msg"), expected);
}

TEST(MsgDirStore, NewMessageTakesTheNumberAfterTheHighest) {
  struct Case {
    std::vector<std::string> existing;
    std::string saved;
  };
  // A name counts if it is a plain decimal number followed by .msg in any case. Signs, other
  // characters, a second dot or a missing extension rule it out, and so do 0, 32000 and
  // 99999999999 as numbers. "040.MSG" counts as 40, so the new message is 41, written without a
  // leading zero.
  const std::vector<Case> cases = {
      {{}, "2.msg"},  // never 1: tossers keep 1.msg as their high-water mark
      {{"1.msg"}, "2.msg"},
      {{"1.MSG", "7.MSG", "README.MSG"}, "8.msg"},  // gaps are not filled
      {{"32000.MSG", "0.MSG", "-3.MSG", "$10.MSG", "1x.MSG"}, "2.msg"},
      {{"12.msg", "3.Msg", "30.MSG"}, "31.msg"},  // any case
      {{"5.msg", "9.txt", "009"}, "6.msg"},
      {{"040.MSG", "99999999999.MSG", "7.x.msg"}, "41.msg"},  // leading zeros count
  };
  for (const Case& c : cases) {
    AreaDir dir;
    // The content is five bytes and no valid message: the next number comes from the names alone.
    // The same bytes are checked at the end to show that saving left the other files as they were.
    for (const std::string& name : c.existing) dir.Write(name, "other");
    auto area = dir.Open();
    ASSERT_EQ(SaveSimple(*area), 0);
    std::vector<std::string> expected = c.existing;
    expected.push_back(c.saved);
    // Names() returns its list sorted, so the expected one is sorted the same way, with digits
    // before letters and capitals before small letters.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Names(), expected) << c.saved;
    for (const std::string& name : c.existing) EXPECT_EQ(dir.Read(name), "other") << name;
  }
}

TEST(MsgDirStore, DirectoryNamedLikeAMessageIsNoMessage) {
  AreaDir dir;
  // Were the directory counted as message 40, the new message would get 41 instead of 2.
  dir.Tree().MakeDir("area/40.msg");
  auto area = dir.Open();
  ASSERT_EQ(SaveSimple(*area), 0);
  EXPECT_EQ(area->MsgNumber(), 2);
}

// A tosser or a DOS program saves 8.MSG, a Linux one 8.msg, after the area
// was opened: the number is passed over, and the message gets no twin under
// the other spelling.
TEST(MsgDirStore, MessageWrittenByAnotherProgramSinceTheScanIsNotOverwritten) {
  for (const msgtest::ComposeFile file : msgtest::kBothComposeFiles) {
    for (const std::string name : {"8.MSG", "8.msg"}) {
      const std::string label = std::string(msgtest::NameOf(file)) + ", " + name;
      AreaDir dir;
      // Opened with 7 as the highest number, the area would go for 8. The file under that number
      // is written after the opening, so the save has to notice it on disk and move on to 9, in
      // either spelling.
      dir.Write("7.MSG", "seven");
      auto area = dir.Open();
      // Takes effect before SaveSimple begins the message, which is when the file to compose in is
      // made. Both ways of composing must pass over the taken number.
      msgtest::ScopedComposeFile composing(file);
      dir.Write(name, "eight");
      ASSERT_EQ(SaveSimple(*area), 0) << label;
      EXPECT_EQ(area->MsgNumber(), 9) << label;
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"7.MSG", name, "9.msg"})) << label;
      EXPECT_EQ(dir.Read(name), "eight") << label;
    }
  }
}

// A field of n bytes holds n - 1 characters and a NUL: 35 in the 36-byte names, 71 in the 72-byte
// subject. Without the cut, a 40-character sender would run four bytes into the recipient.
TEST(MsgDirStore, TextFieldsAreCutToTheirCapacity) {
  AreaDir dir;
  auto area = dir.Open();
  area->BeginNewMessage();
  area->PutFromName(std::string(40, 'f'));
  area->PutToName(std::string(40, 't'));
  area->PutSubject(std::string(80, 's'));
  ASSERT_EQ(area->SaveMessage(), 0);
  const std::string bytes = dir.Read("2.msg");
  EXPECT_EQ(bytes.substr(0, 36), std::string(35, 'f') + '\0');
  EXPECT_EQ(bytes.substr(36, 36), std::string(35, 't') + '\0');
  EXPECT_EQ(bytes.substr(72, 72), std::string(71, 's') + '\0');
}

TEST(MsgDirStore, DateAndTimeTextsBecomeTheHeaderDateField) {
  struct Case {
    std::string date;
    std::string time;
    std::string field;  // bytes 144 to 163
  };
  const std::vector<Case> cases = {
      {"03-07-96", "14:05", std::string("07 Mar 96  14:05:00") + '\0'},
      {"03-07-96", "14:05:33", std::string("07 Mar 96  14:05:33") + '\0'},
      {"12-31-99", "00:00:00", std::string("31 Dec 99  00:00:00") + '\0'},
      {"13-01-99", "23:59", std::string("01 ??? 99  23:59:00") + '\0'},
      // Short texts are taken as if padded with blanks.
      {"", "", std::string("   ???     :00") + std::string(6, '\0')},
  };
  for (const Case& c : cases) {
    AreaDir dir;
    auto area = dir.Open();
    area->BeginNewMessage();
    area->PutDateText(c.date);
    area->PutTimeText(c.time);
    ASSERT_EQ(area->SaveMessage(), 0);
    EXPECT_EQ(dir.Read("2.msg").substr(144, 20), c.field) << c.date << " " << c.time;
  }
}

// One row ties a setter and a getter of MessageArea to the bit they share. They are kept as member
// pointers, so that a single loop can try each setter against all getters.
struct Attribute {
  const char* name;
  void (MessageArea::*mark)(bool);
  bool (MessageArea::*has)();
  std::uint16_t mask;
};

// Each mask is a single bit. Direct is missing from the table because it is kept as a control line
// in the text, not in the attribute word.
const std::vector<Attribute> kAttributes = {
    {"Private", &MessageArea::MarkPrivate, &MessageArea::HasPrivate, 0x0001},
    {"Crash", &MessageArea::MarkCrash, &MessageArea::HasCrash, 0x0002},
    {"Received", &MessageArea::MarkReceived, &MessageArea::HasReceived, 0x0004},
    {"Sent", &MessageArea::MarkSent, &MessageArea::HasSent, 0x0008},
    {"FileAttach", &MessageArea::MarkFileAttach, &MessageArea::HasFileAttach, 0x0010},
    {"KillSent", &MessageArea::MarkKillSent, &MessageArea::HasKillSent, 0x0080},
    {"Local", &MessageArea::MarkLocal, &MessageArea::HasLocal, 0x0100},
    {"Hold", &MessageArea::MarkHold, &MessageArea::HasHold, 0x0200},
    {"FileRequest", &MessageArea::MarkFileRequest, &MessageArea::HasFileRequest, 0x0800},
    {"ReceiptRequest", &MessageArea::MarkReceiptRequest, &MessageArea::HasReceiptRequest, 0x1000},
    {"IsReceipt", &MessageArea::MarkIsReceipt, &MessageArea::HasIsReceipt, 0x2000},
    {"AuditRequest", &MessageArea::MarkAuditRequest, &MessageArea::HasAuditRequest, 0x4000},
};

TEST(MsgDirStore, EachAttributeHasItsOwnBitAndReadsBack) {
  for (const Attribute& attribute : kAttributes) {
    AreaDir dir;
    auto area = dir.Open();
    area->BeginNewMessage();
    (area.get()->*attribute.mark)(true);
    ASSERT_EQ(area->SaveMessage(), 0);
    // The whole word is compared, not just the bit, so a setter that touches a second bit fails
    // here.
    EXPECT_EQ(msgtest::U16(dir.Read("2.msg"), 186), attribute.mask) << attribute.name;

    // After saving, the message is found and read again, so that the getters answer from the
    // stored header and not from what was set while composing.
    area->FindFrom(2);
    area->ReadHeader();
    for (const Attribute& other : kAttributes) {
      EXPECT_EQ((area.get()->*other.has)(), other.mask == attribute.mask)
          << attribute.name << " set, " << other.name << " tested";
    }
    EXPECT_FALSE(area->HasDirect()) << attribute.name;
  }
}

// Private is set and then cleared while Local stands beside it: 0x0101 must go back to 0x0100, not
// to 0.
TEST(MsgDirStore, MarkingOffClearsOnlyItsBit) {
  AreaDir dir;
  auto area = dir.Open();
  area->BeginNewMessage();
  area->MarkLocal(true);
  area->MarkPrivate(true);
  area->MarkPrivate(false);
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(msgtest::U16(dir.Read("2.msg"), 186), 0x0100);
}

TEST(MsgDirStore, DirectIsAFlagsLineWhereTheTextStands) {
  AreaDir dir;
  auto area = dir.Open();
  area->BeginNewMessage();
  area->AppendLine("abc");
  // Marking off writes nothing, whereas marking on adds the line at once. That is why FLAGS DIR
  // ends up between "abc" and "more" and is there a single time.
  area->MarkDirect(false);
  area->MarkDirect(true);
  area->AppendLine("more");
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_EQ(dir.Read("2.msg").substr(190), std::string("abc\r\x01"
                                                       "FLAGS DIR\rmore\r") +
                                               '\0');
  // The header word stays 0; the reader learns of Direct from the control line alone.
  EXPECT_EQ(msgtest::U16(dir.Read("2.msg"), 186), 0);

  area->FindFrom(2);
  area->ReadHeader();
  EXPECT_TRUE(area->HasDirect());
}

TEST(MsgDirStore, NetmailAddressesAddPointAndZoneLines) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::string text;
    FidoAddress orig;
    FidoAddress dest;
    std::string expected;
  };
  // Kept as a string of its own, so that the F of FMPT cannot be taken for another digit of the
  // hex escape.
  const std::string soh = "\x01";
  // For kind 2 the origin point gives FMPT, the destination point TOPT, and the zones INTL with
  // the destination first. A point of 0 gives no line, and a zone of 0 on either side gives no
  // INTL, but two equal zones do. The open line "abc" gets its carriage return just when a control
  // line follows; otherwise the text stays as it was.
  const std::vector<Case> cases = {
      {"points and zone",
       2,
       "abc",
       {2, 250, 10, 3},
       {1, 105, 42, 5},
       "abc\r" + soh + "FMPT 3\r" + soh + "TOPT 5\r" + soh + "INTL 1:105/42 2:250/10\r"},
      {"from zone 1 to zone 2",
       2,
       "abc",
       {1, 105, 42, 0},
       {2, 250, 10, 0},
       "abc\r" + soh + "INTL 2:250/10 1:105/42\r"},
      {"within zone 1", 2, "abc", {1, 2, 3, 0}, {1, 5, 6, 0}, "abc\r" + soh + "INTL 1:5/6 1:2/3\r"},
      {"origin zone 0 gives no INTL", 2, "abc", {0, 105, 42, 0}, {2, 250, 10, 0}, "abc"},
      {"destination zone 0 gives no INTL", 2, "abc", {2, 105, 42, 0}, {0, 250, 10, 0}, "abc"},
      {"origin point",
       2,
       "abc",
       {1, 2, 3, 4},
       {1, 5, 6, 0},
       "abc\r" + soh + "FMPT 4\r" + soh + "INTL 1:5/6 1:2/3\r"},
      {"line already ended",
       2,
       "abc\r",
       {2, 3, 4, 0},
       {1, 5, 6, 0},
       "abc\r" + soh + "INTL 1:5/6 2:3/4\r"},
      {"no text yet", 2, "", {2, 3, 4, 0}, {1, 5, 6, 0}, soh + "INTL 1:5/6 2:3/4\r"},
      {"echomail", 1, "abc", {2, 250, 10, 3}, {1, 105, 42, 5}, "abc"},
      {"local", 0, "abc", {2, 250, 10, 3}, {1, 105, 42, 5}, "abc"},
  };
  for (const Case& c : cases) {
    AreaDir dir;
    auto area = dir.Open();
    // The kind is set before the message is begun and the addresses are put, as it decides whether
    // they add control lines.
    area->PutMailKind(c.kind);
    area->BeginNewMessage();
    // AppendText is used because it leaves the line open, so each case decides for itself whether
    // the text already ends with a carriage return.
    area->AppendText(c.text);
    area->PutOrigAddr(c.orig);
    area->PutDestAddr(c.dest);
    ASSERT_EQ(area->SaveMessage(), 0) << c.name;
    EXPECT_EQ(dir.Read("2.msg").substr(190), c.expected + '\0') << c.name;
  }
}

// Saving uses up the composed message. A second call has nothing left to save and must fail like
// the first one here, instead of writing a copy as 3.msg.
TEST(MsgDirStore, SaveWithoutComposedMessageFailsAndWritesNothing) {
  AreaDir dir;
  auto area = dir.Open();
  EXPECT_NE(area->SaveMessage(), 0);
  EXPECT_TRUE(dir.Names().empty());

  ASSERT_EQ(SaveSimple(*area), 0);
  EXPECT_NE(area->SaveMessage(), 0) << "a saved message is not saved twice";
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"2.msg"});
}

// A message composed in an unnamed file is seen by nobody until it is saved;
// a named temporary file is there while it is composed.
TEST(MsgDirStore, UnsavedMessageLeavesNothingBehind) {
  // The unnamed half of the test expects an empty directory during composing, which cannot hold on
  // a file system that would fall back to a named file.
  if (!msgtest::HostMakesUnnamedFilesIn(AreaDir())) GTEST_SKIP() << "no unnamed files here";
  for (const msgtest::ComposeFile file : msgtest::kBothComposeFiles) {
    const char* label = msgtest::NameOf(file);
    // How many names the directory shows during composing: the temporary file itself, or none.
    const std::size_t whileComposing = file == msgtest::ComposeFile::kNamed ? 1 : 0;
    AreaDir dir;
    // Declared outside the inner block, so the area is destroyed while the chosen way of composing
    // is still in force.
    msgtest::ScopedComposeFile composing(file);
    {
      auto area = dir.Open();
      area->BeginNewMessage();
      area->AppendLine("first");
      ASSERT_EQ(dir.Names().size(), whileComposing) << label;
      area->BeginNewMessage();  // throws the first away
      area->AppendLine("second");
      // The count is the same as for the first message: with a named file, the one thrown away
      // must be gone before or when the new one is there, or there would be two.
      EXPECT_EQ(dir.Names().size(), whileComposing) << label;
      area->ReadHeader();  // reading throws the composed message away too
      EXPECT_TRUE(dir.Names().empty()) << label;

      area->BeginNewMessage();
      area->AppendLine("third");
    }  // destroyed unsaved
    EXPECT_TRUE(dir.Names().empty()) << label;
  }
}

TEST(MsgDirStore, SuccessiveMessagesOfOneAreaGetSuccessiveNumbers) {
  AreaDir dir;
  auto area = dir.Open();
  // One area object saves all three, so the number after the highest has to take in its own
  // earlier saves: 2, then 3, then 4. The count and the highest number follow without reopening.
  for (int expected = 2; expected <= 4; ++expected) {
    ASSERT_EQ(SaveSimple(*area, "line " + std::to_string(expected)), 0);
    EXPECT_EQ(area->MsgNumber(), expected);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
  EXPECT_EQ(area->MessageCount(), 3);
  EXPECT_EQ(area->HighestNumber(), 4);
}

TEST(MsgDirStore, OpenAndCreateArea) {
  testsupport::TempTree tree;
  msgbase::MsgDirArea area;
  area.AssignPath((tree / "new").string());
  EXPECT_FALSE(area.AreaExists());
  // A missing directory is reported with its own error word, and it is CreateArea, not OpenArea,
  // that makes it.
  EXPECT_EQ(area.OpenArea(), msgbase::kMsgAreaMissing);
  EXPECT_FALSE(tree.Exists("new")) << "opening creates nothing";

  EXPECT_EQ(area.CreateArea(0, 0), 0);
  EXPECT_TRUE(area.AreaExists());
  EXPECT_EQ(area.OpenArea(), 0);
  EXPECT_EQ(area.CloseArea(), 0);

  // "file" is an ordinary file, so no directory can be made below it, whatever rights the user
  // has; this makes the failure of CreateArea repeatable.
  tree.WriteFile("file", "x");
  msgbase::MsgDirArea underFile;
  underFile.AssignPath((tree / "file" / "area").string());
  EXPECT_EQ(underFile.CreateArea(0, 0), msgbase::kMsgAreaNotMade);
}

TEST(MsgDirStore, DeleteMessageErasesTheFileAndItsNumber) {
  AreaDir dir;
  for (const char* name : {"2.MSG", "5.MSG", "9.MSG"}) dir.Write(name, msgtest::StoredText("x"));
  auto area = dir.Open();
  EXPECT_EQ(area->MessageCount(), 3);
  // DeleteMessage acts on the current message, so 5 is found and read first. Its neighbours 2 and
  // 9 must survive.
  area->FindFrom(5);
  area->ReadHeader();
  EXPECT_FALSE(area->IsRemoved());
  area->DeleteMessage();
  EXPECT_TRUE(area->IsRemoved());
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"2.MSG", "9.MSG"}));
  EXPECT_EQ(area->MessageCount(), 2);
  // The number has to leave the area's own list together with the file: a search from 5 now goes
  // on to 9, and the count has dropped from 3 to 2.
  area->FindFrom(5);
  EXPECT_EQ(area->MsgNumber(), 9);
}

}  // namespace
