// brevmsg post: what each store keeps of a posted message, byte for byte,
// for each kind of mail; what is refused, with the base left as it was; and
// what another reader (the JAM gateway) makes of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "area_fixture.h"
#include "support/jam_gateway.h"
#include "support/run_program.h"

namespace {

using readertest::Posted;
using readertest::Stored;

// Posts through the fixture's Post, which yields the exit code, the printed number and the error
// text, then reads the stored message back with Read and compares its parts. AreaFiles gives the
// base's files for comparison before and after a refusal, and the serial file in stateTree_ tells
// which MSGID to expect. Tests that loop over stores delete the area first, so each store starts
// anew. The last two tests hand the area to other programs and are skipped where these are not
// installed.
class MessagePostTest : public readertest::AreaFixture {};

// The whole line must match, SOH included, so a wrong serial or address in a MSGID is not found.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each store and each kind: the header, the control lines and the text as
// stored, in code page 437; the MSGID carries the serial of the system's
// serial file, and the number printed is the stored message's.
TEST_F(MessagePostTest, EachStoreKeepsWhatEachKindOfMailNeeds) {
  struct Kind {
    const char* name;
    std::vector<std::string> args;
  };
  // The local kind gives no option, so it also covers the default of --kind. Only the netmail asks
  // for --private, which is why the private flag is expected for that kind alone.
  const Kind kinds[] = {
      {"local", {}},
      {"echo", {"--kind", "echo", "--origin", "Caf\xC3\xA9 BBS"}},
      {"net", {"--kind", "net", "--dest", "2:5/6.7", "--private"}},
  };
  for (const char store : {'F', 'J', 'S'}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(1, store) + " " + kind.name);
      std::filesystem::remove_all(tree_ / "area");
      const std::string area = NewArea(store);
      std::vector<std::string> args = {area,
                                       "--from",
                                       "Ann Other",
                                       "--to",
                                       "B\xC3\xB6"
                                       "b",
                                       "--subject",
                                       "\xC3\x87"
                                       "a va",
                                       "--orig",
                                       "1:2/3.4",
                                       "--tzutc",
                                       "--chrs"};
      args.insert(args.end(), kind.args.begin(), kind.args.end());
      // CR LF and LF both end a line, the blank line is kept, and the newline at the end adds no
      // further line: four lines are expected back.
      const Posted posted = Post(args, "Premi\xC3\xA8re ligne\r\nline two\n\nlast\n");
      ASSERT_EQ(posted.code, 0) << posted.err;
      EXPECT_EQ(posted.err, "");
      const std::int64_t number = std::stoll(posted.out);
      EXPECT_EQ(posted.out, std::to_string(number) + "\n");

      const Stored s = Read(area, number);
      EXPECT_EQ(s.from, "Ann Other");
      // The arguments came in as UTF-8 and are stored in code page 437: the o-umlaut, C3 B6,
      // becomes 94, and the capital C with cedilla, C3 87, becomes 80.
      EXPECT_EQ(s.to,
                "B\x94"
                "b");
      EXPECT_EQ(s.subject,
                "\x80"
                "a va");
      // A *.MSG header has no point: FMPT gives it, in netmail.
      const bool pointKept = store != 'F' || kind.name == std::string("net");
      EXPECT_EQ(s.orig, (core::FidoAddress{1, 2, 3, std::uint16_t(pointKept ? 4 : 0)}));
      EXPECT_TRUE(s.local);
      EXPECT_EQ(s.isPrivate, kind.name == std::string("net"));
      if (kind.name == std::string("net")) {
        EXPECT_EQ(s.dest, (core::FidoAddress{2, 5, 6, 7}));
      }

      const std::string serial = stateTree_.ReadFile(std::string(msgbase::kSerialFileName));
      // The file's first eight characters are the serial last taken, not the next one, so it can
      // be read after the post and compared with the MSGID.
      EXPECT_TRUE(Holds(s.control, "\x01MSGID: 1:2/3.4 " + serial.substr(0, 8))) << serial;
      EXPECT_TRUE(Holds(s.control, "\x01PID: brevmsg 3.00"));
      EXPECT_TRUE(Holds(s.control,
                        "\x01"
                        "CHRS: CP437 2"));
      EXPECT_TRUE(std::any_of(s.control.begin(), s.control.end(),
                              [](const std::string& l) { return l.starts_with("\x01TZUTC: "); }));
      // JAM is left out here; the orig and dest checks above already hold for it, points included.
      // INTL names the destination first and neither point; FMPT and TOPT carry those, 4 from
      // 1:2/3.4 and 7 from 2:5/6.7.
      if (kind.name == std::string("net") && store != 'J') {
        EXPECT_TRUE(Holds(s.control, "\x01INTL 2:5/6 1:2/3"));
        EXPECT_TRUE(Holds(s.control,
                          "\x01"
                          "FMPT 4"));
        EXPECT_TRUE(Holds(s.control, "\x01TOPT 7"));
      }
      std::vector<std::string> text = {"Premi\x8Are ligne", "line two", "", "last"};
      // Echomail ends with a tear line and an origin line. The origin line gives the full address
      // with its point, even in a *.MSG area, whose header cannot hold the point.
      if (kind.name == std::string("echo")) {
        text.push_back("--- brevmsg 3.00");
        text.push_back(" * Origin: Caf\x82 BBS (1:2/3.4)");
      }
      EXPECT_EQ(s.text, text);
    }
  }
}

// The *.MSG file of a local message, whole: the text as the store keeps it.
TEST_F(MessagePostTest, AMsgFileHoldsTheControlLinesThenTheText) {
  const std::string area = NewArea('F');
  const Posted posted =
      Post({area, "--from", "Ann", "--to", "All", "--subject", "Hi", "--orig", "1:2/3"}, "One\n");
  ASSERT_EQ(posted.code, 0) << posted.err;
  const std::string file = tree_.ReadFile("area/" + std::to_string(std::stoi(posted.out)) + ".msg");
  const std::string serial = stateTree_.ReadFile(std::string(msgbase::kSerialFileName));
  // The *.MSG header is 190 bytes long and the text follows it. The size is asserted first because
  // substr throws when the start lies past the end.
  ASSERT_GT(file.size(), 190u);
  // MSGID writes a point of zero, 1:2/3.0, although --orig gave none, while an origin line leaves
  // it out.
  EXPECT_EQ(file.substr(190), "\x01MSGID: 1:2/3.0 " + serial.substr(0, 8) +
                                  "\r\x01PID: brevmsg 3.00\rOne\r" + std::string(1, '\0'));
  EXPECT_EQ(file.substr(0, 4), std::string("Ann\0", 4));
}

// Two posts, and a serial another program took between them: every MSGID
// is new on the system.
TEST_F(MessagePostTest, EveryPostTakesTheNextSerialOfTheSystem) {
  const std::string area = NewArea('J');
  const std::vector<std::string> args = {area,        "--from", "Ann",    "--to", "All",
                                         "--subject", "Hi",     "--orig", "1:2/3"};
  ASSERT_EQ(Post(args, "one\n").code, 0);
  const std::string first = stateTree_.ReadFile(std::string(msgbase::kSerialFileName));
  // Taking a serial directly moves the system's counter on between the two posts. If it gives
  // 0000000f, the second post must carry 00000010.
  const std::uint32_t taken = *msgbase::TakeMsgIdSerial(0).serial;  // brevlin's report
  const Posted second = Post(args, "two\n");
  ASSERT_EQ(second.code, 0) << second.err;
  const Stored s = Read(area, std::stoll(second.out));
  char expected[9];
  std::snprintf(expected, sizeof expected, "%08x", taken + 1);
  EXPECT_TRUE(Holds(s.control, "\x01MSGID: 1:2/3.0 " + std::string(expected))) << first;
}

// What the message cannot hold is refused with the line it is on, and the
// base is as it was; --lossy and --charset utf-8 post it.
TEST_F(MessagePostTest, RefusedTextLeavesTheBaseUnchanged) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> extra;
    // The name of the character set in which input that is not UTF-8 is read.
    std::string codeset;
    std::string problem;  // empty: posted, with `line` as its first text line
    std::string line;
  };
  // The nul text needs its length, 8, since a string built from the literal alone would end at c.
  // The smiley U+263A is the glyph of byte 01 in code page 437, the same value as SOH, so it
  // counts as having no character. A subject of 72 bytes is one over the limit. The byte E9 alone
  // is not valid UTF-8: it is refused under UTF-8 and ASCII, but under ISO-8859-1 it is read as
  // e-acute and stored as 82.
  const Case cases[] = {
      {"euro",
       "fine\nten \xE2\x82\xAC\n",
       {},
       "UTF-8",
       "the text's line 2: \xE2\x82\xAC (U+20AC) "
       "has no character in code page 437",
       ""},
      {"nul",
       std::string("a\nb\nc\0d\n", 8),
       {},
       "UTF-8",
       "the text's line 3 holds a NUL byte",
       ""},
      {"soh",
       "\x01"
       "FAKE: kludge\n",
       {},
       "UTF-8",
       "the text's line 1 holds an SOH byte",
       ""},
      {"smiley glyph", "\xE2\x98\xBA\n", {}, "UTF-8", "(U+263A) has no character", ""},
      {"not utf-8", "ok\ncaf\xE9\n", {}, "UTF-8", "the text's line 2 is not UTF-8;", ""},
      {"not ascii", "caf\xE9\n", {}, "ANSI_X3.4-1968", "is not UTF-8 nor ANSI_X3.4-1968", ""},
      {"long subject",
       "x\n",
       {"--subject", std::string(72, 's')},
       "UTF-8",
       "the --subject text is 72 bytes long; a message takes at most 71",
       ""},
      {"lossy", "ten \xE2\x82\xAC\n", {"--lossy"}, "UTF-8", "", "ten ?"},
      {"utf-8", "ten \xE2\x82\xAC\n", {"--charset", "utf-8"}, "UTF-8", "", "ten \xE2\x82\xAC"},
      {"latin-1 locale", "caf\xE9\n", {}, "ISO-8859-1", "", "caf\x82"},
  };
  for (const char store : {'F', 'J', 'S'}) {
    std::filesystem::remove_all(tree_ / "area");
    const std::string area = NewArea(store);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(1, store) + " " + c.name);
      std::vector<std::string> args = {area, "--from", "Ann", "--to", "All", "--orig", "1:2/3"};
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      if (std::find(c.extra.begin(), c.extra.end(), "--subject") == c.extra.end()) {
        args.insert(args.end(), {"--subject", "Hi"});
      }
      // One area serves all cases of a store, and the posted ones leave messages behind, so each
      // case takes its own snapshot of the files.
      const auto before = AreaFiles();
      const Posted posted = Post(args, c.text, c.codeset);
      if (!c.problem.empty()) {
        EXPECT_EQ(posted.code, reader::kExitFailure);
        EXPECT_NE(posted.err.find(c.problem), std::string::npos) << posted.err;
        EXPECT_NE(posted.err.find("nothing was posted"), std::string::npos) << posted.err;
        EXPECT_EQ(posted.out, "");
        EXPECT_EQ(AreaFiles(), before);
        continue;
      }
      ASSERT_EQ(posted.code, 0) << posted.err;
      const Stored s = Read(area, std::stoll(posted.out));
      ASSERT_FALSE(s.text.empty());
      EXPECT_EQ(s.text[0], c.line);
      // Comparing the two truth values checks both ways: the UTF-8 label must be there when
      // --charset utf-8 was given and must be missing otherwise.
      EXPECT_EQ(Holds(s.control,
                      "\x01"
                      "CHRS: UTF-8 4"),
                c.name == std::string("utf-8"));
    }
  }
}

// What the sysop must give, and what BREVLIN.CFG of the BBS directory
// gives in its place.
TEST_F(MessagePostTest, TheAddressAndOriginComeFromTheArgumentsOrBrevlinCfg) {
  const std::string area = NewArea('S');
  const std::vector<std::string> base = {area, "--from", "Ann", "--to", "All", "--subject", "Hi"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  struct Refusal {
    std::vector<std::string> args;
    int code;
    std::string problem;
  };
  // Options that are malformed, misplaced or left out of the required set end with kExitUsage; a
  // well-formed command line that lacks an address or origin its kind of mail needs ends with
  // kExitFailure. These rows must run before WriteBrevlinCfg below, which supplies an address and
  // an origin and would let the first two be posted.
  const Refusal refusals[] = {
      {with({}), reader::kExitFailure, "no address to post from: give --orig"},
      {with({"--orig", "1:2/3", "--kind", "echo"}), reader::kExitFailure,
       "echomail needs an origin line: give --origin TEXT"},
      {with({"--orig", "1:2/3", "--kind", "net"}), reader::kExitFailure,
       "netmail needs the address it goes to: give --dest"},
      {with({"--orig", "2/3"}), reader::kExitUsage, "--orig takes an address"},
      {with({"--kind", "mail"}), reader::kExitUsage, "--kind takes local, echo or net"},
      {with({"--origin", "X"}), reader::kExitUsage, "--origin goes with --kind echo"},
      {{area, "--from", "Ann"}, reader::kExitUsage, "post needs --from NAME, --to NAME and"},
      {with({"--orig", "1:2/3", "--bogus"}), reader::kExitUsage, "post: unknown option --bogus"},
  };
  for (const Refusal& r : refusals) {
    const Posted posted = Post(r.args, "text\n");
    EXPECT_EQ(posted.code, r.code) << r.problem;
    EXPECT_NE(posted.err.find(r.problem), std::string::npos) << posted.err;
  }
  EXPECT_EQ(AreaFiles().count("base.sqd") + AreaFiles().count("BASE.SQD"), 1u);

  // From here the address and the origin come from the configuration. The %140% before the name
  // does not reach the stored origin line, the byte 82 stays as it is, and 2:20/300 shows no point
  // because the point is zero.
  WriteBrevlinCfg("%140%Caf\x82 BBS", {2, 20, 300, 0});
  const Posted posted = Post(with({"--kind", "echo"}), "text\n");
  ASSERT_EQ(posted.code, 0) << posted.err;
  const Stored s = Read(area, std::stoll(posted.out));
  EXPECT_EQ(s.orig, (core::FidoAddress{2, 20, 300, 0}));
  ASSERT_FALSE(s.text.empty());
  EXPECT_EQ(s.text.back(), " * Origin: Caf\x82 BBS (2:20/300)");
}

// Text from an input without end (a pipe from /dev/zero) is refused once it
// passes what a message takes, not read into memory for ever.
TEST_F(MessagePostTest, AnEndlessInputIsRefusedPastSixteenMebibytes) {
  // Each underflow offers the same 4096-byte block again and never reports the end, so the reader
  // alone decides when to stop. It returns the first character without consuming it, as setg has
  // put the read position there.
  struct Endless : std::streambuf {
    char block[4096];
    Endless() { std::fill(std::begin(block), std::end(block), 'a'); }
    int_type underflow() override {
      setg(block, block, block + sizeof block);
      return 'a';
    }
  } endless;
  std::istream in(&endless);
  const std::string area = NewArea('F');
  reader::Options options;
  std::string error;
  ASSERT_TRUE(reader::ParseArguments(
      {"post", area, "--from", "Ann", "--to", "All", "--subject", "Hi", "--orig", "1:2/3"}, options,
      error));
  std::ostringstream out, err;
  EXPECT_EQ(reader::RunPost(options.post, in, out, err), reader::kExitFailure);
  EXPECT_NE(err.str().find("longer than 16 MiB"), std::string::npos) << err.str();
  EXPECT_TRUE(AreaFiles().empty());
}

TEST_F(MessagePostTest, AnAreaThatIsNotThereIsNamedAndNotMade) {
  const Posted posted = Post({"J" + (tree_ / "none" / "base").string(), "--from", "Ann", "--to",
                              "All", "--subject", "Hi", "--orig", "1:2/3"},
                             "text\n");
  EXPECT_EQ(posted.code, reader::kExitFailure);
  EXPECT_NE(posted.err.find("cannot open area J"), std::string::npos) << posted.err;
  // The check is on the parent directory, so a post that made the path before failing to open the
  // base would be caught.
  EXPECT_FALSE(std::filesystem::exists(tree_ / "none"));
}

// JamNNTPd serves the posted echomail as a newsreader sees it.
TEST_F(MessagePostTest, TheJamGatewayServesAPostedMessage) {
  if (access(testsupport::kJamGateway, X_OK) != 0) {
    GTEST_SKIP() << testsupport::kJamGateway << " is missing: install Debian's jamnntpd:i386";
  }
  const std::string area = NewArea('J');
  const Posted posted =
      Post({area, "--from", "Ann Other", "--to", "All", "--subject", "Weekly stats", "--orig",
            "1:2/3.4", "--kind", "echo", "--origin", "Test BBS"},
           "Calls in: 12\nCalls out: 7\n");
  ASSERT_EQ(posted.code, 0) << posted.err;
  std::string skipped;
  // The gateway is given the base's path, so the store letter is cut off. The skipped reason must
  // be looked at before the article, so that a gateway that could not be tried skips the test and
  // does not fail it.
  const std::string article = testsupport::ServedArticle(tree_, area.substr(1), skipped);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  ASSERT_FALSE(article.empty()) << tree_.ReadFile("gateway.log");
  EXPECT_NE(article.find("\nSubject: Weekly stats\n"), std::string::npos) << article;
  EXPECT_NE(article.find("\nX-JAM-Attributes: Local TypeEcho\n"), std::string::npos) << article;
  const std::size_t body = article.find("\n\n");
  ASSERT_NE(body, std::string::npos) << article;
  // The gateway stuffs a space before a line that starts with one (RFC 3676).
  EXPECT_EQ(article.substr(body + 2),
            "Calls in: 12\nCalls out: 7\n--- brevmsg 3.00\n  * Origin: Test BBS (1:2/3.4)\n");
}

// Debian's CrashMail, a JAM and *.MSG tosser, scans the area and exports
// the posted echomail into a packet for its uplink, whole; it marks the
// message sent in our base, which brevmsg then still reads.
TEST_F(MessagePostTest, ATosserExportsAPostedEchomail) {
  constexpr const char* kTosser = "/usr/bin/crashmail";
  if (access(kTosser, X_OK) != 0) GTEST_SKIP() << kTosser << " is missing: install crashmail";
  for (const char store : {'J', 'F'}) {
    SCOPED_TRACE(std::string(1, store));
    std::filesystem::remove_all(tree_ / "area");
    // Old packets must go as well: the search below takes a .pkt from the out directory and could
    // find the one of the store before.
    std::filesystem::remove_all(tree_ / "tosser");
    const std::string area = NewArea(store);
    const Posted posted =
        Post({area, "--from", "Ann Other", "--to", "All", "--subject", "Weekly stats", "--orig",
              "1:2/3", "--kind", "echo", "--origin", "Test BBS"},
             "Hello echo\nSecond line\n");
    ASSERT_EQ(posted.code, 0) << posted.err;

    for (const char* dir : {"tosser/in", "tosser/out", "tosser/tmp", "tosser/bad"}) {
      tree_.MakeDir(dir);
    }
    const std::string t = (tree_ / "tosser").string();
    const char* type = store == 'J' ? "JAM" : "MSG";
    // The tosser is node 1:2/3, the address the message is posted from, and 1:2/100 is the uplink
    // TEST.ECHO is exported to. The area's path is given without the store letter, and type tells
    // CrashMail the format. The other paths all lie in the tosser directory.
    tree_.WriteFile("tosser/prefs",
                    "SYSOP \"Test Sysop\"\nLOGFILE \"" + t +
                        "/log\"\nLOGLEVEL 3\n"
                        "DUPEFILE \"" +
                        t +
                        "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 1\n"
                        "INBOUND \"" +
                        t + "/in\"\nOUTBOUND \"" + t +
                        "/out\"\n"
                        "TEMPDIR \"" +
                        t + "/tmp\"\nCREATEPKTDIR \"" + t +
                        "/tmp\"\n"
                        "PACKETDIR \"" +
                        t + "/out\"\nSTATSFILE \"" + t +
                        "/stats\"\n"
                        "AKA 1:2/3.0\nDOMAIN \"FidoNet\"\nNODE 1:2/100.0 \"\" \"\" PACKNETMAIL\n"
                        "AREA \"BAD\" 1:2/3.0 " +
                        type + " \"" + t +
                        "/bad\"\n"
                        "AREA \"TEST.ECHO\" 1:2/3.0 " +
                        type + " \"" + area.substr(1) +
                        "\"\n"
                        "EXPORT 1:2/100.0\n");
    const testsupport::ProgramResult scan =
        testsupport::RunProgram(kTosser, {"SETTINGS", t + "/prefs", "SCAN"}, tree_.Root());
    ASSERT_EQ(scan.exitCode, 0) << scan.out << scan.err;
    ASSERT_NE(scan.out.find("1 message exported"), std::string::npos) << scan.out;

    std::string packet;
    for (const auto& entry : std::filesystem::directory_iterator(tree_ / "tosser" / "out")) {
      if (entry.path().extension() == ".pkt") packet = testsupport::ReadHostFile(entry.path());
    }
    const std::string serial = stateTree_.ReadFile(std::string(msgbase::kSerialFileName));
    // A packed message gives the names and the subject as NUL-ended strings, the receiver first.
    // The explicit length 27 is 4 + 10 + 13 and takes in the three NULs.
    EXPECT_NE(packet.find(std::string("All\0Ann Other\0Weekly stats\0", 27)), std::string::npos)
        << packet;
    // The AREA line and SEEN-BY are added in the packet; the lines between are as posted. SEEN-BY
    // 2/3 100 means nodes 3 and 100 of net 2, the tosser itself and the uplink.
    EXPECT_NE(packet.find("AREA:TEST.ECHO\r\x01MSGID: 1:2/3.0 " + serial.substr(0, 8) +
                          "\r\x01PID: brevmsg 3.00\rHello echo\rSecond line\r"
                          "--- brevmsg 3.00\r * Origin: Test BBS (1:2/3)\rSEEN-BY: 2/3 100\r"),
              std::string::npos)
        << packet;

    const Stored s = Read(area, std::stoll(posted.out));
    EXPECT_EQ(s.subject, "Weekly stats");
    EXPECT_EQ(s.text.front(), "Hello echo");
  }
}

}  // namespace
