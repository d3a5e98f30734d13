// brevmsg end to end: the built brevlin posts its daily report into a *.MSG,
// a JAM and a Squish area, and the built brevmsg lists and shows it, as text
// and as JSON, with the same header and lines in every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

#include "../msgbase/msg_dir_fixture.h"
#include "../stats/mailer_files.h"
#include "msgbase/message_area.h"
#include "stats/config_record.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace {

// The day before the host's today, as the report names the day it reports.
std::string YesterdayText() {
  const std::time_t now = std::time(nullptr);
  std::tm day = *std::localtime(&now);
  day.tm_mday -= 1;
  day.tm_hour = 12;  // clear of a zone change at midnight
  std::mktime(&day);
  char text[64];
  std::strftime(text, sizeof text, "%A %B %-d, %Y", &day);
  return text;
}

using namespace stats::testing_files;
using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempTree;

// A row ties the number that brevlin's configuration uses for a message format to the area id that
// brevmsg is given for the same area.
struct Format {
  const char* name;
  std::uint8_t msgFormat;
  // The first letter selects the store, F for *.MSG, J for JAM and S for Squish, and MakeBbs
  // reuses it for the id it creates the area with.
  std::string areaId;  // as brevmsg is given it, a DOS path on drive C:
};

const Format kFormats[] = {
    {"*.MSG", 1, "FC:\\MAIL\\STATS"},
    {"JAM", 2, "JC:\\MAIL\\STATS"},
    {"Squish", 3, "SC:\\MAIL\\STATS"},
};

// A BBS on drive C: whose report of an earlier day is due.
class BrevmsgProgramTest : public ::testing::Test {
 protected:
  // Lays out the mailer's files, brevlin's configuration and a message area without messages in
  // the current tree. It returns void because GoogleTest's ASSERT macros need that.
  void MakeBbs(const Format& format, std::uint8_t kind) {
    tree_->WriteFile("im/FD.SYS", FdSysBytes("C:\\IM\\"));
    // The second set of counters opens with 37, which the report must print as its total calls in
    // today. The first set opens with 3, so taking the wrong set would show.
    tree_->WriteFile("im/LASTCALL.IM", TaskFileBytes({"Marta",
                                                      "Northern Lights",
                                                      "Hub",
                                                      "Ostrevel Hub",
                                                      {3, 2, 1, 4, 5, 6, 10240, 20480},
                                                      {37, 12, 21, 14, 9, 3, 1843200, 965632}}));
    stats::ConfigRecord config = stats::GeneratorDefaults();
    config.MsgFormat = stats::MessageFormat{format.msgFormat};
    config.MsgBaseKind = stats::MessageBaseKind{kind};
    config.MsgBasePath = "C:\\MAIL\\STATS";
    config.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
    config.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
    config.Address = {1, 2, 3, 0};
    auto bytes = stats::EncodeConfigRecord(config);
    tree_->WriteFile("bbs/BREVLIN.CFG",
                     std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The report is expected to carry this date, whatever day the test runs on.
    tree_->WriteFile("bbs/brevlin.dat", "Sunday December 20, 2026\r\n");
    tree_->MakeDir("mail");
    std::unique_ptr<msgbase::MessageArea> area;
    // The area is created inside the test process under its host path, for example J followed by
    // the tree's root and /mail/stats. The programs reach the same files as C:\MAIL\STATS, through
    // the drive mapping that Run hands them.
    std::string hostId = std::string(1, format.areaId[0]) + (tree_->Root() / "mail/stats").string();
    ASSERT_TRUE(msgbase::CreateAreaObject(area, hostId));
    ASSERT_EQ(area->CreateArea(0, 0), 0) << format.name;
    msgbase::DestroyAreaObject(area);
  }

  // Starts a built program in a directory of the tree, by default bbs, where BREVLIN.CFG and
  // brevlin.dat lie. The environment is built from tree_ at each call, so once tree_ is replaced
  // the next run works on the new BBS.
  ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir = "bbs") {
    return RunProgram(program, args, *tree_ / dir,
                      {{"IM", "C:\\IM"},
                       {"BREVLIN_DRIVE_C", tree_->Root().string()},
                       {"BREVLIN_STATE_DIR", (*tree_ / "state").string()}});
  }

  // Held by pointer so that a test can swap in a fresh tree between formats.
  std::unique_ptr<TempTree> tree_ = std::make_unique<TempTree>();
};

// Every line brevmsg printed with --json, each checked by Python's parser
// and printed back with its keys in order, one per line.
std::string ParsedJson(const std::string& jsonLines, const TempTree& tree) {
  tree.WriteFile("out.json", jsonLines);
  // The Python program stands in single quotes for the shell, so it uses only double quotes
  // itself. json.dumps puts a space after each colon and comma, and the strings searched for in
  // the parsed text have to be written that way.
  std::string command =
      "python3 -c 'import json,sys\n"
      "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
      "    print(json.dumps(json.loads(line), ensure_ascii=False))' " +
      (tree / "out.json").string();
  std::string parsed;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
      parsed.append(buffer.data(), n);
    // Python exits with a non-zero status when a line does not parse. The text returned then
    // carries brevmsg's output into the failure message.
    if (pclose(pipe) != 0) return "python3 could not parse: " + jsonLines;
  }
  return parsed;
}

TEST_F(BrevmsgProgramTest, TheReportReadsTheSameInEveryFormat) {
  std::string firstShown, firstJson;
  for (const Format& format : kFormats) {
    tree_ = std::make_unique<TempTree>();  // every format on a BBS of its own
    MakeBbs(format, 1);
    ProgramResult posted = Run("brevlin", {});
    ASSERT_EQ(posted.exitCode, 0) << format.name << posted.err;
    ASSERT_NE(posted.out.find("Message Saved"), std::string::npos) << format.name << posted.out;

    ProgramResult count = Run("brevmsg", {"count", format.areaId});
    EXPECT_EQ(count.out,
              "1 message, highest number " + std::string(format.msgFormat == 1 ? "2" : "1") + "\n")
        << format.name << count.err;

    ProgramResult list = Run("brevmsg", {"list", format.areaId});
    ASSERT_EQ(list.exitCode, 0) << format.name << list.err;
    EXPECT_NE(list.out.find("Brevlin              Sysop                Today's Stats"),
              std::string::npos)
        << format.name << list.out;

    std::string number = format.msgFormat == 1 ? "2" : "1";
    ProgramResult shown = Run("brevmsg", {"show", format.areaId, number});
    ASSERT_EQ(shown.exitCode, 0) << format.name << shown.err;
    EXPECT_NE(shown.out.find(" Report For Date              - " + YesterdayText() + "\n"),
              std::string::npos)
        << format.name << shown.out;
    EXPECT_NE(shown.out.find(" Total calls in today         - 37"), std::string::npos);
    EXPECT_EQ(shown.out.find("MSGID"), std::string::npos) << "control lines are hidden";
    ProgramResult kludges = Run("brevmsg", {"show", format.areaId, number, "--kludges"});
    EXPECT_NE(kludges.out.find("@MSGID: 1:2/3.0 "), std::string::npos) << kludges.out;
    EXPECT_NE(kludges.out.find("@PID: Brevlin 3.00\n"), std::string::npos) << kludges.out;

    ProgramResult json = Run("brevmsg", {"show", format.areaId, number, "--json"});
    ASSERT_EQ(json.exitCode, 0) << format.name << json.err;
    std::string parsed = ParsedJson(json.out, *tree_);
    EXPECT_NE(parsed.find("\"subject\": \"Today's Stats\""), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("\"PID: Brevlin 3.00\""), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("\" Total calls in today         - 37"), std::string::npos) << parsed;

    // Apart from the message number and the time it was posted (the clock
    // may pass a minute between the runs), every format shows the same message.
    std::string sameShown = shown.out.substr(shown.out.find('\n'));
    std::size_t date = sameShown.find("\nDate:    ");
    ASSERT_NE(date, std::string::npos) << shown.out;
    sameShown.erase(date, sameShown.find('\n', date + 1) - date);
    if (firstShown.empty()) {
      firstShown = sameShown;
    } else {
      EXPECT_EQ(sameShown, firstShown) << format.name;
    }
  }
}

TEST_F(BrevmsgProgramTest, ExitCodesForAMissingAreaAMissingNumberAndBadUsage) {
  MakeBbs(kFormats[0], 1);
  // The directory mail exists but holds no base called NONE, so the failure comes from the missing
  // header file, and the message names it by its DOS path.
  ProgramResult noArea = Run("brevmsg", {"list", "JC:\\MAIL\\NONE"});
  EXPECT_EQ(noArea.exitCode, 1);
  EXPECT_EQ(noArea.err,
            "brevmsg: cannot open area JC:\\MAIL\\NONE: error 2 (file not found): "
            "C:\\MAIL\\NONE.JHR\n");
  EXPECT_FALSE(tree_->Exists("mail/none.jhr"));

  // brevlin has not run in this test, so the area opens but has no messages. That exits with 1
  // like a missing area, while a wrong command line exits with 2.
  ProgramResult noMessage = Run("brevmsg", {"show", "FC:\\MAIL\\STATS", "7"});
  EXPECT_EQ(noMessage.exitCode, 1);
  EXPECT_EQ(noMessage.err, "brevmsg: no message 7 in area FC:\\MAIL\\STATS\n");

  EXPECT_EQ(Run("brevmsg", {"list"}).exitCode, 2);
  EXPECT_EQ(Run("brevmsg", {"--help"}).exitCode, 0);
  ProgramResult version = Run("brevmsg", {"--version"});
  EXPECT_EQ(version.out, "brevmsg 3.00 (Brevlin)\n");
}

// Text follows the user's character set: under LC_ALL=C the nearest letters
// (a pager shows "Cafe ---", not <E2><94><80>), under a UTF-8 locale the
// characters themselves; JSON is UTF-8 in any locale.
TEST(BrevmsgCharsetTest, TextFollowsTheLocaleAndJsonIsUtf8) {
  TempTree tree;
  msgtest::StoredHeader h;
  h.from = "Ann";
  h.to = "All";
  h.subject = "Caf\x82";
  h.date = "01 Feb 27  10:00:00";
  tree.WriteFile("area/1.msg",
                 msgtest::StoredMessage(h, "Caf\x82 \xC4\xC4\xC4\r" + std::string(1, '\0')));
  const std::string area = "F" + (tree / "area").string();
  struct Case {
    const char* locale;
    std::vector<std::string> args;
    std::string expected;
  };
  for (const Case& c :
       {Case{"C", {"show", area, "1"}, "\nCafe ---\n"}, Case{"C", {"list", area}, "  Cafe\n"},
        Case{
            "C.UTF-8", {"show", area, "1"}, "\nCaf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n"},
        Case{"C", {"list", area, "--json"}, "\"subject\":\"Caf\xC3\xA9\""}}) {
    const ProgramResult r = RunProgram("brevmsg", c.args, tree.Root(), {{"LC_ALL", c.locale}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.locale << "\n" << r.out;
    if (std::string(c.locale) == "C" && c.args.back() != "--json") {
      EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x80;
      })) << r.out;
    }
  }
}

}  // namespace
