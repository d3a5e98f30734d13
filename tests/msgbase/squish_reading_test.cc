// The read side of the Squish store: positions, headers, texts line by line,
// the addressed search, rewriting headers, deleting, message count and the
// last-read file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "msgbase/squish_area.h"
#include "squish_test_fixture.h"

namespace msgbase::squishtest {
namespace {

namespace fs = std::filesystem;

// Adds helpers that bring a message to the point where its text can be read and that collect the
// text line by line.
class SquishReadingTest : public SquishTest {
 protected:
  // Makes message `id` current and readable, text rewound.
  static void ReadMessage(SquishArea& area, std::int32_t id) {
    area.FindFrom(id);
    ASSERT_TRUE(area.FindOk());
    // FindFrom settles for the next higher message when the id is missing, so the number has to be
    // checked too. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(area.MsgNumber(), id);
    area.ReadHeader();
    area.RewindText();
  }

  // Every line up to the end of the text, with LineWasWrapped after each.
  static std::vector<std::pair<std::string, bool>> Lines(SquishArea& area, std::uint16_t maxLen,
                                                         bool skipControlLines = false) {
    std::vector<std::pair<std::string, bool>> lines;
    // The bound of 100 lines keeps a reader that makes no progress from hanging the test.
    while (!area.AtTextEnd() && lines.size() < 100) {
      std::string line = skipControlLines ? area.NextTextLine(maxLen) : area.NextLine(maxLen);
      // LineWasWrapped speaks of the line read last, so it has to be asked before the next one is
      // fetched.
      lines.emplace_back(std::move(line), area.LineWasWrapped());
    }
    return lines;
  }
};

using LineList = std::vector<std::pair<std::string, bool>>;

TEST_F(SquishReadingTest, PositionsFollowTheIndex) {
  auto area = Create();
  for (int i = 1; i <= 9; ++i) ASSERT_EQ(Save(*area, "Sysop", "m"), 0);
  for (std::uint32_t id : {1, 2, 3, 4, 6, 8}) area->DeleteByIdentifier(id);  // 5, 7 and 9 stay

  // Message 6 is deleted, so the search lands on 7. The display number counts the messages still
  // there (5, 7, 9), which makes 7 the second.
  area->FindFrom(6);
  EXPECT_TRUE(area->FindOk());
  EXPECT_EQ(area->MsgNumber(), 7);
  EXPECT_EQ(area->DisplayNumber(), 2);
  EXPECT_EQ(area->Bookmark(), 7);
  area->FindNext();
  EXPECT_EQ(area->MsgNumber(), 9);
  area->FindNext();
  EXPECT_FALSE(area->FindOk());
  EXPECT_EQ(area->MsgNumber(), -1);
  // Past the end there is no current message and the number is -1, but one step back leads to the
  // last message again.
  area->FindPrevious();
  EXPECT_EQ(area->MsgNumber(), 9);

  area->FindFrom(10);
  // With three messages the position past the end is 4; the position before the first is 0, and
  // stepping back from there does not move.
  EXPECT_EQ(area->DisplayNumber(), 4);
  EXPECT_FALSE(area->FindOk());

  area->FindFrom(5);
  EXPECT_EQ(area->DisplayNumber(), 1);
  area->FindPrevious();
  EXPECT_EQ(area->DisplayNumber(), 0);
  EXPECT_FALSE(area->FindOk());
  area->FindPrevious();
  EXPECT_EQ(area->DisplayNumber(), 0);

  // A bookmark holds the message number and not the place in the list, so it still fits after
  // other messages are deleted.
  area->GoToBookmark(7);
  EXPECT_EQ(area->MsgNumber(), 7);
  EXPECT_EQ(area->HighestNumber(), 9);
  EXPECT_EQ(area->HighestIdentifier(), 9);
  EXPECT_EQ(area->MessageCount(), 3);
  EXPECT_EQ(area->HighestActive(), 9);  // the highest number, not the count
  EXPECT_EQ(area->MsgNumber(), 7);      // and the position stays
}

TEST_F(SquishReadingTest, FindFromSeesMessagesOtherProgramsAdded) {
  auto reader = Create();
  // Both areas are open on the same base before anything is saved, so the reader finds the
  // messages only if its searches look at the files again.
  auto writer = Open();
  ASSERT_EQ(Save(*writer, "Sysop", "new"), 0);
  reader->FindFrom(1);
  EXPECT_EQ(reader->MsgNumber(), 1);
  ASSERT_EQ(Save(*writer, "Sysop", "newer"), 0);
  reader->FindAddressedFirst("Sysop", "");
  reader->FindAddressedNext();
  EXPECT_EQ(reader->MsgNumber(), 2);
}

TEST_F(SquishReadingTest, SearchingUnderTheLockKeepsWhatIsNotWrittenYet) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "one"), 0);
  ASSERT_TRUE(area->LockArea());
  // While the lock is held, this message is known only to the area itself. A search that simply
  // reloaded the index from disk would forget it, and the unlock would then have nothing to write.
  ASSERT_EQ(Save(*area, "Sysop", "two"), 0);
  area->FindFrom(2);
  EXPECT_EQ(area->MsgNumber(), 2);
  area->FindAddressedFirst("Sysop", "");
  EXPECT_EQ(area->MsgNumber(), 1);
  EXPECT_TRUE(area->UnlockArea());

  const auto index = IndexRecords(Sqi());
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[1].umsgid, 2u);
  EXPECT_EQ(index[1].ofs, WalkChains(Sqd()).messages.at(1));
}

// The report's way: control lines, body lines, then the header.
TEST_F(SquishReadingTest, AReportLikeMessageReadsBackWithAndWithoutControlLines) {
  auto area = Create();
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 1:2/3.0 2f6a1c40");
  area->AppendControlLine("\x01PID: Brevlin 3.00");
  area->AppendLine("    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]\xCD\xCD\xC4\xC4");
  area->AppendLine(" ");
  area->AppendLine(" Total calls in today         - 12                         ");
  area->AppendLine(" ");
  area->AppendLine("\r\n");
  area->AppendLine("... Brevlin");
  area->AppendLine("--- Via Brevlin v3.00");
  area->AppendLine(" * Origin: The BBS (1:2/3)");
  area->PutFromName("Brevlin");
  area->PutToName("Sysop");
  area->PutSubject("Today's Stats");
  area->MarkPrivate(false);
  area->PutDateText("03-07-96");
  area->PutTimeText("09:05:31");
  area->MarkLocal(true);
  area->MarkEcho(true);
  area->PutOrigAddr({1, 2, 3, 0});
  area->PutDestAddr({0, 0, 0, 0});
  ASSERT_EQ(area->SaveMessage(), 0);

  // A second area reads the message, so everything checked below comes from the files and not from
  // the composing state.
  auto reader = Open();
  ReadMessage(*reader, 1);
  EXPECT_EQ(reader->MsgIdText(), "1:2/3.0 2f6a1c40");
  EXPECT_EQ(reader->FromName(), "Brevlin");
  EXPECT_EQ(reader->ToName(), "Sysop");
  EXPECT_EQ(reader->Subject(), "Today's Stats");
  EXPECT_EQ(reader->DateText(), "03-07-96");
  // The seconds are not kept: 09:05:31 was put in and 09:05:00 comes back.
  EXPECT_EQ(reader->TimeText(), "09:05:00");
  EXPECT_TRUE(reader->HasLocal());
  EXPECT_FALSE(reader->HasPrivate());
  EXPECT_TRUE(reader->HasEcho());
  // The destination starts out as nines, so the zeros expected below prove that DestAddr really
  // fills it in.
  FidoAddress orig, dest{9, 9, 9, 9};
  reader->OrigAddr(orig);
  reader->DestAddr(dest);
  EXPECT_EQ(orig, (FidoAddress{1, 2, 3, 0}));
  EXPECT_EQ(dest, (FidoAddress{0, 0, 0, 0}));

  // Trailing blanks are dropped in reading, so a line of one blank comes back empty and the call
  // count loses its padding.
  const LineList body = {
      {"    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]\xCD\xCD\xC4\xC4", false},
      {"", false},
      {" Total calls in today         - 12", false},
      {"", false},
      {"", false},  // the CR of the CR LF line
      {"", false},  // its LF is dropped, then the line's own CR
      {"... Brevlin", false},
      {"--- Via Brevlin v3.00", false},
      {" * Origin: The BBS (1:2/3)", false},
      {"", true},  // the zero byte that ends the text
  };
  LineList withControlLines = {{"\x01MSGID: 1:2/3.0 2f6a1c40", false},
                               {"\x01PID: Brevlin 3.00", false}};
  withControlLines.insert(withControlLines.end(), body.begin(), body.end());
  EXPECT_EQ(Lines(*reader, 79), withControlLines);

  // The first pass ended at the end of the text, so without rewinding the second would return no
  // lines.
  reader->RewindText();
  EXPECT_EQ(Lines(*reader, 79, true), body);
}

TEST_F(SquishReadingTest, NextLineWrapsWordsAndAlwaysMakesProgress) {
  struct Case {
    const char* what;
    std::string text;
    std::uint16_t maxLen;
    LineList lines;
  };
  // In the first row, eight columns hold "abc def " and the break falls at the blank, leaving
  // "ghi" for the next line. Of the three blanks in "aaaa   bb" one ends the line, one is dropped
  // and the third opens the next line. A line that ends at the zero byte counts as wrapped, since
  // no carriage return closed it: after a final carriage return that gives the extra empty line,
  // while "abcdefgh" ends with "gh" itself.
  const Case cases[] = {
      {"wrapped at the last blank",
       "abc def ghi\r",
       8,
       {{"abc def", true}, {"ghi", false}, {"", true}}},
      {"a soft carriage return ends the line too",
       "abc def ghi\x8D",
       8,
       {{"abc def", true}, {"ghi", false}, {"", true}}},
      {"a long word behind a wrapped line is cut",
       "ab cdefghijkl\r",
       4,
       {{"ab", true}, {"cdef", true}, {"ghij", true}, {"kl", false}, {"", true}}},
      {"a long word on its own is cut",
       "abcdefgh",
       3,
       {{"abc", true}, {"def", true}, {"gh", true}}},
      {"line feeds are dropped, trailing blanks too", "a\nb   \r", 20, {{"ab", false}, {"", true}}},
      {"one blank is dropped after a wrap",
       "aaaa   bb\r",
       5,
       {{"aaaa", true}, {" bb", false}, {"", true}}},
      {"a width of 0 counts as 1", "ab", 0, {{"a", true}, {"b", true}}},
      {"the text ends at its zero byte",
       std::string("one\rtwo\0three\r", 14),
       79,
       {{"one", false}, {"two", true}}},
  };
  auto area = Create();
  std::int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Save(*area, "Sysop", c.text), 0);
    // Each case adds one message to the same base, so the ids count up with the cases.
    ReadMessage(*area, ++id);
    EXPECT_EQ(Lines(*area, c.maxLen), c.lines);
  }
}

TEST_F(SquishReadingTest, TheTextEndsAtItsZeroByteOrItsLastDataByte) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", std::string("AB\0CD", 5)), 0);
  ASSERT_EQ(Save(*area, "Sysop", "XYZ"), 0);
  // The second message claims one byte less: its zero byte lies outside.
  const std::uint32_t second = IndexRecords(Sqi()).at(1).ofs;
  // The length at offset 16 of the frame covers the 238-byte message header and the text. With 238
  // + 3 the data ends right after "XYZ", so the reader must stop by the length and not by a zero
  // byte.
  PatchFile(SqdPath(), second + 16, LE32(238 + 3));

  auto reader = Open();
  for (const auto& [id, expected] : {std::pair{1, "AB"}, std::pair{2, "XYZ"}}) {
    SCOPED_TRACE(id);
    ReadMessage(*reader, id);
    std::string text;
    for (char c; (c = reader->NextChar()) != '\0';) text += c;
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(reader->AtTextEnd());
    const std::int32_t position = reader->TextPosition();
    EXPECT_EQ(reader->NextChar(), '\0');
    // Reading at the end gives zero again and again without moving, so a caller may ask once too
    // often without harm.
    EXPECT_EQ(reader->TextPosition(), position);
  }

  reader->SetTextPosition(2);
  // Text positions count from 1: position 2 of "XYZ" is the Y.
  EXPECT_EQ(reader->NextChar(), 'Y');
}

// Other programs keep the control lines in the control area, or in the text;
// a reader gets them alike, before the text, and the MSGID from either.
TEST_F(SquishReadingTest, ControlLinesReadFromTheControlAreaOrTheText) {
  struct Case {
    const char* what;
    std::string control;  // the control area (clen bytes), then the text
    std::string text;
    std::string msgId;
    LineList lines;
  };
  // In the control area a new \x01 starts the next line even without a carriage return, so the
  // first row gives two lines. In the last row the zero byte comes before clen is used up, and the
  // "XX" line behind it must not appear.
  const Case cases[] = {
      {"in the control area, as Squish programs write it",
       std::string("\x01MSGID: 2:5/6 1234abcd\x01PID: Tosser 1") + '\0',
       "Hi\r",
       "2:5/6 1234abcd",
       {{"\x01MSGID: 2:5/6 1234abcd", false}, {"\x01PID: Tosser 1", false}, {"Hi", false}}},
      {"in the text",
       "",
       "\x01MSGID: 2:5/6 1\r\x01PID: Old 1\rHi\r",
       "2:5/6 1",
       {{"\x01MSGID: 2:5/6 1", false}, {"\x01PID: Old 1", false}, {"Hi", false}}},
      {"a control area with a line end and no MSGID",
       "\x01"
       "CHRS: IBMPC 2\r",
       "Hi\r",
       "",
       {{"\x01"
         "CHRS: IBMPC 2",
         false},
        {"Hi", false}}},
      {"a control area that ends at its zero byte, not at clen",
       std::string("\x01MSGID: 1:1/1 5") + '\0' + "\x01XX",
       "Hi\r",
       "1:1/1 5",
       {{"\x01MSGID: 1:1/1 5", false}, {"Hi", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto area = Create();
    ASSERT_EQ(Save(*area, "Sysop", c.control + c.text), 0);
    // The control bytes were saved as the start of the text. Setting clen, at offset 20 of the
    // first frame at 256, to their length turns them into the control area; a length of 0 leaves
    // them as text.
    PatchFile(SqdPath(), 256 + 20, LE32(static_cast<std::uint32_t>(c.control.size())));
    auto reader = Open();
    reader->FindFrom(1);
    reader->ReadHeader();
    // From the control area it is known with the header; from the text once
    // that is read.
    if (!c.control.empty()) {
      // Asked before RewindText, so the MSGID must have been taken from the control area by
      // ReadHeader alone.
      EXPECT_EQ(reader->MsgIdText(), c.msgId);
    }
    reader->RewindText();
    LineList lines = Lines(*reader, 79);
    ASSERT_FALSE(lines.empty());
    lines.pop_back();  // the zero byte that ends the text
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader->MsgIdText(), c.msgId);
    reader->RewindText();
    EXPECT_EQ(reader->NextTextLine(79), "Hi");
    area.reset();
    reader.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

TEST_F(SquishReadingTest, EveryMarkShowsInItsOwnAttribute) {
  using Mark = void (SquishArea::*)(bool);
  using Has = bool (SquishArea::*)();
  struct Attribute {
    const char* name;
    Mark mark;
    Has has;
    std::uint32_t bit;
  };
  const Attribute attributes[] = {
      {"Private", &SquishArea::MarkPrivate, &SquishArea::HasPrivate, 0x0001},
      {"Crash", &SquishArea::MarkCrash, &SquishArea::HasCrash, 0x0002},
      {"Received", &SquishArea::MarkReceived, &SquishArea::HasReceived, 0x0004},
      {"Sent", &SquishArea::MarkSent, &SquishArea::HasSent, 0x0008},
      {"File attached", &SquishArea::MarkFileAttach, &SquishArea::HasFileAttach, 0x0010},
      {"Kill/sent", &SquishArea::MarkKillSent, &SquishArea::HasKillSent, 0x0080},
      {"Local", &SquishArea::MarkLocal, &SquishArea::HasLocal, 0x0100},
      {"Hold", &SquishArea::MarkHold, &SquishArea::HasHold, 0x0200},
      {"File request", &SquishArea::MarkFileRequest, &SquishArea::HasFileRequest, 0x0800},
      {"Receipt request", &SquishArea::MarkReceiptRequest, &SquishArea::HasReceiptRequest, 0x1000},
      {"Is receipt", &SquishArea::MarkIsReceipt, &SquishArea::HasIsReceipt, 0x2000},
      {"Audit request", &SquishArea::MarkAuditRequest, &SquishArea::HasAuditRequest, 0x4000},
      {"Direct (none in Squish)", &SquishArea::MarkDirect, &SquishArea::HasDirect, 0},
  };
  auto area = Create();
  std::int32_t id = 0;
  for (const Attribute& set : attributes) {
    SCOPED_TRACE(set.name);
    // Every attribute set, then all but one cleared again.
    area->BeginNewMessage();
    for (const Attribute& other : attributes) (area.get()->*other.mark)(true);
    // Clearing the others after all were set catches a mark whose clearing touches a neighbour's
    // bit, which setting a single attribute would not show.
    for (const Attribute& other : attributes) {
      if (&other != &set) (area.get()->*other.mark)(false);
    }
    ASSERT_EQ(area->SaveMessage(), 0);
    const std::uint32_t ofs = static_cast<std::uint32_t>(area->CurrentFrameOffset());
    // The frame header takes 28 bytes, and the attributes are the first 32-bit word of the message
    // header behind it.
    EXPECT_EQ(U32(Sqd(), ofs + 28), set.bit);
    ReadMessage(*area, ++id);
    for (const Attribute& tested : attributes) {
      // For Direct the bit is 0, so nothing is stored and all the attributes, Direct included,
      // must test false.
      EXPECT_EQ((area.get()->*tested.has)(), &tested == &set && set.bit != 0) << tested.name;
    }
    // No mark set this, and the stored word checked above holds just the one bit, yet HasEcho is
    // true for each message of this base.
    EXPECT_TRUE(area->HasEcho());
    EXPECT_FALSE(area->IsRemoved());
  }
}

TEST_F(SquishReadingTest, RepliesAndAddressesReadBack) {
  auto area = Create();
  area->BeginNewMessage();
  area->PutReplyTo(17);
  area->PutFirstReply(23);
  area->PutOrigAddr({2, 250, 1, 7});
  area->PutDestAddr({1, 2, 3, 4});
  area->PutDateText("02-29-24");
  area->PutTimeText("23:59:59");
  ASSERT_EQ(area->SaveMessage(), 0);
  const std::string sqd = Sqd();
  // The message header starts at 284: 256 bytes of base header and 28 of frame header.
  EXPECT_EQ(U32(sqd, 284 + 174), 17u);  // replyto
  EXPECT_EQ(U32(sqd, 284 + 178), 23u);  // replies[0]
  ReadMessage(*area, 1);
  EXPECT_EQ(area->ReplyTo(), 17);
  EXPECT_EQ(area->FirstReply(), 23);
  EXPECT_EQ(area->NextSiblingReply(), 0);
  EXPECT_EQ(area->DateText(), "02-29-24");
  EXPECT_EQ(area->TimeText(), "23:59:00");
  FidoAddress orig, dest;
  area->OrigAddr(orig);
  area->DestAddr(dest);
  EXPECT_EQ(orig, (FidoAddress{2, 250, 1, 7}));
  EXPECT_EQ(dest, (FidoAddress{1, 2, 3, 4}));
}

// Starts from five messages, of which 1, 3 and 5 are to the same name in different spellings and 3
// is already received.
class SquishAddressedTest : public SquishReadingTest {
 protected:
  void SetUp() override {
    area_ = Create();
    const std::pair<const char*, bool> messages[] = {{"Sysop", false},
                                                     {"Joe Bloggs", false},
                                                     {"SYSOP", true},
                                                     {"The Boss", false},
                                                     {"sysop", false}};
    for (const auto& [to, received] : messages) {
      area_->BeginNewMessage();
      area_->PutToName(to);
      area_->MarkReceived(received);
      ASSERT_EQ(area_->SaveMessage(), 0);
    }
  }

  std::vector<std::int32_t> Found(std::string_view name, std::string_view alias) {
    std::vector<std::int32_t> found;
    // The bound of 10 exceeds the five messages, so a search that never ends shows up as a wrong
    // list instead of a hang.
    for (area_->FindAddressedFirst(name, alias); area_->FindAddressedOk() && found.size() < 10;
         area_->FindAddressedNext()) {
      found.push_back(area_->MsgNumber());
    }
    return found;
  }

  std::unique_ptr<SquishArea> area_;
};

TEST_F(SquishAddressedTest, FindsUnreceivedMessagesToTheNameOrAlias) {
  // Upper and lower case do not matter, so 1 and 5 match the name and 4 the alias; 3 matches the
  // name too but is left out as received.
  EXPECT_EQ(Found("Sysop", "The Boss"), (std::vector<std::int32_t>{1, 4, 5}));
  EXPECT_EQ(Found("joe bloggs", ""), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Found("Nobody", "Nobody Else"), (std::vector<std::int32_t>{}));
}

TEST_F(SquishAddressedTest, ARewrittenReceivedHeaderLeavesTheSearch) {
  ReadMessage(*area_, 1);
  area_->MarkReceived(true);
  area_->RewriteHeader();
  // Rewriting a header must not leave the base locked, or other programs could not save.
  EXPECT_FALSE(area_->Locked());

  const auto index = IndexRecords(Sqi());
  // The received mark is kept in the index too, as the top bit: 0x007B0A60 with 0x80000000 added.
  // The search can then pass the message over.
  EXPECT_EQ(index.at(0).hash, 0x807B0A60u);  // the recipient's, bit 31 set: received
  EXPECT_EQ(index.at(4).hash, 0x007B0A60u);  // NameHash("sysop"), untouched
  EXPECT_EQ(U32(Sqd(), index[0].ofs + 28), 0x0004u);
  EXPECT_EQ(Found("Sysop", "The Boss"), (std::vector<std::int32_t>{4, 5}));

  // Received cleared again: the hash of the recipient comes back.
  ReadMessage(*area_, 1);
  area_->MarkReceived(false);
  area_->RewriteHeader();
  EXPECT_EQ(IndexRecords(Sqi()).at(0).hash, 0x007B0A60u);
}

TEST_F(SquishReadingTest, RewriteHeaderKeepsLinksAnotherProgramSet) {
  auto reader = Create();
  ASSERT_EQ(Save(*reader, "Sysop", "first"), 0);
  // What the reader now holds says that no frame follows. Writing that back after the next save
  // would cut the second message off the chain, so the links have to come from the file.
  ReadMessage(*reader, 1);  // the last message: no next frame yet
  auto writer = Open();
  ASSERT_EQ(Save(*writer, "Sysop", "second"), 0);

  reader->MarkReceived(true);
  reader->RewriteHeader();
  const Chains chains = WalkChains(Sqd());
  EXPECT_EQ(chains.problem, "");
  EXPECT_EQ(chains.messages.size(), 2u);
  EXPECT_EQ(U32(Sqd(), 256 + 28), 0x0004u);
}

TEST_F(SquishReadingTest, RewriteHeaderLeavesAMessageDeletedMeanwhileAlone) {
  auto reader = Create();
  ASSERT_EQ(Save(*reader, "Sysop", "first"), 0);
  ASSERT_EQ(Save(*reader, "Sysop", "second"), 0);
  ReadMessage(*reader, 2);
  auto other = Open();
  other->DeleteByIdentifier(2);
  const std::string before = Sqd(), indexBefore = Sqi();

  reader->MarkReceived(true);
  // The reader still holds message 2 as it was before the deletion. Its frame is now free, so
  // writing the old header there would damage the free chain.
  reader->RewriteHeader();
  EXPECT_EQ(Sqd(), before);
  EXPECT_EQ(Sqi(), indexBefore);
}

TEST_F(SquishReadingTest, DeleteMessageRemovesTheCurrentMessage) {
  auto area = Create();
  for (const char* text : {"one", "two", "three"}) ASSERT_EQ(Save(*area, "Sysop", text), 0);
  ReadMessage(*area, 2);
  area->DeleteMessage();
  std::vector<std::uint32_t> ids;
  for (const auto& record : IndexRecords(Sqi())) ids.push_back(record.umsgid);
  // The remaining messages keep their ids: deleting 2 does not renumber 3, and the freed frame
  // moves to the free chain.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(WalkChains(Sqd()).free.size(), 1u);
}

TEST_F(SquishReadingTest, MessageCountIsWhatTheDataFileHolds) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "one"), 0);
  ASSERT_TRUE(area->LockArea());
  ASSERT_EQ(Save(*area, "Sysop", "two"), 0);
  EXPECT_EQ(area->MessageCount(), 1);  // held under the lock, not yet on disk
  EXPECT_TRUE(area->UnlockArea());
  EXPECT_EQ(area->MessageCount(), 2);
  EXPECT_EQ(area->HighestActive(), 2);

  fs::remove(SqdPath());
  // A data file that is not there counts as holding no messages, even though the area object knew
  // of two.
  EXPECT_EQ(area->MessageCount(), 0);
}

TEST_F(SquishReadingTest, LastReadValuesLiveAtFourTimesTheUserNumber) {
  auto area = Create();
  fs::remove(SqlPath());
  EXPECT_EQ(area->LastReadOf(3), 0);
  area->StoreLastRead(3, 42);
  // User 3 has the four bytes from offset 12. The file did not exist, so the 12 bytes before them
  // are filled with zeros, which read as 0 for users 0 to 2.
  EXPECT_EQ(testsupport::ReadHostFile(SqlPath()), std::string(12, '\0') + LE32(42));
  EXPECT_EQ(area->LastReadOf(3), 42);
  // User 4 would start at offset 16, just past the end of the file, and reads as 0.
  EXPECT_EQ(area->LastReadOf(4), 0);
  area->StoreLastRead(1, 7);
  EXPECT_EQ(testsupport::ReadHostFile(SqlPath()),
            std::string(4, '\0') + LE32(7) + std::string(4, '\0') + LE32(42));
  area->StoreLastRead(-1, 9);  // no such user record
  EXPECT_EQ(area->LastReadOf(-1), 0);
  // Four values of four bytes: storing for user -1 has written nothing.
  EXPECT_EQ(fs::file_size(SqlPath()), 16u);
}

}  // namespace
}  // namespace msgbase::squishtest
