// The *.MSG store's reading side: finding messages, the header and its date
// layouts, the control lines, the text as characters and wrapped lines, the
// addressed search and the last-read file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msg_dir_fixture.h"
#include "msgbase/msg_dir_area.h"

namespace {

using msgbase::FidoAddress;
using msgbase::MessageArea;
using msgtest::AreaDir;
using msgtest::StoredHeader;
using msgtest::StoredMessage;
using msgtest::StoredText;

// An area holding one message, numbered 2, with the given text, made current
// and read.
struct OneMessage {
  // The file is on disk before the area is opened, and the search from 1 lands on number 2 because
  // nothing lower exists. ReadHeader comes last, as it needs a current message; after it the
  // header fields and the text from its first byte can be asked for.
  explicit OneMessage(std::string_view bytes) {
    dir.Write("2.MSG", bytes);
    area = dir.Open();
    area->FindFrom(1);
    area->ReadHeader();
  }
  // Declared before `area`, so that it is destroyed after it: members go in reverse order, and the
  // area still has its directory while it shuts down.
  AreaDir dir;
  std::unique_ptr<MessageArea> area;
};

// Every line NextLine gives until the end of the text, with its wrap flag.
struct Line {
  std::string text;
  // True when a soft carriage return, the width or the end of the text cut the line off; false
  // when a carriage return ended it. A last line without a carriage return therefore counts as
  // wrapped.
  bool wrapped;
  bool operator==(const Line&) const = default;
};

// GoogleTest uses this to print the lines of a failed vector comparison; it must stay in the
// namespace of Line to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{\"" << line.text << "\", " << (line.wrapped ? "wrapped" : "ended") << "}";
}

// The end shows only on the call after the last line, so AtTextEnd is asked after each NextLine
// and before its result is stored. An empty line in the middle of the text is thus kept, while the
// empty result at the end is not.
std::vector<Line> AllLines(MessageArea& area, std::uint16_t maxLen) {
  std::vector<Line> lines;
  // The bound turns a NextLine that stands still into a test failure instead of an endless loop;
  // the texts used here have far fewer lines than 1000.
  for (int guard = 0; guard < 1000; ++guard) {
    std::string text = area.NextLine(maxLen);
    if (area.AtTextEnd()) {
      EXPECT_EQ(text, "") << "the call that finds the end gives an empty line";
      return lines;
    }
    // LineWasWrapped speaks of the latest NextLine call, so the flag has to be fetched before the
    // loop goes round again.
    lines.push_back({text, area.LineWasWrapped()});
  }
  ADD_FAILURE() << "NextLine makes no progress";
  return lines;
}

// A message is opened by the name the listing found it under, however the
// program that saved it spelled the number; of two names for one number the
// first in name order is read, whatever order the directory lists them in.
TEST(MsgDirReading, AMessageIsReadUnderTheNameItWasFoundBy) {
  // Names are written in the order given, and `read` is the lowest in byte order: '0' sorts before
  // '4', and "4.MSG" before "4.msg" because 'M' is 0x4D and 'm' is 0x6D. The pairs that differ in
  // case alone need a file system that tells case apart, or both would be one file.
  const struct {
    std::vector<const char*> names;  // each file holds its own name as its text
    const char* read;
  } cases[] = {
      {{"4.msg"}, "4.msg"},
      {{"4.MSG"}, "4.MSG"},
      {{"004.Msg"}, "004.Msg"},
      {{"4.msg", "4.MSG"}, "4.MSG"},
      {{"4.MSG", "4.msg"}, "4.MSG"},
      {{"4.msg", "04.msg", "4.Msg"}, "04.msg"},
      {{"04.msg", "4.msg"}, "04.msg"},
  };
  for (const auto& c : cases) {
    AreaDir dir;
    for (const char* name : c.names) dir.Write(name, StoredText(std::string(name) + '\0'));
    auto area = dir.Open();
    area->FindFrom(1);
    ASSERT_EQ(area->MsgNumber(), 4) << c.read;
    area->ReadHeader();
    // The text has no carriage return, so the NUL ends the line and the whole name comes back,
    // showing which of the files was opened.
    EXPECT_EQ(area->NextLine(79), c.read);
    // Several spellings of number 4 count as one message, not as one for each file.
    EXPECT_EQ(area->MessageCount(), 1) << c.read;
  }
}

// FindFrom includes its starting number, while FindNext and FindPrevious move strictly past the
// current one. With 3 and 5 present, FindFrom(4) gives 5, and stepping back from there gives 3.
// Leaving the range at either end makes FindOk false.
TEST(MsgDirReading, FindMovesBetweenExistingNumbers) {
  AreaDir dir;
  for (const char* name : {"3.MSG", "5.msg"}) dir.Write(name, StoredText("x"));
  auto area = dir.Open();
  area->FindFrom(1);
  EXPECT_EQ(area->MsgNumber(), 3);
  area->FindNext();
  EXPECT_EQ(area->MsgNumber(), 5);
  area->FindNext();
  EXPECT_FALSE(area->FindOk());
  EXPECT_EQ(area->MsgNumber(), 0);

  area->FindFrom(4);
  EXPECT_EQ(area->MsgNumber(), 5);
  area->FindPrevious();
  EXPECT_EQ(area->MsgNumber(), 3);
  area->FindPrevious();
  EXPECT_FALSE(area->FindOk());

  area->FindFrom(3);
  // The mark is taken at 3 and the area moved on to 5, so going back has something to undo.
  // HighestActive is then asked with 3 current, which shows that it does not depend on the
  // position.
  const std::int32_t mark = area->Bookmark();
  area->FindNext();
  area->GoToBookmark(mark);
  EXPECT_EQ(area->MsgNumber(), 3);
  EXPECT_EQ(area->HighestActive(), 5);

  // Out-of-range starting points find nothing rather than overflow.
  area->FindFrom(INT32_MIN);
  // A start below every number still finds the lowest message, here 3; it is the start above the
  // highest, tried next, that finds nothing.
  EXPECT_EQ(area->MsgNumber(), 3);
  area->FindFrom(INT32_MAX);
  EXPECT_FALSE(area->FindOk());
  // A bookmark need not name an existing message: it sets a position, and the step back from
  // INT32_MAX reaches 5, the highest number there is.
  area->GoToBookmark(INT32_MAX);
  area->FindPrevious();
  EXPECT_EQ(area->MsgNumber(), 5);
}

// Message 1 is the lower edge of the search. The step down from 3 passes over the missing 2 and
// must not stop short of 1; one step further gives 0, the number that stands for no message.
TEST(MsgDirReading, FindPreviousReachesMessageOne) {
  AreaDir dir;
  for (const char* name : {"1.MSG", "3.MSG"}) dir.Write(name, StoredText("x"));
  auto area = dir.Open();
  area->FindFrom(3);
  area->FindPrevious();
  EXPECT_EQ(area->MsgNumber(), 1);
  area->FindPrevious();
  EXPECT_EQ(area->MsgNumber(), 0);
}

// Zero stands for "no message" in the numbers and is the plain count as well, so an empty
// directory needs no special case in a caller.
TEST(MsgDirReading, HighestActiveOfAnEmptyAreaIsZero) {
  AreaDir dir;
  auto area = dir.Open();
  EXPECT_EQ(area->HighestActive(), 0);
  EXPECT_EQ(area->HighestNumber(), 0);
  EXPECT_EQ(area->MessageCount(), 0);
}

// Values differ from field to field, so that a reader taking a word from the wrong offset is
// caught. The 9s in the zone and point words serve the same end: they must not turn up in the
// addresses.
TEST(MsgDirReading, HeaderFieldsOfAMessageFromAnotherProgram) {
  StoredHeader h;
  h.from = std::string(35, 'F');  // full field, no room left but the NUL
  h.to = "Sysop";
  h.subject = "Re: stats";
  h.date = "07 Mar 96  14:05:33";
  h.destNode = 10;
  h.origNode = 42;
  h.cost = 7;
  h.origNet = 105;
  h.destNet = 250;
  h.destZone = 9;  // zone and point words are not read: the control lines give them
  h.origZone = 9;
  h.destPoint = 9;
  h.origPoint = 9;
  // As a signed 16-bit value 40000 would read back as -25536.
  h.replyTo = 40000;  // unsigned
  // Two bits at once: 0x0001 is Private and 0x0100 is Local, which the flag checks below tell
  // apart from Crash.
  h.attributes = 0x0101;
  h.firstReply = 12;
  OneMessage m(StoredMessage(h, std::string("Hi\r") + '\0'));
  MessageArea& area = *m.area;

  EXPECT_EQ(area.MsgNumber(), 2);
  EXPECT_EQ(area.FromName(), std::string(35, 'F'));
  EXPECT_EQ(area.ToName(), "Sysop");
  EXPECT_EQ(area.Subject(), "Re: stats");
  EXPECT_EQ(area.Cost(), 7);
  EXPECT_EQ(area.ReplyTo(), 40000);
  EXPECT_EQ(area.FirstReply(), 12);
  EXPECT_EQ(area.DateText(), "03-07-96");
  // The interface gives hours and minutes; the seconds of the stored field, 33, are dropped.
  EXPECT_EQ(area.TimeText(), "14:05");
  EXPECT_TRUE(area.HasLocal());
  EXPECT_TRUE(area.HasPrivate());
  EXPECT_FALSE(area.HasCrash());
  EXPECT_FALSE(area.HasDirect());
  EXPECT_TRUE(area.HasEcho());
  EXPECT_FALSE(area.IsRemoved());
  EXPECT_EQ(area.MsgIdText(), "");
  FidoAddress orig;
  FidoAddress dest;
  area.OrigAddr(orig);
  area.DestAddr(dest);
  // The order is zone, net, node, point. Net 105 and node 42 come from the header words, zone 1 is
  // the default without an INTL line, and point 0 the default without a FMPT line.
  EXPECT_EQ(orig, (FidoAddress{1, 105, 42, 0}));
  EXPECT_EQ(dest, (FidoAddress{1, 250, 10, 0}));
}

// The message passes through the file: one area object writes it and a second one, opened
// afterwards, reads it. Nothing kept in the writer's memory can make the comparison succeed.
TEST(MsgDirReading, SavedMessageReadsBackThroughTheInterface) {
  AreaDir dir;
  auto area = dir.Open();
  // For netmail the addresses also become control lines. The reader does not take zones and points
  // from the header words, so without this kind zone 2 and the points 3 and 5 would be lost.
  area->PutMailKind(msgbase::kNetMail);
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 2:250/10.3 1a2b3c4d");
  area->AppendLine("First line");
  area->PutFromName("Brevlin");
  area->PutToName("Sysop");
  area->PutSubject("Today's Stats");
  area->PutDateText("12-31-99");
  area->PutTimeText("23:59:58");
  area->MarkCrash(true);
  area->MarkDirect(true);
  area->PutOrigAddr({2, 250, 10, 3});
  area->PutDestAddr({1, 105, 42, 5});
  ASSERT_EQ(area->SaveMessage(), 0);

  std::unique_ptr<MessageArea> reader = dir.Open();
  reader->FindFrom(1);
  ASSERT_TRUE(reader->FindOk());
  reader->ReadHeader();
  EXPECT_EQ(reader->FromName(), "Brevlin");
  EXPECT_EQ(reader->ToName(), "Sysop");
  EXPECT_EQ(reader->Subject(), "Today's Stats");
  EXPECT_EQ(reader->DateText(), "12-31-99");
  EXPECT_EQ(reader->TimeText(), "23:59");
  EXPECT_TRUE(reader->HasCrash());
  EXPECT_TRUE(reader->HasDirect());
  EXPECT_EQ(reader->MsgIdText(), "2:250/10.3 1a2b3c4d");
  FidoAddress orig;
  FidoAddress dest;
  reader->OrigAddr(orig);
  reader->DestAddr(dest);
  EXPECT_EQ(orig, (FidoAddress{2, 250, 10, 3}));
  EXPECT_EQ(dest, (FidoAddress{1, 105, 42, 5}));
  // NextTextLine passes over the MSGID line before the text and the control lines for Direct and
  // the addresses after it, so the one written line is followed directly by the end.
  EXPECT_EQ(reader->NextTextLine(79), "First line");
  EXPECT_EQ(reader->NextTextLine(79), "");
  EXPECT_TRUE(reader->AtTextEnd());
}

// Results are month-day-year with a two-digit year, whatever the layout: "07-03-1996" has the day
// first and becomes "03-07-96". An unknown month name yields 00 but keeps day, year and time,
// while a field that fits no layout gives the fallback for date and time together.
TEST(MsgDirReading, DateLayoutsOfTheHeader) {
  struct Case {
    std::string field;
    std::string date;
    std::string time;
  };
  const std::vector<Case> cases = {
      {"07 Mar 96  14:05:33", "03-07-96", "14:05"},  // FidoNet standard
      {"07 Mar 96 14:05", "03-07-96", "14:05"},      // one blank before the time
      {"Thu  7 Mar 96 14:05", "03-07-96", "14:05"},  // weekday first
      {"07-03-1996 14:05", "03-07-96", "14:05"},     // day-month-year
      {" 7 dec 96   9:15:00", "12-07-96", "09:15"},  // blanks become zeros, any case
      {"07 Xyz 96  14:05:33", "00-07-96", "14:05"},  // unknown month name
      {"", "09-06-89", "19:76"},                     // empty: the fixed fallback
      {"    ", "09-06-89", "19:76"},
      {"1996/03/07 14:05", "09-06-89", "19:76"},  // no layout matches
  };
  for (const Case& c : cases) {
    StoredHeader h;
    h.date = c.field;
    // The text is a lone NUL, so the date field is the one thing that varies between the cases.
    OneMessage m(StoredMessage(h, std::string(1, '\0')));
    EXPECT_EQ(m.area->DateText(), c.date) << '"' << c.field << '"';
    EXPECT_EQ(m.area->TimeText(), c.time) << '"' << c.field << '"';
  }
}

TEST(MsgDirReading, ControlLinesGiveZonesPointsDirectAndMsgId) {
  struct Case {
    const char* name;
    std::string text;
    FidoAddress dest;
    FidoAddress orig;
    bool direct;
    std::string msgId;
  };
  const FidoAddress d{1, 250, 10, 0};  // zones default to 1 without INTL
  const FidoAddress o{1, 105, 42, 0};
  // INTL names the destination first and the origin second, and each is judged by itself: with
  // "x:250/10 3:105/42" the destination keeps zone 1 while the origin gets 3. A control line
  // counts if it starts with SOH, ends with a carriage return and stands before the NUL. Literals
  // are split before FMPT and FLAGS because the F would otherwise be read as part of the hex
  // escape.
  const std::vector<Case> cases = {
      {"none", "Hi\r", d, o, false, ""},
      {"INTL", "\x01INTL 2:250/10 3:105/42\r", {2, 250, 10, 0}, {3, 105, 42, 0}, false, ""},
      {"keyword in any case",
       "\x01intl 2:250/10 3:105/42\r",
       {2, 250, 10, 0},
       {3, 105, 42, 0},
       false,
       ""},
      {"after a line feed",
       "Hi\r\n\x01INTL 2:250/10 3:105/42\r\n",
       {2, 250, 10, 0},
       {3, 105, 42, 0},
       false,
       ""},
      {"zone not a number", "\x01INTL x:250/10 3:105/42\r", d, {3, 105, 42, 0}, false, ""},
      {"without SOH it is text", "INTL 2:250/10 3:105/42\r", d, o, false, ""},
      {"last line without CR is text", "Hi\r\x01INTL 2:250/10 3:105/42", d, o, false, ""},
      {"after the NUL", std::string("Hi\r") + '\0' + "\x01INTL 2:250/10 3:105/42\r", d, o, false,
       ""},
      {"points",
       "\x01TOPT 5\r\x01"
       "FMPT 7\r",
       {1, 250, 10, 5},
       {1, 105, 42, 7},
       false,
       ""},
      {"point not a number", "\x01TOPT x\r", d, o, false, ""},
      {"FLAGS DIR",
       "\x01"
       "FLAGS DIR IMM\r",
       d, o, true, ""},
      {"FLAGS without DIR",
       "\x01"
       "FLAGS IMM\r",
       d, o, false, ""},
      {"MSGID", "\x01MSGID: 1:2/3.4 abcd1234\r", d, o, false, "1:2/3.4 abcd1234"},
  };
  for (const Case& c : cases) {
    StoredHeader h;
    // Nets and nodes are the same in every case and match `d` and `o`; the zone and point words
    // stay zero, so a zone or point in the result comes from a default or from a control line.
    h.date = "07 Mar 96  14:05:33";
    h.destNet = 250;
    h.destNode = 10;
    h.origNet = 105;
    h.origNode = 42;
    OneMessage m(StoredMessage(h, c.text + '\0'));
    FidoAddress dest;
    FidoAddress orig;
    m.area->DestAddr(dest);
    m.area->OrigAddr(orig);
    EXPECT_EQ(dest, c.dest) << c.name;
    EXPECT_EQ(orig, c.orig) << c.name;
    EXPECT_EQ(m.area->HasDirect(), c.direct) << c.name;
    EXPECT_EQ(m.area->MsgIdText(), c.msgId) << c.name;
  }
}

TEST(MsgDirReading, DefaultZoneGoesToAddressesWithoutIntl) {
  AreaDir dir;
  dir.Write("2.MSG", StoredText(std::string("Hi\r") + '\0'));
  // MsgDirArea is used directly here, without the fixture's Open, so the path has to be assigned
  // before OpenArea.
  msgbase::MsgDirArea area;
  area.AssignPath(dir.Path().string());
  ASSERT_EQ(area.OpenArea(), 0);
  // The default is set before ReadHeader, and the message has no INTL line; zone 3 in place of 1
  // shows that the area's own default was applied.
  area.PutDefaultZone(3);
  area.FindFrom(2);
  area.ReadHeader();
  FidoAddress dest;
  area.DestAddr(dest);
  EXPECT_EQ(dest.Zone, 3);
}

TEST(MsgDirReading, NextLineWrapsAndEndsLines) {
  struct Case {
    const char* name;
    std::string text;
    std::uint16_t maxLen;
    std::vector<Line> lines;
  };
  // A line is cut at the last blank that fits: with width 10, "Hello worl" falls back to "Hello",
  // and the next line starts at "world". Without a blank it is cut at the width, so twelve letters
  // at width 5 give 5, 5 and 2. Width 0 acts as 1, which keeps the reader moving, and widths above
  // 254 are cut to 254, so 300 characters give 254 and 46.
  const std::vector<Case> cases = {
      {"wrapped at blanks",
       "Hello world again",
       10,
       {{"Hello", true}, {"world", true}, {"again", true}}},
      {"carriage returns end lines", "one\rtwo\r", 79, {{"one", false}, {"two", false}}},
      {"line feeds are ignored", "one\r\ntwo\r", 79, {{"one", false}, {"two", false}}},
      {"soft carriage return", "one\x8Dtwo\r", 79, {{"one", true}, {"two", false}}},
      {"empty lines", "\r\rx\r", 79, {{"", false}, {"", false}, {"x", false}}},
      {"one leading blank dropped after a wrap", "aaaa  bbbb", 5, {{"aaaa", true}, {"bbbb", true}}},
      {"word longer than the line is cut hard",
       "abcdefghijkl\r",
       5,
       {{"abcde", true}, {"fghij", true}, {"kl", false}}},
      {"long word right after a wrapped line",
       "aaaa bbbbbbbbbbbbbbbbbbbbbbbb",
       10,
       {{"aaaa", true}, {"bbbbbbbbbb", true}, {"bbbbbbbbbb", true}, {"bbbb", true}}},
      {"width 0 still takes characters", "ab", 0, {{"a", true}, {"b", true}}},
      {"width above 254 is 254",
       std::string(300, 'x'),
       1000,
       {{std::string(254, 'x'), true}, {std::string(46, 'x'), true}}},
      // A full-width line after a line feed uses the whole 255-byte chunk:
      // the byte after it starts the next line and is not skipped.
      {"full chunk",
       "\n" + std::string(254, 'a') + "bcd\r",
       254,
       {{std::string(254, 'a'), true}, {"bcd", false}}},
      {"bytes after the NUL are not text",
       std::string("abc") + '\0' + "xyz\r",
       79,
       {{"abc", true}}},
  };
  for (const Case& c : cases) {
    // The NUL that ends the stored text is added here; the last case holds an earlier one of its
    // own, and that one ends the text.
    OneMessage m(StoredText(c.text + '\0'));
    EXPECT_EQ(AllLines(*m.area, c.maxLen), c.lines) << c.name;
  }
}

// NextChar hands out carriage returns like other characters and stops at the NUL, so "junk" is
// never seen. Its 0 at the end is also what stops the loop below.
TEST(MsgDirReading, NextCharAndRewind) {
  OneMessage m(StoredText(std::string("ab\r") + '\0' + "junk"));
  MessageArea& area = *m.area;
  // Positions are offsets in the file, not in the text: the first character stands right after the
  // 190-byte header.
  EXPECT_EQ(area.TextPosition(), 190);
  std::string text;
  while (const char c = area.NextChar()) text += c;
  EXPECT_EQ(text, "ab\r");
  EXPECT_TRUE(area.AtTextEnd());
  EXPECT_EQ(area.NextChar(), 0);

  // Rewinding has to clear the end flag as well as the position, otherwise the text could not be
  // read a second time.
  area.RewindText();
  EXPECT_FALSE(area.AtTextEnd());
  EXPECT_EQ(area.NextLine(79), "ab");
  // 191 is one past the start of the text, the second character of "ab".
  area.SetTextPosition(191);
  EXPECT_EQ(area.NextChar(), 'b');
}

// Two control lines follow "Hello", so the second call has to skip both and meet the end within
// the same call, giving an empty result rather than a control line.
TEST(MsgDirReading, NextTextLineSkipsControlLines) {
  OneMessage m(StoredText(std::string("\x01MSGID: 1:2/3 1\rHello\r\x01PATH: 2/3\r\x01X\r") + '\0'));
  MessageArea& area = *m.area;
  EXPECT_EQ(area.NextTextLine(79), "Hello");
  EXPECT_EQ(area.NextTextLine(79), "");
  EXPECT_TRUE(area.AtTextEnd());
}

TEST(MsgDirReading, NumberWithoutAFileReadsAsEmpty) {
  AreaDir dir;
  dir.Write("2.MSG", StoredText(std::string("Hi\r") + '\0'));
  dir.Write("3.MSG", StoredText(std::string("Ho\r") + '\0'));
  auto area = dir.Open();
  area->FindFrom(1);  // lists the directory: there is no 1.msg
  ASSERT_EQ(area->MsgNumber(), 2);
  // Message 2 is read first to fill the fields. If reading the missing message 3 left them alone,
  // "Someone" would still be there below.
  area->ReadHeader();
  ASSERT_EQ(area->FromName(), "Someone");
  std::filesystem::remove(dir.Path() / "3.MSG");
  area->FindFrom(3);  // still known from the scan
  ASSERT_EQ(area->MsgNumber(), 3);
  area->ReadHeader();
  // A vanished file is no error for the caller: the message counts as removed, its fields are
  // empty and its text is at the end at once. The date is empty too, not the fallback used for an
  // unreadable date field.
  EXPECT_TRUE(area->IsRemoved());
  EXPECT_EQ(area->FromName(), "");
  EXPECT_EQ(area->DateText(), "");
  EXPECT_EQ(area->TimeText(), "");
  EXPECT_FALSE(area->HasLocal());
  EXPECT_EQ(area->NextLine(79), "");
  EXPECT_TRUE(area->AtTextEnd());
}

TEST(MsgDirReading, MarkingAReadMessageChangesItsHeaderInPlace) {
  AreaDir dir;
  dir.Write("2.MSG", StoredText(std::string("Hi\r") + '\0'));
  {
    auto area = dir.Open();
    area->FindFrom(2);
    area->ReadHeader();
    area->MarkReceived(true);
    area->RewriteHeader();
  }
  // The attribute word stands at offset 186, and 0x0004 is Received. The check from 190 on shows
  // that the text behind the header was neither moved nor cut.
  EXPECT_EQ(msgtest::U16(dir.Read("2.MSG"), 186), 0x0004);
  EXPECT_EQ(dir.Read("2.MSG").substr(190), std::string("Hi\r") + '\0');
}

TEST(MsgDirReading, AddressedSearchFindsUnreceivedMessagesToNameOrAlias) {
  AreaDir dir;
  // Builds a message with just a recipient and attributes; the search looks at nothing else, so
  // the text is a lone NUL.
  const auto to = [](const std::string& name, std::uint16_t attributes) {
    StoredHeader h;
    h.to = name;
    h.attributes = attributes;
    return StoredMessage(h, std::string(1, '\0'));
  };
  dir.Write("2.MSG", to("SYSOP", 0x0004));  // received: skipped
  dir.Write("3.MSG", to("Bob", 0));
  dir.Write("4.MSG", to("SysOp", 0));
  dir.Write("5.MSG", to("the boss", 0));
  dir.Write("6.MSG", to("Bob", 0));
  auto area = dir.Open();
  // Either name matches without regard to case. Message 2 fits "sysop" but is already received, 3
  // and 6 are for somebody else, which leaves 4 by name and 5 by alias.
  area->FindAddressedFirst("sysop", "The Boss");
  ASSERT_TRUE(area->FindAddressedOk());
  EXPECT_EQ(area->MsgNumber(), 4);
  area->FindAddressedNext();
  ASSERT_TRUE(area->FindAddressedOk());
  EXPECT_EQ(area->MsgNumber(), 5);
  area->FindAddressedNext();
  EXPECT_FALSE(area->FindAddressedOk());
}

// The file is an array of 16-bit words, low byte first, indexed by user. User 3 is at offset 6, so
// storing 120 (0x78) makes a file of 8 bytes with zeros for users 0 to 2. Reading past the end, as
// user 10 at offset 20 does, gives 0.
TEST(MsgDirReading, LastReadNumbersPerUser) {
  AreaDir dir;
  auto area = dir.Open();
  EXPECT_EQ(area->LastReadOf(0), 0) << "no file";
  area->StoreLastRead(3, 120);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"lastread"});
  EXPECT_EQ(dir.Read("lastread"), std::string("\0\0\0\0\0\0\x78\0", 8));
  EXPECT_EQ(area->LastReadOf(3), 120);
  EXPECT_EQ(area->LastReadOf(10), 0) << "beyond the end";

  area->StoreLastRead(1, 0x12345);  // the low 16 bits
  EXPECT_EQ(area->LastReadOf(1), 0x2345);
  EXPECT_EQ(dir.Read("lastread").size(), 8u);

  // A negative user has no place in the file: the store is dropped without changing the size, and
  // the lookup answers 0.
  area->StoreLastRead(-1, 5);
  EXPECT_EQ(area->LastReadOf(-1), 0);
  EXPECT_EQ(dir.Read("lastread").size(), 8u);
}

TEST(MsgDirReading, LastReadFileOfAnotherProgramIsFoundInAnyCase) {
  AreaDir dir;
  dir.Write("LASTREAD", std::string("\x05\x00\xFF\xFF", 4));
  auto area = dir.Open();
  EXPECT_EQ(area->LastReadOf(0), 5);
  EXPECT_EQ(area->LastReadOf(1), 65535);
  // The store must go to the file that is there under its own spelling. A second file "lastread"
  // would leave other programs with the old number; the word of user 1, bytes 2 and 3, stays as it
  // was.
  area->StoreLastRead(0, 9);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"LASTREAD"});
  EXPECT_EQ(dir.Read("LASTREAD"), std::string("\x09\x00\xFF\xFF", 4));
}

TEST(MsgDirReading, MessagesNamedInAnyCaseAreRead) {
  AreaDir dir;
  dir.Write("12.MSG", StoredText(std::string("upper\r") + '\0'));
  dir.Write("13.msg", StoredText(std::string("lower\r") + '\0'));
  dir.Write("14.Msg", StoredText(std::string("mixed\r") + '\0'));
  auto area = dir.Open();
  std::vector<std::string> firstLines;
  // The loop is the usual walk through an area: FindFrom(1), then FindNext until FindOk fails. The
  // order is by number, so the three spellings do not group or reorder the messages.
  for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
    area->ReadHeader();
    EXPECT_FALSE(area->IsRemoved());
    firstLines.push_back(area->NextLine(79));
  }
  EXPECT_EQ(firstLines, (std::vector<std::string>{"upper", "lower", "mixed"}));
}

// Another program renames a message to another spelling after the scan:
// it is still read, changed and deleted, and never made again.
TEST(MsgDirReading, MessageRespelledSinceTheScanIsStillFound) {
  AreaDir dir;
  const std::string message = StoredText(std::string("moved\r") + '\0');
  dir.Write("5.msg", message);
  auto area = dir.Open();
  // The rename falls between opening the area and the search, so a name remembered from the
  // opening no longer exists.
  std::filesystem::rename(dir.Path() / "5.msg", dir.Path() / "5.MSG");
  area->FindFrom(1);
  EXPECT_FALSE(area->IsRemoved());
  area->ReadHeader();
  EXPECT_EQ(area->NextLine(79), "moved");
  // The bit is expected in the file straight after this call, without RewriteHeader, and under the
  // new spelling. If the old name were used to write, a second file "5.msg" would appear, and the
  // directory would not be empty after the deletion.
  area->MarkReceived(true);
  EXPECT_EQ(msgtest::U16(dir.Read("5.MSG"), 186), 0x0004);
  area->DeleteMessage();
  EXPECT_TRUE(area->IsRemoved());
  EXPECT_TRUE(dir.Names().empty());
}

TEST(MsgDirReading, SkipLineBreakAndSohStepsToTheKeyword) {
  // At most one line feed and then at most one SOH are skipped, in that order. "\n\x01" moves by
  // 2, to 192, but "\x01\n" by 1, since the line feed comes too late. Other characters and the NUL
  // leave the position at 190.
  const struct {
    const char* name;
    std::string text;
    std::int32_t skipped;
  } cases[] = {
      {"line feed and SOH", "\n\x01MSGID: 1:2/3 1", 2},
      {"SOH alone", "\x01PID: x", 1},
      {"line feed alone", "\nHello", 1},
      {"neither", "Hello", 0},
      {"SOH before the line feed", "\x01\nx", 1},
      {"at the end of the text", "", 0},
  };
  for (const auto& c : cases) {
    AreaDir dir;
    dir.Write("2.MSG", StoredText(c.text + '\0'));
    msgbase::MsgDirArea area;
    area.AssignPath(dir.Path().string());
    ASSERT_EQ(area.OpenArea(), 0);
    area.FindFrom(1);
    area.ReadHeader();
    area.SkipLineBreakAndSoh();
    EXPECT_EQ(area.TextPosition(), 190 + c.skipped) << c.name;
  }
}

}  // namespace
