// brevmsg's commands against *.MSG areas written the way other FidoNet
// programs write them.
#include "reader/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <sstream>

#include "../msgbase/msg_dir_fixture.h"
#include "../support/temp_tree.h"
#include "brevmsg_run.h"
#include "msgbase/message_area.h"
#include "reader/display_text.h"

namespace {

using msgtest::StoredHeader;
using msgtest::StoredMessage;

using readertest::Brevmsg;
using readertest::Output;

class ReaderCommandsTest : public ::testing::Test {
 protected:
  // Writes two messages with a gap between their numbers, 2 and 5, and with the extension once in
  // lower and once in upper case. Tests that add a message use other numbers, so these two stay as
  // they are.
  void SetUp() override {
    StoredHeader report;
    report.from = "Brevlin";
    report.to = "Sysop";
    report.subject = "Today's Stats";
    report.date = "21 Dec 26  23:59:58";
    // The listing prints 0x0001 as private and 0x0100 as local, so this value gives both words.
    report.attributes = 0x0101;  // private, local
    // The closing NUL is added as a one-character std::string, because appending the literal "\0"
    // would add nothing: it is read as an empty C string.
    tree_.WriteFile("area/2.msg", StoredMessage(report,
                                                "\x01MSGID: 1:2/3 12345678\r"
                                                "Calls In: 12\rCalls Out: 7\r" +
                                                    std::string(1, '\0')));
    // A netmail message from a point, with the FTS-0001 control lines and a
    // soft carriage return inside a paragraph.
    StoredHeader net;
    net.from = "Ann Other";
    net.to = "Sysop";
    net.subject = "Routing";
    net.date = "07 Mar 96  09:05:00";
    // The header holds net and node only. The zones come from INTL, which names the destination
    // first and the origin second, and the points from FMPT and TOPT, so the sender reads
    // 2:345/6.7 and the addressee 1:2/3.1.
    net.origNode = 6;
    net.origNet = 345;
    net.destNode = 3;
    net.destNet = 2;
    net.attributes = 0x0001;
    // The literal is split before FMPT because F is a hex digit and would otherwise become part of
    // the \x01 escape.
    tree_.WriteFile("area/5.MSG", StoredMessage(net,
                                                "\x01INTL 1:2/3 2:345/6\r\x01"
                                                "FMPT 7\r\x01TOPT 1\r"
                                                "First half\x8Dsecond half\rSEEN-BY: 2/3\r" +
                                                    std::string(1, '\0')));
    // F selects the *.MSG store, and the rest of the id is the directory as a host path.
    area_ = "F" + (tree_.Root() / "area").string();
  }

  testsupport::TempTree tree_;
  std::string area_;
};

TEST_F(ReaderCommandsTest, ListsEveryMessageInNumberOrder) {
  Output r = Brevmsg({"list", area_});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "     2  2026-12-21 23:59  Brevlin              Sysop                Today's Stats"
      "  [private local]\n"
      "     5  1996-03-07 09:05  Ann Other            Sysop                Routing  [private]\n");
}

TEST_F(ReaderCommandsTest, ShowsHeaderAndTextWithControlLinesOnRequest) {
  Output plain = Brevmsg({"show", area_, "5"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_NE(plain.out.find("From:    Ann Other (2:345/6.7)\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("To:      Sysop (1:2/3.1)\n"), std::string::npos) << plain.out;
  // The soft carriage return after "First half" ends a line just as a real one does. SEEN-BY has
  // no control byte in front, so it is shown as text even without --kludges.
  EXPECT_NE(plain.out.find("First half\nsecond half\nSEEN-BY: 2/3\n"), std::string::npos)
      << plain.out;
  EXPECT_EQ(plain.out.find("INTL"), std::string::npos);

  Output withKludges = Brevmsg({"show", area_, "5", "--kludges"});
  EXPECT_NE(withKludges.out.find("@INTL 1:2/3 2:345/6\n@FMPT 7\n@TOPT 1\n"), std::string::npos)
      << withKludges.out;
}

TEST_F(ReaderCommandsTest, CountsMessagesAndTheHighestNumber) {
  // The two figures differ because of the gap: two files, the higher of them numbered 5.
  EXPECT_EQ(Brevmsg({"count", area_}).out, "2 messages, highest number 5\n");
  // The path goes through JsonString because the temporary directory's name is not known here and
  // may need escaping.
  EXPECT_EQ(Brevmsg({"count", area_, "--json"}).out,
            "{\"area\":" + reader::JsonString(area_) + ",\"count\":2,\"highest\":5}\n");
}

TEST_F(ReaderCommandsTest, JsonCarriesTheHeaderTheControlLinesAndTheText) {
  Output r = Brevmsg({"show", area_, "2", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "{\"number\":2,\"display\":2,\"date\":\"12-21-26\","
      "\"iso_date\":\"2026-12-21T23:59\",\"time\":\"23:59\","
      "\"from\":\"Brevlin\",\"to\":\"Sysop\",\"subject\":\"Today's Stats\","
      "\"orig\":\"1:2/"
      "3\",\"orig_from\":\"msgid\",\"dest\":\"\",\"replyTo\":0,\"firstReply\":0,\"nextReply\":0,"
      "\"attributes\":[\"private\",\"local\"],\"charset\":\"CP437\","
      "\"msgid\":\"1:2/3 12345678\",\"kludges\":[\"MSGID: 1:2/3 12345678\"],"
      "\"lines\":[\"Calls In: 12\",\"Calls Out: 7\"]}\n");
}

// The lines are the text as stored, split at carriage returns only: one
// line feed after each belongs to it, any other stays in the line, and so
// do trailing blanks and a line longer than any store wraps at.
TEST_F(ReaderCommandsTest, JsonLinesAreTheTextAsStored) {
  StoredHeader header;
  header.from = "Writer";
  header.subject = "Lines";
  tree_.WriteFile("area/7.msg",
                  StoredMessage(header, "kept  \r\nnext\r\n\nfeed\r" + std::string(300, 'x') +
                                            "\rlast" + std::string(1, '\0')));
  Output r = Brevmsg({"show", area_, "7", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"lines\":[\"kept  \",\"next\",\"\\u000afeed\",\"" + std::string(300, 'x') +
                       "\",\"last\"]}"),
            std::string::npos)
      << r.out;
}

TEST_F(ReaderCommandsTest, ControlBytesFromOtherSystemsNeverReachTheOutputRaw) {
  // Every header field that the commands print carries control bytes here, as does the text, so no
  // single field can slip through unescaped.
  StoredHeader hostile;
  hostile.from = "\x1B[31mMallory";
  hostile.to = "Sysop\x07";
  hostile.subject = "\x1B]0;owned\x07\x1B[2J";
  // The date and time of a *.MSG header are pieces of its 20-byte date
  // field: here a terminal reset (ESC c) and a screen clear with a bell.
  hostile.date =
      "\x1B"
      "c Jan 26  \x1B[2J\x07:00";
  tree_.WriteFile("area/9.msg",
                  StoredMessage(hostile, "Hi\x1B[1A\x08\x08 there\r" + std::string(1, '\0')));
  // Both commands that print message fields are run, as text and as JSON, since each form does its
  // own escaping.
  for (auto args : std::vector<std::vector<std::string>>{{"list", area_},
                                                         {"show", area_, "9"},
                                                         {"show", area_, "9", "--kludges"},
                                                         {"show", area_, "9", "--json"},
                                                         {"list", area_, "--json"}}) {
    Output r = Brevmsg(args);
    ASSERT_EQ(r.code, 0) << r.err;
    for (char c : r.out) {
      // Without the cast, the bytes of UTF-8 letters would be negative where char is signed and
      // would count as below 0x20. Newline is the only control byte let through, so a tab or
      // carriage return fails as well.
      auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE((byte < 0x20 && c != '\n') || byte == 0x7F)
          << args[0] << ": raw byte " << int(byte);
    }
  }
  // The day, ESC c, lands between the month 01 and the year 26. The five characters ESC [2J and
  // bell fill the place of the hour and minute, and the :00 after them is dropped as seconds. ESC
  // is shown as U+241B and the bell as U+2407.
  EXPECT_NE(Brevmsg({"show", area_, "9"})
                .out.find("Date:    01-\xE2\x90\x9B"
                          "c-26 \xE2\x90\x9B[2J\xE2\x90\x87\n"),
            std::string::npos)
      << "the date is shown, its control bytes as pictures";
}

// Messages in the character sets of other systems, named by their CHRS
// (or the older CHARSET) control line, come out as the letters they are,
// in the header, the text and JSON alike.
TEST_F(ReaderCommandsTest, MessagesAreDecodedByTheCharacterSetTheyName) {
  const struct {
    const char* charset;  // the control line; empty for none
    std::string name;     // "Grüße" or "Привет" in the message's bytes
    std::string utf8;
  } cases[] = {
      {"CHRS: LATIN-1 2",
       "Gr\xFC\xDF"
       "e",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"CHRS: CP866 2", "\x8F\xE0\xA8\xA2\xA5\xE2",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"CHARSET: CP850",
       "Gr\x81\xE1"
       "e",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"CHRS: UTF-8 4",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"",
       "Gr\x81\xE1"
       "e",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},  // none: code page 437
      {"CHRS: IBMPC 2",
       "Gr\x81\xE1"
       "e",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      // A national variant of ASCII: its letters are ASCII's brackets and
      // braces ("Gräße" is Gr{~e), so a line of plain ASCII still decodes.
      {"CHRS: ISO646-DE 1", "Gr{~e",
       "Gr\xC3\xA4\xC3\x9F"
       "e"},
  };
  for (const auto& c : cases) {
    StoredHeader h;
    h.from = c.name;
    h.to = "All";
    h.subject = c.name;
    h.date = "07 Mar 96  09:05:00";
    std::string kludge = *c.charset ? "\x01" + std::string(c.charset) + "\r" : "";
    tree_.WriteFile("area/7.msg", StoredMessage(h, kludge + "\x01MSGID: 2:5020/1 abcd\r" + c.name +
                                                       "\r" + std::string(1, '\0')));
    Output shown = Brevmsg({"show", area_, "7"});
    // The header has no address: the MSGID gives it.
    EXPECT_NE(shown.out.find("From:    " + c.utf8 + " (2:5020/1)\n"), std::string::npos)
        << c.charset << shown.out;
    EXPECT_NE(shown.out.find("Subject: " + c.utf8 + "\n"), std::string::npos) << c.charset;
    EXPECT_NE(shown.out.find("-\n" + c.utf8 + "\n"), std::string::npos) << c.charset << shown.out;
    Output json = Brevmsg({"show", area_, "7", "--json"});
    EXPECT_NE(json.out.find("\"from\":\"" + c.utf8 + "\""), std::string::npos)
        << c.charset << json.out;
    EXPECT_NE(json.out.find("\"lines\":[\"" + c.utf8 + "\"]"), std::string::npos)
        << c.charset << json.out;
    EXPECT_NE(Brevmsg({"list", area_}).out.find(c.utf8), std::string::npos) << c.charset;
  }
}

// 0x8D ends a line where it is the soft carriage return of an editor, and
// is a letter where the character set has one there (CP866: "Н").
TEST_F(ReaderCommandsTest, ASoftCarriageReturnIsALetterInCp866) {
  StoredHeader h;
  h.date = "07 Mar 96  09:05:00";
  tree_.WriteFile("area/7.msg", StoredMessage(h,
                                              "\x01"
                                              "CHRS: CP866 2\r\x8D\xA5\xE2\r" +
                                                  std::string(1, '\0')));
  // The bytes 8D A5 E2 come out as the three letters of one line, Нет. Had 8D been taken as a line
  // end, the word would have lost its first letter.
  EXPECT_NE(
      Brevmsg({"show", area_, "7", "--json"}).out.find("\"lines\":[\"\xD0\x9D\xD0\xB5\xD1\x82\"]"),
      std::string::npos);
  // Message 5 names no character set, so there the same byte still splits the paragraph.
  EXPECT_NE(Brevmsg({"show", area_, "5", "--json"}).out.find("\"First half\",\"second half\""),
            std::string::npos);
}

TEST_F(ReaderCommandsTest, LinesFitATerminalOfFortyColumns) {
  StoredHeader h;
  h.from = "Ann Other";
  h.to = "Sysop";
  h.subject = "A subject far too long for forty columns";
  h.date = "07 Mar 96  09:05:00";
  // A line of exactly the width, then trailing blanks; and a long paragraph.
  tree_.WriteFile("area/7.msg",
                  StoredMessage(h, std::string(39, 'x') +
                                       "     \r\rone two three four five six seven eight nine\r" +
                                       std::string(1, '\0')));
  reader::Options options;
  std::string error;
  std::ostringstream err;
  // A list line takes one row at any width, and never loses its flags.
  for (const int columns : {40, 80, 132}) {
    ASSERT_TRUE(reader::ParseArguments({"list", area_}, options, error));
    options.columns = columns;
    std::ostringstream out;
    ASSERT_EQ(reader::RunCommand(options, out, err), 0);
    std::istringstream lines(out.str());
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);) shown.push_back(line);
    ASSERT_EQ(shown.size(), 3u) << out.str();
    for (const std::string& line : shown) {
      EXPECT_LT(line.size(), static_cast<std::size_t>(columns)) << line;
    }
    EXPECT_TRUE(shown[0].ends_with("  [private local]")) << shown[0];
    EXPECT_TRUE(shown[1].ends_with("  [private]")) << shown[1];
    if (columns == 80) {
      EXPECT_EQ(
          out.str(),
          "     2  2026-12-21 23:59  Brevlin    Sysop      Today's Stats  [private local]\n"
          "     5  1996-03-07 09:05  Ann Other        Sysop            Routing  [private]\n"
          "     7  1996-03-07 09:05  Ann Other       Sysop           A subject far too lon\n");
    }
    if (columns == 132) {
      EXPECT_NE(out.str().find("Sysop                A subject far too long for forty columns\n"),
                std::string::npos);
    }
  }

  ASSERT_TRUE(reader::ParseArguments({"show", area_, "7"}, options, error));
  options.columns = 40;
  std::ostringstream shown;
  ASSERT_EQ(reader::RunCommand(options, shown, err), 0);
  EXPECT_NE(shown.str().find(std::string(39, '-') + "\n" + std::string(39, 'x') +
                             "\n\none two three four five six seven eight\nnine\n"),
            std::string::npos)
      << shown.str();
}

TEST_F(ReaderCommandsTest, FailuresNameTheAreaOrTheNumber) {
  // Number 3 falls in the gap. The command goes on to message 2 after it but still ends with the
  // failure code.
  Output missing = Brevmsg({"show", area_, "3", "2"});
  EXPECT_EQ(missing.code, reader::kExitFailure);
  EXPECT_EQ(missing.err, "brevmsg: no message 3 in area " + area_ + "\n");
  EXPECT_NE(missing.out.find("Today's Stats"), std::string::npos) << "message 2 is still shown";

  std::string gone = "F" + (tree_.Root() / "nowhere").string();
  Output noArea = Brevmsg({"list", gone});
  EXPECT_EQ(noArea.code, reader::kExitFailure);
  // The message repeats the id as it was given and then, without its leading letter, the path that
  // failed.
  EXPECT_EQ(noArea.err,
            "brevmsg: cannot open area " + gone +
                ": error 500 (the message directory does not exist): " + gone.substr(1) + "\n");
  // A missing Squish base is the store's word, not a DOS disk read error.
  const std::string noBase = "S" + (tree_.Root() / "missing" / "base").string();
  EXPECT_EQ(Brevmsg({"count", noBase}).err,
            "brevmsg: cannot open area " + noBase +
                ": error 100 (the index file (.SQI) could not be opened): " + noBase.substr(1) +
                ".SQI\n");
  EXPECT_FALSE(tree_.Exists("nowhere")) << "reading never creates an area";

  // An unknown store letter counts as wrong usage, not as an area that cannot be opened.
  EXPECT_EQ(Brevmsg({"list", "X" + area_}).code, reader::kExitUsage);
}

// *.MSG echomail has no INTL line: its zone is only the default (1) until
// the MSGID or the Origin line of the same net and node gives it; an INTL
// line, and numbers that are not the sender's, keep the header's.
TEST_F(ReaderCommandsTest, AnEchomailZoneComesFromTheMsgIdOrTheOriginLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string from;  // as shown
    std::string source;
  };
  const std::vector<Case> cases = {
      {"MSGID", "\x01MSGID: 2:250/2 1234abcd\rHello\r", "(2:250/2)", "msgid"},
      {"Origin line", "Hello\r * Origin: A BBS (2:250/2)\r", "(2:250/2)", "origin"},
      {"INTL", "\x01INTL 1:2/3 1:250/2\rHello\r * Origin: A BBS (2:250/2)\r", "(1:250/2)",
       "header"},
      {"another node", "Hello\r * Origin: A BBS (2:999/9)\r", "(1:250/2)", "header"},
      {"nothing", "Hello\r", "(1:250/2)", "header"},
  };
  for (const Case& c : cases) {
    StoredHeader echo;
    echo.from = "Ann";
    echo.to = "All";
    echo.subject = "Zone";
    echo.date = "07 Mar 96  09:05:00";
    echo.origNet = 250;
    echo.origNode = 2;
    tree_.WriteFile("area/9.msg", StoredMessage(echo, c.text + std::string(1, '\0')));
    EXPECT_NE(Brevmsg({"show", area_, "9"}).out.find("From:    Ann " + c.from + "\n"),
              std::string::npos)
        << c.what;
    EXPECT_NE(Brevmsg({"show", area_, "9", "--json"}).out.find("\"orig_from\":\"" + c.source),
              std::string::npos)
        << c.what;
  }
}

// A FIFO named as a message, and a link another user planted as one, in a
// directory others may write in: neither is read (nothing hangs, nothing of
// the file the link points at is shown), the messages beside them are.
TEST_F(ReaderCommandsTest, NeitherAFifoNorAPlantedLinkIsReadAsAMessage) {
  ASSERT_EQ(::mkfifo((tree_ / "area/6.msg").c_str(), 0666), 0);
  testsupport::TempTree elsewhere;
  elsewhere.WriteFile("secret", std::string(190, 'S') + "root's secret\r");
  const bool root = ::geteuid() == 0;
  if (root) {
    std::filesystem::create_symlink(elsewhere.Root() / "secret", tree_ / "area/7.msg");
    ASSERT_EQ(::lchown((tree_ / "area/7.msg").c_str(), 65534, 65534), 0);
  }
  // The refused link is named once, however often it is met.
  ::testing::internal::CaptureStderr();
  const Output list = Brevmsg({"list", area_});
  EXPECT_NE(list.out.find("Today's Stats"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("secret"), std::string::npos) << list.out;
  const Output fifo = Brevmsg({"show", area_, "6"});
  EXPECT_NE(fifo.code, 0);
  const Output link = Brevmsg({"show", area_, "7"});
  const std::string said = ::testing::internal::GetCapturedStderr();
  if (root) {
    EXPECT_NE(link.code, 0);
    EXPECT_EQ(link.out.find("secret"), std::string::npos) << link.out;
    const std::string named = (tree_ / "area/7.msg").string() +
                              " is a link another user (uid 65534) made; it is not followed\n";
    EXPECT_NE(said.find(named), std::string::npos) << said;
    EXPECT_EQ(said.find(named), said.rfind(named)) << said;
  }
}

// Choosing messages: numbers, ranges and last, filters on the decoded
// header, and a search of the texts; each case gives the numbers taken.
TEST(ReaderChoosingTest, RangesLastFiltersAndSearch) {
  testsupport::TempTree tree;
  tree.MakeDir("area");
  struct Stored {
    int number;
    const char* from;
    const char* to;
    const char* subject;
    const char* date;
    const char* text;
  };
  for (const Stored m :
       {Stored{2, "Ann Other", "All", "Meeting", "01 Feb 27  10:00:00", "See you"},
        Stored{3, "Bob", "Ann", "Re: Meeting", "02 Feb 27  11:00:00", "Fine by me"},
        Stored{5, "ann", "Sysop", "Stats", "03 Mar 27  12:00:00", "No MEETING"},
        Stored{9, "Carl", "All", "Hello", "04 Mar 27  13:00:00", "Hi all"}}) {
    StoredHeader h;
    h.from = m.from;
    h.to = m.to;
    h.subject = m.subject;
    h.date = m.date;
    tree.WriteFile("area/" + std::to_string(m.number) + ".msg",
                   StoredMessage(h, std::string(m.text) + "\r" + std::string(1, '\0')));
  }
  const std::string area = "F" + (tree / "area").string();
  // The numbers a command's JSON lines carry, in order.
  const auto numbers = [](const std::string& json) {
    std::vector<int> found;
    for (std::size_t at = json.find("{\"number\":"); at != std::string::npos;
         at = json.find("{\"number\":", at + 1)) {
      found.push_back(std::stoi(json.substr(at + 10)));
    }
    return found;
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<int> taken;
  };
  const std::vector<Case> cases = {
      {{"show", area, "3-9"}, {3, 5, 9}},
      {{"show", area, "9", "2-3", "last"}, {9, 2, 3, 9}},
      {{"show", area, "last", "--from", "ANN"}, {5}},
      {{"list", area, "2-5"}, {2, 3, 5}},
      {{"list", area, "--from", "ann"}, {2, 5}},
      {{"list", area, "--to", "all", "--subject", "hel"}, {9}},
      {{"list", area, "--since", "2027-02-02", "--until", "2027-03-03"}, {3, 5}},
      {{"search", area, "meeting"}, {5}},
      {{"search", area, "hi", "--since", "2027-03-01"}, {9}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const Output r = Brevmsg(args);
    EXPECT_EQ(r.code, 0) << testing::PrintToString(c.args) << r.err;
    EXPECT_EQ(numbers(r.out), c.taken) << testing::PrintToString(c.args) << r.out;
  }
  const Output found = Brevmsg({"search", area, "meeting"});
  EXPECT_NE(found.out.find("\n    No MEETING\n"), std::string::npos) << found.out;
  EXPECT_EQ(Brevmsg({"show", area, "last", "--from", "nobody"}).code, 1);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"show", area, "5-3"},
                                              {"list", area, "1-2", "3-4"},
                                              {"list", area, "last"},
                                              {"list", area, "--since", "03/01/27"},
                                              {"search", area},
                                              {"count", area, "--from", "x"}}) {
    EXPECT_EQ(Brevmsg(bad).code, reader::kExitUsage) << testing::PrintToString(bad);
  }
}

// Dates as a reader everywhere reads them, YYYY-MM-DD HH:MM, with the
// TZUTC offset when the message has one; JSON keeps the stored text beside
// ISO 8601.
TEST_F(ReaderCommandsTest, DatesAreShownInIsoFormWithTheirZone) {
  StoredHeader h;
  h.from = "Ann";
  h.to = "All";
  h.subject = "Zone";
  h.date = "07 Mar 96  09:05:00";
  tree_.WriteFile("area/8.msg",
                  StoredMessage(h, "\x01TZUTC: -0500\rHello\r" + std::string(1, '\0')));
  EXPECT_NE(Brevmsg({"show", area_, "8"}).out.find("\nDate:    1996-03-07 09:05 -0500\n"),
            std::string::npos);
  const std::string json = Brevmsg({"show", area_, "8", "--json"}).out;
  EXPECT_NE(json.find("\"date\":\"03-07-96\",\"iso_date\":\"1996-03-07T09:05-05:00\""),
            std::string::npos)
      << json;
  EXPECT_NE(Brevmsg({"list", area_}).out.find("     8  1996-03-07 09:05  Ann "), std::string::npos);
}

// areas finds every store's bases under a directory, counts what list
// would show, tells the one that does not open and goes on; it follows no
// link and passes over hidden directories.
TEST_F(ReaderCommandsTest, AreasFindsTheBasesUnderADirectory) {
  const std::string root = tree_.Root().string();
  for (const std::string& id : {"J" + root + "/jam/Local", "S" + root + "/squish/deep/net"}) {
    tree_.MakeDir(id[0] == 'J' ? "jam" : "squish/deep");
    std::unique_ptr<msgbase::MessageArea> base;
    ASSERT_TRUE(msgbase::CreateAreaObject(base, id));
    ASSERT_EQ(base->CreateArea(0, 0), 0) << id;
    if (id[0] == 'J') {
      ASSERT_EQ(base->OpenArea(), 0);
      base->BeginNewMessage();
      base->PutFromName("Ann");
      base->PutToName("All");
      base->PutSubject("Hello");
      base->PutDateText("01-02-27");
      base->PutTimeText("10:00");
      base->AppendLine("Hi");
      ASSERT_EQ(base->SaveMessage(), 0);
    }
    msgbase::DestroyAreaObject(base);
  }
  tree_.WriteFile("broken/bad.jhr", "not a JAM header");
  tree_.WriteFile("notes/readme.msg", "a text, not a message");
  tree_.WriteFile(".git/hidden.jhr", "");
  ASSERT_EQ(symlink((tree_ / "jam").c_str(), (tree_ / "link").c_str()), 0);

  const Output r = Brevmsg({"areas", root});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out, "     2  F" + root + "/area\n" +           //
                       "     1  J" + root + "/jam/local\n" +  //
                       "     0  S" + root + "/squish/deep/net\n");
  EXPECT_NE(r.err.find("broken/bad"), std::string::npos) << r.err;
  const Output json = Brevmsg({"areas", root + "/jam", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.out, "{\"area\":\"J" + root + "/jam/local\",\"count\":1}\n");
  EXPECT_EQ(Brevmsg({"areas", root + "/nowhere"}).code, 1);
  EXPECT_EQ(Brevmsg({"areas", root + "/jam/Local.jhr"}).code, 1);
}

// A thread in every store: *.MSG by its header's reply fields, Squish by
// its up links, JAM by REPLY and MSGID alone (a tosser that keeps no
// links). Replies are indented under what they reply to, the asked one
// marked; a loop of links ends.
TEST(ReaderThreadTest, AReplyChainInEveryStore) {
  testsupport::TempTree tree;
  struct Posted {
    const char* subject;
    std::int32_t replyTo;  // a link, for *.MSG and Squish
    const char* reply;     // the REPLY line, for JAM
  };
  // 1 begins the thread, 2 and 4 reply to it, 3 to 2; 5 and 6 reply to
  // each other.
  const std::vector<Posted> posted = {{"Start", 0, ""},
                                      {"Re: Start", 1, "1:2/3 00000001"},
                                      {"Re^2", 2, "1:2/3 00000002"},
                                      {"Re: Start too", 1, "1:2/3 00000001"},
                                      {"Loop a", 6, ""},
                                      {"Loop b", 5, ""}};
  for (const char store : {'F', 'S', 'J'}) {
    const std::string id = std::string(1, store) + (tree / std::string(1, store)).string();
    if (store == 'F') {
      tree.MakeDir("F");
      for (std::size_t i = 0; i < posted.size(); ++i) {
        StoredHeader h;
        h.from = "Ann";
        h.to = "All";
        h.subject = posted[i].subject;
        h.date = "01 Feb 27  10:00:00";
        h.replyTo = static_cast<std::uint16_t>(posted[i].replyTo);
        tree.WriteFile("F/" + std::to_string(i + 1) + ".msg",
                       StoredMessage(h, "Text\r" + std::string(1, '\0')));
      }
    } else {
      std::unique_ptr<msgbase::MessageArea> base;
      ASSERT_TRUE(msgbase::CreateAreaObject(base, id));
      ASSERT_EQ(base->CreateArea(0, 0), 0) << id;
      ASSERT_EQ(base->OpenArea(), 0) << id;
      for (std::size_t i = 0; i < posted.size(); ++i) {
        base->BeginNewMessage();
        base->PutFromName("Ann");
        base->PutToName("All");
        base->PutSubject(posted[i].subject);
        base->PutDateText("02-01-27");
        base->PutTimeText("10:00");
        if (store == 'S') base->PutReplyTo(posted[i].replyTo);
        base->AppendControlLine("\x01MSGID: 1:2/3 0000000" + std::to_string(i + 1));
        if (store == 'J' && *posted[i].reply != '\0') {
          base->AppendControlLine(std::string("\x01REPLY: ") + posted[i].reply);
        }
        base->AppendLine("Text");
        ASSERT_EQ(base->SaveMessage(), 0) << id;
      }
      msgbase::DestroyAreaObject(base);
    }
    const Output r = Brevmsg({"thread", id, "3"});
    ASSERT_EQ(r.code, 0) << id << r.err;
    const auto line = [](const char* mark, int number, const std::string& subject) {
      return std::string(mark) + "     " + std::to_string(number) +
             "  2027-02-01 10:00  Ann                  All                  " + subject + "\n";
    };
    EXPECT_EQ(r.out, line("  ", 1, "Start") + line("  ", 2, "  Re: Start") +
                         line("> ", 3, "    Re^2") + line("  ", 4, "  Re: Start too"))
        << id;
    if (store != 'J') {
      const Output loop = Brevmsg({"thread", id, "5", "--json"});
      EXPECT_EQ(loop.code, 0) << id << loop.err;
      EXPECT_NE(loop.out.find("\"subject\":\"Loop a\""), std::string::npos) << loop.out;
      EXPECT_NE(loop.out.find("\"subject\":\"Loop b\""), std::string::npos) << loop.out;
    }
    EXPECT_EQ(Brevmsg({"thread", id, "9"}).code, 1) << id;
  }
}

TEST(ReaderArgumentsTest, UsageErrors) {
  // Numbers beyond a message number's range (0 to 2^32 - 1, the numbers a
  // Squish base can give) are refused, not wrapped.
  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"list"},
                                                     {"frob", "Fx"},
                                                     {"show", "Fx"},
                                                     {"show", "Fx", "two"},
                                                     {"show", "Fx", "4294967298"},
                                                     {"show", "Fx", "4294967296"},
                                                     {"show", "Fx", "-1"},
                                                     {"count", "Fx", "3"},
                                                     {"list", "Fx", "--kludges"},
                                                     {"areas"},
                                                     {"thread", "Fx"},
                                                     {"thread", "Fx", "1-3"},
                                                     {"areas", "dir", "--from", "x"},
                                                     {"areas", "dir", "more"},
                                                     {"list", "Fx", "--bogus"}};
  for (const auto& args : bad) {
    reader::Options options;
    std::string error;
    EXPECT_FALSE(reader::ParseArguments(args, options, error)) << testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

// Ranges and last take the messages of every store by their numbers, also
// where a message in the middle and the last one were deleted.
TEST(ReaderChoosingTest, RangesAndLastInEveryStore) {
  testsupport::TempTree tree;
  for (const char store : {'F', 'S', 'J'}) {
    const std::string id = std::string(1, store) + (tree / std::string(1, store)).string();
    if (store == 'F') tree.MakeDir("F");
    std::unique_ptr<msgbase::MessageArea> base;
    ASSERT_TRUE(msgbase::CreateAreaObject(base, id));
    ASSERT_EQ(base->CreateArea(0, 0), 0) << id;
    ASSERT_EQ(base->OpenArea(), 0) << id;
    std::vector<std::int64_t> numbers;
    for (int i = 1; i <= 6; ++i) {
      base->BeginNewMessage();
      base->PutFromName("Ann");
      base->PutToName("All");
      base->PutSubject("Message " + std::to_string(i));
      base->PutDateText("02-01-27");
      base->PutTimeText("10:00");
      base->AppendLine("Text " + std::to_string(i));
      ASSERT_EQ(base->SaveMessage(), 0) << id;
      numbers.push_back(static_cast<std::uint32_t>(base->MsgNumber()));
    }
    for (const std::int64_t deleted : {numbers[2], numbers[5]}) {
      base->FindFrom(static_cast<std::int32_t>(deleted));
      ASSERT_TRUE(base->FindOk()) << id;
      base->ReadHeader();
      base->DeleteMessage();
    }
    msgbase::CloseAreaById(base);
    const auto shown = [&](std::vector<std::string> args) {
      args.push_back("--json");
      const Output r = Brevmsg(args);
      EXPECT_EQ(r.code, 0) << id << r.err;
      std::vector<std::int64_t> found;
      for (std::size_t at = r.out.find("{\"number\":"); at != std::string::npos;
           at = r.out.find("{\"number\":", at + 1)) {
        found.push_back(std::stoll(r.out.substr(at + 10)));
      }
      return found;
    };
    const std::string all = std::to_string(numbers[0]) + "-" + std::to_string(numbers[5]);
    const std::string inner = std::to_string(numbers[1]) + "-" + std::to_string(numbers[3]);
    EXPECT_EQ(shown({"show", id, "last"}), std::vector<std::int64_t>{numbers[4]}) << id;
    EXPECT_EQ(shown({"show", id, all}),
              (std::vector<std::int64_t>{numbers[0], numbers[1], numbers[3], numbers[4]}))
        << id;
    EXPECT_EQ(shown({"show", id, inner, "last"}),
              (std::vector<std::int64_t>{numbers[1], numbers[3], numbers[4]}))
        << id;
    const Output text = Brevmsg({"show", id, "last"});
    EXPECT_NE(text.out.find("\nText 5\n"), std::string::npos) << id << text.out;
  }
}
