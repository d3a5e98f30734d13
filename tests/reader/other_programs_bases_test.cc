// brevmsg on bases written by other programs' conventions: a JAM message
// with TRACE, SEEN-BY, PATH and FLAGS subfields, a Squish message near the
// 34000 characters the store composes, one far longer as a tosser writes it,
// and a Squish base of 100 000 tossed messages. (*.MSG conventions:
// commands_test.cc.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../msgbase/jam_fixture.h"
#include "../msgbase/squish_peer_writer.h"
#include "msgbase/squish_area.h"
#include "reader/commands.h"

namespace {

// Runs brevmsg's commands in-process through reader::RunCommand and compares the captured text or
// JSON with message bases built on disk moments before. JAM bases are assembled as raw bytes and
// written by PutRawBase; Squish bases are filled either through the store's own MessageArea or by
// a PeerWriter standing in for a tosser. A base is reached through an area id, a letter for its
// format (J or S) followed by its path without extension. Output and Shown both expect exit code 0
// and drop the error stream unless that fails, so a test that cares about a warning calls
// RunCommand with its own streams. Writers finish with a base before the reader opens it.
std::string Output(reader::Options options) {
  std::ostringstream out, err;
  EXPECT_EQ(reader::RunCommand(options, out, err), 0) << err.str();
  return out.str();
}

std::string Shown(const std::string& areaId, const std::string& number, bool kludges) {
  reader::Options options;
  options.command = "show";
  options.areaId = areaId;
  // The parsed pick is dereferenced unchecked, so callers must pass text that ParsePick accepts.
  options.picks = {*reader::ParsePick(number)};
  options.kludges = kludges;
  std::ostringstream out, err;
  EXPECT_EQ(reader::RunCommand(options, out, err), 0) << err.str();
  return out.str();
}

class EchomailFromATosser : public jamtest::JamTest {};

TEST_F(EchomailFromATosser, JamSubfieldsShowAsTheirControlLines) {
  jamtest::RawMessage echo;
  // Pairs of JAM subfield type and content. The expectations below tie them to output: type 0
  // gives the address after the sender's name, 4 the @MSGID line, 8 @Via, 2001 SEEN-BY, 2002 @PATH
  // and 2003 @FLAGS.
  echo.subfields = {
      {0, "2:345/6"},        {2, "Ann Other"},        {3, "All"},
      {6, "Echo tossed in"}, {4, "2:345/6 1a2b3c4d"}, {8, "2:345/6 @20261221.120000.UTC"},
      {2001, "345/6 2/3"},   {2002, "345/6"},         {2003, "IMM"}};
  echo.text = "Hello\rWorld\r * Origin: Ostrevel (2:345/6)\r";
  PutRawBase(jamtest::BuildRawBase({echo}));
  std::string id = "J" + BasePath();

  std::string plain = Shown(id, "1", false);
  EXPECT_NE(plain.find("From:    Ann Other (2:345/6)\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Subject: Echo tossed in\n"), std::string::npos) << plain;
  // SEEN-BY carries no "@" and shows even with kludges off, unlike the lines checked next. The
  // search string spans the whole body, so it also pins the order and the turning of each CR into
  // a newline.
  EXPECT_NE(plain.find("\nHello\nWorld\n * Origin: Ostrevel (2:345/6)\nSEEN-BY: 345/6 2/3\n"),
            std::string::npos)
      << "SEEN-BY after the origin line, where the message had it: " << plain;
  // These are searched in the whole output, headers included, so none of these words may be put
  // into the names, subject or text of this message.
  for (const char* hidden : {"Via ", "PATH", "FLAGS", "MSGID"}) {
    EXPECT_EQ(plain.find(hidden), std::string::npos) << hidden << " is a control line";
  }

  std::string all = Shown(id, "1", true);
  for (const char* line : {"@MSGID: 2:345/6 1a2b3c4d\n", "@Via 2:345/6 @20261221.120000.UTC\n",
                           "@PATH: 345/6\n", "@FLAGS IMM\n", "SEEN-BY: 345/6 2/3\n"}) {
    EXPECT_NE(all.find(line), std::string::npos) << line << " in " << all;
  }
}

// A tosser that rewrites a header to mark it sent drops its OADDRESS: the
// sender's address then comes from the MSGID, else from the Origin line.
TEST_F(EchomailFromATosser, AHeaderWithoutItsOriginAddressTakesItFromTheText) {
  std::vector<jamtest::RawMessage> messages(3);
  // The MSGID and the Origin line disagree on purpose: 2:345/6 against 2:999/9 shows which source
  // won. The third message does the same with its header address.
  messages[0].subfields = {{2, "Ann"}, {3, "All"}, {6, "One"}, {4, "2:345/6 1a2b3c4d"}};
  messages[0].text = "Hello\r * Origin: Elsewhere (2:999/9)\r";
  messages[1].subfields = {{2, "Ann"}, {3, "All"}, {6, "Two"}};
  messages[1].text = "Hello\r * Origin: Ostrevel (2:345/6.7)\r";
  messages[2].subfields = {{0, "1:2/3"}, {2, "Ann"}, {3, "All"}, {6, "Three"}};
  messages[2].text = "Hello\r * Origin: Elsewhere (2:999/9)\r";
  PutRawBase(jamtest::BuildRawBase(messages));
  const std::string id = "J" + BasePath();
  const std::pair<const char*, const char*> expected[] = {
      {"From:    Ann (2:345/6)\n", "\"orig\":\"2:345/6\",\"orig_from\":\"msgid\""},
      {"From:    Ann (2:345/6.7)\n", "\"orig\":\"2:345/6.7\",\"orig_from\":\"origin\""},
      {"From:    Ann (1:2/3)\n", "\"orig\":\"1:2/3\",\"orig_from\":\"header\""},
  };
  // Message numbers start at 1 and the table at 0, hence expected[n - 1].
  for (int n = 1; n <= 3; ++n) {
    const auto& [text, json] = expected[n - 1];
    EXPECT_NE(Shown(id, std::to_string(n), false).find(text), std::string::npos) << n;
    reader::Options options;
    options.command = "show";
    options.areaId = id;
    options.picks = {{n, n}};
    options.json = true;
    EXPECT_NE(Output(options).find(json), std::string::npos) << n << Output(options);
  }
}

// A thread as a tosser links it: 2 and 3 reply to 1, and 3 follows 2.
TEST_F(EchomailFromATosser, ReplyLinksAreShownAndInJson) {
  std::vector<jamtest::RawMessage> thread(3);
  // The links hold message numbers, not positions: with the base starting at 1000000 below,
  // thread[0] is 1000000, thread[1] is 1000001 and thread[2] is 1000002.
  thread[0].firstReply = 1000001;
  thread[1].replyTo = 1000000;
  thread[1].nextReply = 1000002;
  thread[2].replyTo = 1000000;
  for (auto& m : thread) m.subfields = {{2, "Ann"}, {3, "Sysop"}, {6, "Thread"}};
  PutRawBase(jamtest::BuildRawBase(thread, 1000000));
  std::string id = "J" + BasePath();

  EXPECT_NE(Shown(id, "1000000", false).find("\nLinks:   first reply 1000001\n"),
            std::string::npos);
  EXPECT_NE(Shown(id, "1000001", false).find("\nLinks:   reply to 1000000, next reply 1000002\n"),
            std::string::npos);
  // The last message has a replyTo but no nextReply, so its Links line must leave that part out
  // rather than print a zero.
  EXPECT_EQ(Shown(id, "1000002", false).find("next reply"), std::string::npos);

  reader::Options options;
  options.command = "list";
  options.areaId = id;
  options.json = true;
  std::ostringstream json, err;
  ASSERT_EQ(reader::RunCommand(options, json, err), 0) << err.str();
  EXPECT_NE(json.str().find("\"number\":1000001,\"display\":1000001,"), std::string::npos);
  // JSON keeps an absent link as 0, where the text form omits it.
  EXPECT_NE(json.str().find("\"replyTo\":1000000,\"firstReply\":0,\"nextReply\":1000002,"),
            std::string::npos)
      << json.str();

  // Seven-digit numbers are never cut in the list.
  options.json = false;
  std::ostringstream list;
  ASSERT_EQ(reader::RunCommand(options, list, err), 0) << err.str();
  // Nine characters are the seven digits and the two blanks that must still separate them from the
  // next column.
  EXPECT_EQ(list.str().substr(0, 9), "1000000  ") << list.str();
}

TEST(SquishNearItsLimit, AMessageOfAlmost34000CharactersShowsWhole) {
  testsupport::TempTree tree;
  std::string id = "S" + (tree.Root() / "big").string();
  std::unique_ptr<msgbase::MessageArea> area;
  ASSERT_TRUE(msgbase::CreateAreaObject(area, id));
  // The area is created first and then opened; CreateArea alone is not followed by writing
  // anywhere in these tests.
  ASSERT_EQ(area->CreateArea(0, 0), 0);
  ASSERT_EQ(area->OpenArea(), 0);
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 1:2/3 00000001");
  // 485 lines of 69 characters and a CR: 33950 characters with the control line.
  for (int i = 0; i < 485; ++i) {
    // Starting at 1000 keeps the number at four digits, so the prefix is always 10 characters and
    // the padding 59.
    std::string line = "Line " + std::to_string(i + 1000) + " ";
    line += std::string(69 - line.size(), 'x');
    area->AppendLine(line);
  }
  area->PutFromName("Tosser");
  area->PutToName("All");
  area->PutSubject("Big");
  area->PutDateText("12-21-26");
  area->PutTimeText("12:00:00");
  ASSERT_EQ(area->SaveMessage(), 0);
  // The writer is closed before Shown runs, because the command opens the base for itself.
  msgbase::CloseAreaById(area);

  std::string shown = Shown(id, "1", false);
  EXPECT_NE(shown.find("Line 1000 xxx"), std::string::npos);
  // The last line is i = 484, thus 1484. The newline right after the 59 fillers proves that its
  // end was not cut.
  EXPECT_NE(shown.find("\nLine 1484 " + std::string(59, 'x') + "\n"), std::string::npos)
      << "the last line is whole";
  // Adds 1 for each newline, as the comparison yields a bool. The MSGID adds no line to the sum
  // because kludges are off.
  std::size_t lines = 0;
  for (char c : shown) lines += c == '\n';
  EXPECT_EQ(lines, 5u + 1u + 485u)
      << "five header lines, the rule, every line: none wrapped or lost";
}

// Squish programs keep a message's control lines in the control area after
// its header: brevmsg shows them as kludges and gives the MSGID in JSON.
TEST(SquishControlArea, KludgesAndMsgIdOfAMessageWithAControlArea) {
  testsupport::TempTree tree;
  const std::string id = "S" + (tree.Root() / "echo").string();
  std::unique_ptr<msgbase::MessageArea> area;
  ASSERT_TRUE(msgbase::CreateAreaObject(area, id));
  ASSERT_EQ(area->CreateArea(0, 0), 0);
  ASSERT_EQ(area->OpenArea(), 0);
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 2:5/6 1234abcd");
  area->AppendControlLine("\x01PID: Tosser 1");
  area->AppendLine("Hello");
  area->PutFromName("Tosser");
  area->PutToName("All");
  area->PutSubject("Hi");
  ASSERT_EQ(area->SaveMessage(), 0);
  msgbase::CloseAreaById(area);
  // The lines went into the control area, not the text.
  const std::string sqd = tree.ReadFile("echo.sqd");
  // Control lines lie back to back, each opened by \x01, with a single NUL after the last. The NUL
  // is added as a char because one inside the literal would end the string there.
  ASSERT_NE(sqd.find(std::string("\x01MSGID: 2:5/6 1234abcd\x01PID: Tosser 1") + '\0'),
            std::string::npos);

  const std::string shown = Shown(id, "1", true);
  // The \x01 is shown as "@", and the control lines come before the text in the order they were
  // appended.
  EXPECT_NE(shown.find("@MSGID: 2:5/6 1234abcd\n@PID: Tosser 1\nHello\n"), std::string::npos)
      << shown;
  reader::Options options;
  options.command = "show";
  options.areaId = id;
  options.picks = {{1, 1}};
  options.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(reader::RunCommand(options, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("\"msgid\":\"2:5/6 1234abcd\""), std::string::npos) << out.str();
  // In JSON the kludges lose both the \x01 and the "@", and msgid holds just the value behind
  // "MSGID: ".
  EXPECT_NE(out.str().find("\"kludges\":[\"MSGID: 2:5/6 1234abcd\",\"PID: Tosser 1\"]"),
            std::string::npos)
      << out.str();
}

}  // namespace

namespace {

// A Squish base at <tree>/squish made empty by the store, filled by a tosser.
class SquishFromATosser : public ::testing::Test {
 protected:
  // The area object is local, so it is gone before a tosser writes to the base. The check is an
  // EXPECT because gtest's ASSERT macros return from the function, which a constructor does not
  // allow.
  SquishFromATosser() {
    msgbase::SquishArea area;
    area.AssignPath(BasePath());
    EXPECT_EQ(area.CreateArea(0, 0), 0);
  }
  std::string BasePath() const { return (tree_.Root() / "squish").string(); }
  std::string Id() const { return "S" + BasePath(); }
  // Begin fills pending and Finish completes the message, so Finish is skipped if Begin fails. A
  // failed ASSERT here leaves Toss but not the calling test.
  void Toss(const std::string& text) {
    msgbase::squishtest::PeerWriter peer(BasePath());
    msgbase::squishtest::PeerWriter::Pending pending;
    ASSERT_TRUE(peer.Begin(text, pending) && peer.Finish(pending));
  }

  testsupport::TempTree tree_;
};

TEST_F(SquishFromATosser, AMessageOf40KilobytesShowsWhole) {
  std::string text;
  // The loop is bounded by the size of the text, not by i, and stops with the first line that
  // reaches 40000 characters.
  for (int i = 0; text.size() < 40000; ++i) text += "Line " + std::to_string(i) + " of the news\r";
  text += "SEEN-BY: 345/6 7\r\x01PATH: 345/6\r";
  Toss(text);
  const std::string shown = Shown(Id(), "1", true);
  EXPECT_NE(shown.find("\nLine 0 of the news\n"), std::string::npos);
  // These lines sit at the very end of the text, so finding them shows that the tail was read.
  // Here PATH is part of the text rather than the control area and still shows as a kludge. On
  // failure the last 200 characters are printed instead of all 40 KB.
  EXPECT_NE(shown.find("\nSEEN-BY: 345/6 7\n@PATH: 345/6\n"), std::string::npos)
      << shown.substr(shown.size() - 200);
}

// Past the 16 MiB read of one message, brevmsg shows what it read and says
// that the rest is not shown.
TEST_F(SquishFromATosser, AMessageBeyondTheReadBoundIsShownCutWithAWord) {
  // The bound falls inside the run of x, 100 characters before its end, so "the end" lies wholly
  // beyond what is read.
  Toss(std::string(msgbase::SquishArea::kMaxReadText + 100, 'x') + "\rthe end\r");
  reader::Options options;
  options.command = "show";
  options.areaId = Id();
  options.picks = {{1, 1}};
  std::ostringstream out, err;
  // A cut message is still a success: exit code 0, with the warning on the error stream and the
  // text on the output.
  EXPECT_EQ(reader::RunCommand(options, out, err), 0);
  EXPECT_EQ(err.str(),
            "brevmsg: warning: message 1 is longer than 16 MiB; only its first 16 MiB "
            "are shown\n");
  EXPECT_EQ(out.str().find("the end"), std::string::npos);
}

TEST_F(SquishFromATosser, AHundredThousandMessagesAreCountedListedShownAndPostedInto) {
  constexpr int kMessages = 100000;
  {
    // One writer serves the whole loop, unlike Toss, which makes one per message. The block
    // destroys it before the base is read.
    msgbase::squishtest::PeerWriter peer(BasePath());
    for (int i = 1; i <= kMessages; ++i) {
      msgbase::squishtest::PeerWriter::Pending pending;
      ASSERT_TRUE(peer.Begin("tossed " + std::to_string(i) + "\r", pending) &&
                  peer.Finish(pending));
    }
  }
  reader::Options options;
  options.areaId = Id();
  options.command = "count";
  EXPECT_EQ(Output(options), "100000 messages, highest number 100000\n");
  options.command = "list";
  const std::string list = Output(options);
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), kMessages);
  // The list ends in a newline, so the search starts one character before it, at size - 2, and
  // finds the newline in front of the last line. Eight characters are then six digits and two
  // blanks.
  EXPECT_EQ(list.substr(list.rfind('\n', list.size() - 2) + 1, 8), "100000  ");
  EXPECT_NE(Shown(Id(), "100000", false).find("\ntossed 100000\n"), std::string::npos);

  // The store now appends to a base that the tosser filled, and the new message must take the next
  // number, 100001.
  std::unique_ptr<msgbase::MessageArea> area;
  ASSERT_TRUE(msgbase::CreateAreaObject(area, Id()));
  ASSERT_EQ(area->OpenArea(), 0);
  area->BeginNewMessage();
  area->AppendLine("posted");
  area->PutFromName("Brevlin");
  area->PutToName("All");
  area->PutSubject("Report");
  area->PutDateText("12-21-26");
  area->PutTimeText("12:00:00");
  ASSERT_EQ(area->SaveMessage(), 0);
  msgbase::CloseAreaById(area);
  options.command = "count";
  EXPECT_EQ(Output(options), "100001 messages, highest number 100001\n");
  EXPECT_NE(Shown(Id(), "100001", false).find("\nposted\n"), std::string::npos);
}

}  // namespace

namespace {

// The numbers list prints, each shown by show: the message of that number.
void EveryListedNumberShows(const std::string& id, const std::vector<std::string>& texts) {
  reader::Options options;
  options.areaId = id;
  options.command = "list";
  options.json = true;
  const std::string list = Output(options);
  std::vector<std::string> numbers;
  // Collects the numbers in the order they are listed; texts must be given in that same order.
  for (std::size_t at = list.find("\"number\":"); at != std::string::npos;
       at = list.find("\"number\":", at + 1)) {
    // The key with its quotes and colon is 9 characters long, so the digits start at at + 9.
    const std::size_t from = at + 9;
    // Kept as text, so a number such as 2147483653 reaches show exactly as list printed it.
    numbers.push_back(list.substr(from, list.find_first_not_of("0123456789", from) - from));
  }
  // Must stop here on a mismatch, since the loop below indexes texts by the position in numbers.
  ASSERT_EQ(numbers.size(), texts.size()) << list;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string shown = Shown(id, numbers[i], false);
    EXPECT_NE(shown.find("Message: " + numbers[i]), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n" + texts[i] + "\n"), std::string::npos) << numbers[i] << shown;
  }
}

}  // namespace

// A JAM header whose number is not its place in the index: list and show
// go by the number the header gives.
TEST_F(EchomailFromATosser, NumbersOfADamagedBaseListAndShowAlike) {
  std::vector<jamtest::RawMessage> messages(3);
  for (int i = 0; i < 3; ++i) {
    messages[static_cast<std::size_t>(i)].subfields = {{2, "Ann"}, {3, "All"}, {6, "Number"}};
    messages[static_cast<std::size_t>(i)].text = "text " + std::to_string(i) + "\r";
  }
  jamtest::RawBase base = jamtest::BuildRawBase(messages);
  // A JAM index entry is 8 bytes, a CRC and then the header's offset, so the second entry's offset
  // is at 8 + 4 = 12.
  const std::size_t second = testsupport::U32(base.jdx, 12);  // the second header's offset
  // Byte 48 of a JAM message header holds its message number. The second message becomes 7 while
  // its place in the index stays the second.
  base.jhr.replace(second + 48, 4, testsupport::LE32(7));
  base.jhr.replace(12, 4, testsupport::LE32(1));  // ActiveMsgs written back by a tosser, late
  PutRawBase(base);
  const std::string id = "J" + BasePath();
  EveryListedNumberShows(id, {"text 0", "text 1", "text 2"});

  reader::Options options;
  options.areaId = id;
  options.command = "count";
  // The messages found are counted, and the base header's differing figure is only reported beside
  // them. The 41 characters stop inside "highest", so the number after it is not checked here.
  EXPECT_EQ(Output(options).substr(0, 41), "3 messages (the base header says 1), high");
  options.json = true;
  EXPECT_NE(Output(options).find("\"count\":3,"), std::string::npos);
  EXPECT_NE(Output(options).find("\"header_count\":1}"), std::string::npos);
}

// Squish numbers out of order, and at or above 2^31 and 0, as a damaged or
// renumbered base holds them: each listed number shows its message.
TEST_F(SquishFromATosser, NumbersOfADamagedBaseListAndShowAlike) {
  for (int i = 0; i < 4; ++i) Toss("tossed " + std::to_string(i) + "\r");
  const std::filesystem::path sqi = tree_.Root() / "squish.sqi";
  std::string index = testsupport::ReadHostFile(sqi);
  // Given to the four messages in toss order. 0x80000005 is 2147483653, which a signed 32-bit
  // number cannot hold.
  const std::uint32_t numbers[] = {5, 3, 0x80000005u, 0};
  // Squish index entries are 12 bytes with the message number at byte 4, so the third one's is at
  // 2 * 12 + 4 = 28. The data file is left as tossed.
  for (std::size_t i = 0; i < 4; ++i) index.replace(i * 12 + 4, 4, testsupport::LE32(numbers[i]));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the list is read.
  std::ofstream(sqi, std::ios::binary) << index;
  // The texts stay in toss order although the numbers do not ascend: list follows the index and
  // does not sort.
  EveryListedNumberShows(Id(), {"tossed 0", "tossed 1", "tossed 2", "tossed 3"});
}
