// brevmsg export --mbox: the mail a *.MSG area's messages become, byte for
// byte, and what mail programs make of it: Python's email parser reads
// every header back, and mutt lists the messages by their subjects.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../msgbase/msg_dir_fixture.h"
#include "brevmsg_run.h"
#include "reader/commands.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

using msgtest::StoredHeader;
using msgtest::StoredMessage;

using readertest::Brevmsg;
using readertest::Output;

// Runs the export command on one small *.MSG area that SetUp writes afresh for each test: 2.msg, a
// netmail, and 3.msg, an echomail reply whose REPLY line repeats the netmail's MSGID. The expected
// mail is derived from the names, dates and control lines stored here, so changing one means
// changing the expectations too. The Python and mutt tests first export to out.mbox in the same
// tree and then hand that file to the other program.
class MboxExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A netmail from a point, with a time zone, in Latin-1.
    StoredHeader net;
    net.from = "J\xF6rg Meier";
    net.to = "Sysop";
    // The literal is split because a hex escape takes in every hex digit after it: \xDF followed
    // directly by e would be read as one escape, \xDFe. The same holds for the F of FMPT and the C
    // of CHRS after \x01.
    net.subject =
        "Gr\xFC\xDF"
        "e";
    // The export keeps the minute and drops the seconds, so 23:59:58 comes out as 23:59:00. The
    // two-digit year 26 becomes 2026, while 96 in the other message becomes 1996.
    net.date = "21 Dec 26  23:59:58";
    net.origZone = 2, net.origNet = 240, net.origNode = 5, net.origPoint = 1;
    net.destZone = 1, net.destNet = 2, net.destNode = 3;
    net.attributes = 0x0001;  // private
    // Each control line starts with SOH and ends with CR. The text has a line that starts with
    // From and a space, and one with > before that, to show that both get a further > in the mbox.
    // The closing NUL is appended separately, since a literal's own terminator is not copied into
    // a std::string.
    tree_.WriteFile("area/2.msg", StoredMessage(net,
                                                "\x01INTL 1:2/3 2:240/5\r\x01"
                                                "FMPT 1\r"
                                                "\x01MSGID: 2:240/5.1 0a1b2c3d\r\x01TZUTC: -0500\r"
                                                "\x01"
                                                "CHRS: LATIN-1 2\r"
                                                "From the desk of J\xF6rg\r>From afar\rBye\r" +
                                                    std::string(1, '\0')));
    // An echomail reply with its SEEN-BY and PATH lines.
    StoredHeader echo;
    echo.from = "Sysop";
    echo.to = "All";
    echo.subject = "Re: \"quoted\" news";
    echo.date = "07 Mar 96  09:05:00";
    echo.origZone = 1, echo.origNet = 2, echo.origNode = 3;
    // SEEN-BY has no SOH before it, unlike PATH, yet both must leave the text and become X-FTN
    // headers.
    tree_.WriteFile("area/3.msg", StoredMessage(echo,
                                                "\x01MSGID: 1:2/3 11112222\r"
                                                "\x01REPLY: 2:240/5.1 0a1b2c3d\r"
                                                "Thanks.\r"
                                                "SEEN-BY: 2/3 4 5\r\x01PATH: 2/3\r" +
                                                    std::string(1, '\0')));
  }

  testsupport::TempTree tree_;
  // The leading F picks the *.MSG store. This member must stay below tree_, because members are
  // initialised in the order they are declared and this one reads the tree's path.
  const std::string area_ = "F" + (tree_ / "area").string();
};

TEST_F(MboxExportTest, EachMessageBecomesMailWithItsControlLinesAsHeaders) {
  const Output r = Brevmsg({"export", area_, "--mbox"});
  ASSERT_EQ(r.code, 0) << r.err;
  // In the addresses the o-umlaut becomes an underscore and the space a dot, and the host runs
  // from point to zone: 2:240/5.1 gives p1.f5.n240.z2, while a point of zero is left out.
  // Message-ID writes the colon and slash as =3A and =2F and the space as an underscore.
  // In-Reply-To follows the same rule for REPLY, so the two IDs match and mail programs can thread
  // the messages.
  EXPECT_EQ(r.out,
            "From J_rg.Meier@p1.f5.n240.z2.fidonet.org Mon Dec 21 23:59:00 2026\n"
            "From: =?UTF-8?B?SsO2cmcgTWVpZXI=?= <J_rg.Meier@p1.f5.n240.z2.fidonet.org>\n"
            "To: \"Sysop\" <Sysop@f3.n2.z1.fidonet.org>\n"
            "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\n"
            "Date: Mon, 21 Dec 2026 23:59:00 -0500\n"
            "Message-ID: <MSGID_2=3A240=2F5.1_0a1b2c3d@fidonet.org>\n"
            "MIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=utf-8\n"
            "Content-Transfer-Encoding: 8bit\n"
            "X-FTN-INTL: 1:2/3 2:240/5\n"
            "X-FTN-FMPT: 1\n"
            "X-FTN-MSGID: 2:240/5.1 0a1b2c3d\n"
            "X-FTN-TZUTC: -0500\n"
            "X-FTN-CHRS: LATIN-1 2\n"
            "\n"
            ">From the desk of J\xC3\xB6rg\n"
            ">>From afar\n"
            "Bye\n"
            "\n"
            "From Sysop@f3.n2.z1.fidonet.org Thu Mar  7 09:05:00 1996\n"
            "From: \"Sysop\" <Sysop@f3.n2.z1.fidonet.org>\n"
            "To: \"All\": ;\n"
            "Subject: Re: \"quoted\" news\n"
            "Date: Thu, 7 Mar 1996 09:05:00 -0000\n"
            "Message-ID: <MSGID_1=3A2=2F3_11112222@fidonet.org>\n"
            "In-Reply-To: <MSGID_2=3A240=2F5.1_0a1b2c3d@fidonet.org>\n"
            "MIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=utf-8\n"
            "Content-Transfer-Encoding: 8bit\n"
            "X-FTN-MSGID: 1:2/3 11112222\n"
            "X-FTN-REPLY: 2:240/5.1 0a1b2c3d\n"
            "X-FTN-SEEN-BY: 2/3 4 5\n"
            "X-FTN-PATH: 2/3\n"
            "\n"
            "Thanks.\n"
            "\n");

  // A pick and a filter choose as show's do.
  EXPECT_EQ(Brevmsg({"export", area_, "last", "--mbox"}).out.find("From J_rg"), std::string::npos);
  // The filter is given in lower-case UTF-8 and must still match the Latin-1 name with its capital
  // J; the second message's envelope line is then absent.
  EXPECT_EQ(Brevmsg({"export", area_, "--mbox", "--from", "j\xC3\xB6rg"}).out.find("From Sysop"),
            std::string::npos);
}

// The file -o names is written whole, replacing what was there; where it
// cannot be written, the error names it and nothing is left behind.
TEST_F(MboxExportTest, TheOutputFileIsWrittenWholeOrNotAtAll) {
  tree_.WriteFile("old.mbox", "an older export\n");
  const Output r = Brevmsg({"export", area_, "2", "--mbox", "-o", (tree_ / "old.mbox").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(tree_.ReadFile("old.mbox").starts_with("From J_rg.Meier@"));

  const Output missing =
      Brevmsg({"export", area_, "--mbox", "-o", (tree_ / "no" / "such.mbox").string()});
  EXPECT_EQ(missing.code, reader::kExitFailure);
  EXPECT_NE(missing.err.find("cannot write " + (tree_ / "no" / "such.mbox").string()),
            std::string::npos)
      << missing.err;

  struct Usage {
    std::vector<std::string> args;
    std::string problem;
  };
  const Usage usages[] = {
      {{"export", area_}, "export needs the form to write: --mbox"},
      {{"list", area_, "--mbox"}, "--mbox and -o go with export"},
      {{"export", area_, "--mbox", "--json"}, "export writes mbox, not JSON"},
      {{"export", area_, "--mbox", "-o"}, "-o needs the file to write"},
  };
  for (const Usage& u : usages) {
    const Output bad = Brevmsg(u.args);
    EXPECT_EQ(bad.code, reader::kExitUsage);
    EXPECT_EQ(bad.err, u.problem);
  }
}

// Python's email package, with the strict modern policy, reads each
// message's headers back as they were meant, without a defect. (It leaves
// the text's '>' quoting of envelope lines as mail readers show it.)
TEST_F(MboxExportTest, PythonsMailParserReadsTheHeadersBack) {
  ASSERT_EQ(Brevmsg({"export", area_, "--mbox", "-o", (tree_ / "out.mbox").string()}).code, 0);
  // get_bytes gives a message without its envelope line, so the parser starts at the headers. The
  // output encoding is set to UTF-8 so that the names print the same in whatever locale the test
  // runs.
  const testsupport::ProgramResult parsed = testsupport::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import mailbox, email.policy, sys\n"
       "box = mailbox.mbox(sys.argv[1], factory=None, create=False)\n"
       "for key in box.keys():\n"
       "    m = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)\n"
       "    for h in ('From', 'To', 'Subject', 'Date', 'Message-ID', 'In-Reply-To'):\n"
       "        if m[h] is not None: print(h + ': ' + str(m[h]))\n"
       "    print('defects', sum(len(m[h].defects) for h in m.keys()))\n"
       "    print(m.get_content(), end='')\n",
       (tree_ / "out.mbox").string()},
      tree_.Root(), {{"PYTHONIOENCODING", "utf-8"}});
  ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
  EXPECT_EQ(parsed.out,
            "From: J\xC3\xB6rg Meier <J_rg.Meier@p1.f5.n240.z2.fidonet.org>\n"
            "To: Sysop <Sysop@f3.n2.z1.fidonet.org>\n"
            "Subject: Gr\xC3\xBC\xC3\x9F"
            "e\n"
            "Date: Mon, 21 Dec 2026 23:59:00 -0500\n"
            "Message-ID: <MSGID_2=3A240=2F5.1_0a1b2c3d@fidonet.org>\n"
            "defects 0\n"
            ">From the desk of J\xC3\xB6rg\n"
            ">>From afar\n"
            "Bye\n"
            "From: Sysop <Sysop@f3.n2.z1.fidonet.org>\n"
            "To: All:;\n"
            "Subject: Re: \"quoted\" news\n"
            "Date: Thu, 07 Mar 1996 09:05:00 -0000\n"
            "Message-ID: <MSGID_1=3A2=2F3_11112222@fidonet.org>\n"
            "In-Reply-To: <MSGID_2=3A240=2F5.1_0a1b2c3d@fidonet.org>\n"
            "defects 0\n"
            "Thanks.\n");
}

// Debian's mutt opens the export and lists both messages by subject.
TEST_F(MboxExportTest, MuttListsTheExportedMessages) {
  if (!std::filesystem::exists("/usr/bin/mutt")) GTEST_SKIP() << "mutt is missing";
  if (!testsupport::TmuxSession::Available()) GTEST_SKIP() << "tmux is missing";
  ASSERT_EQ(Brevmsg({"export", area_, "--mbox", "-o", (tree_ / "out.mbox").string()}).code, 0);
  // Mutt offers to create a missing Mail directory under HOME, and that question would keep the
  // message index from showing.
  tree_.MakeDir("home/Mail");
  // -n and -F /dev/null keep the system's and the user's settings out, -R opens the mailbox
  // read-only, and the UTF-8 locale lets the decoded names show as the bytes searched for below.
  const std::string command = "env HOME=" + testsupport::ShellQuoted((tree_ / "home").string()) +
                              " LANG=C.UTF-8 mutt -n -R -F /dev/null -f " +
                              testsupport::ShellQuoted((tree_ / "out.mbox").string());
  testsupport::TmuxSession mutt(tree_, command, 100, 20);
  // Waiting for the count makes sure the index is drawn before the screen is captured. It also
  // shows that the text's quoted From lines were not taken for the start of another message.
  ASSERT_TRUE(mutt.WaitFor("Msgs:2")) << mutt.Capture();
  const std::string screen = mutt.Capture();
  EXPECT_NE(screen.find("J\xC3\xB6rg Meier"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Gr\xC3\xBC\xC3\x9F"
                        "e"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Re: \"quoted\" news"), std::string::npos) << screen;
  mutt.Text("q");
}

}  // namespace
