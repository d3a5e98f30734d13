#include "stats/report_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "core/text.h"
#include "platform/text_screen.h"
#include "recording_area.h"

namespace stats {
namespace {

std::string N(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

RunState StateFor(std::uint8_t kind, core::FidoAddress address) {
  RunState state;
  state.Config = GeneratorDefaults();
  state.Config.MsgBaseKind = MessageBaseKind{kind};
  state.Config.Address = address;
  DayStats& day = state.DailyTotals.PreviousDay;
  day = DayStats{11, 22, 33, 44, 55, 66, 1023, 2048};
  state.DailyTotals.Today = DayStats{9, 9, 9, 9, 9, 9, 9999, 9999};  // not reported
  return state;
}

std::vector<std::string> Body() {
  return {
      "AppendLine(    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin 3.00 ]\xCD\xCD\xC4\xC4)",
      "AppendLine( )",
      "AppendLine( )",
      "AppendLine( Report For Date              - Sunday December 20, 2026)",
      "AppendLine( Total calls in today         - 11" + N(25, ' ') + ")",
      "AppendLine( Total calls out today        - 22" + N(25, ' ') + ")",
      "AppendLine( Total BBS calls today        - 33" + N(25, ' ') + ")",
      "AppendLine( Total files received today   - 44" + N(25, ' ') + ")",
      "AppendLine( Total files sent today       - 55" + N(25, ' ') + ")",
      "AppendLine( Total files requested        - 66" + N(25, ' ') + ")",
      "AppendLine( Total K-bytes received today - 0" + N(26, ' ') + "  )",
      "AppendLine( Total K-bytes sent today     - 2" + N(26, ' ') + " )",
  };
}

using ReportMessageTest = BbsFixture;

TEST_F(ReportMessageTest, InitialHeader) {
  const ReportHeader header = InitReportHeader();
  EXPECT_EQ(header.Area, "");
  EXPECT_EQ(header.Sender, "Brevlin");
  EXPECT_EQ(header.Recipient, "SYSOP");
  EXPECT_EQ(header.SubjectLine, "Today's Stats");
  EXPECT_EQ(header.Orig, core::FidoAddress{});
  EXPECT_EQ(header.Dest, core::FidoAddress{});
  EXPECT_FALSE(header.Private);
  EXPECT_FALSE(header.Echo);
}

TEST_F(ReportMessageTest, EachKindOfAreaGetsItsControlAndClosingLines) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    core::FidoAddress address;
    const char* orig;                  // its 4D text, in MSGID and the header
    std::vector<std::string> kludges;  // between MSGID and PID
    std::vector<std::string> closing;
    const char* echo;
    const char* dest;
  };
  const std::vector<std::string> plainClosing = {"AppendLine( )", "AppendLine( )",
                                                 "AppendLine(... Brevlin)",
                                                 "AppendLine(--- Via Brevlin v3.00)"};
  const std::vector<Case> cases = {
      {"local", 1, {1, 2, 3, 4}, "1:2/3.4", {}, plainClosing, "off", "0:0/0.0"},
      {"kind 0, as the converter writes it",
       0,
       {1, 2, 3, 0},
       "1:2/3.0",
       {},
       plainClosing,
       "off",
       "0:0/0.0"},
      {"netmail to a node",
       2,
       {1, 2, 3, 0},
       "1:2/3.0",
       {"AppendControlLine(\x01INTL 1:2/3 1:2/3)", "AppendControlLine(\001FLAGS DIR)"},
       plainClosing,
       "off",
       "1:2/3.0"},
      {"netmail to a point",
       2,
       {2, 280, 5, 4},
       "2:280/5.4",
       {"AppendControlLine(\x01INTL 2:280/5 2:280/5)", "AppendControlLine(\001FMPT 4)",
        "AppendControlLine(\x01TOPT 4)", "AppendControlLine(\001FLAGS DIR)"},
       plainClosing,
       "off",
       "2:280/5.4"},
      {"echomail from a node",
       3,
       {1, 2, 3, 0},
       "1:2/3.0",
       {},
       {"AppendLine( )", "AppendLine(\r\n)", "AppendLine(... Brevlin)",
        "AppendLine(--- Via Brevlin v3.00)", "AppendLine( * Origin: Ostrevel BBS (1:2/3))"},
       "on",
       "0:0/0.0"},
      {"echomail from a point",
       3,
       {1, 2, 3, 4},
       "1:2/3.4",
       {},
       {"AppendLine( )", "AppendLine(\r\n)", "AppendLine(... Brevlin)",
        "AppendLine(--- Via Brevlin v3.00)", "AppendLine( * Origin: Ostrevel BBS (1:2/3.4))"},
       "on",
       "0:0/0.0"},
  };
  for (const Case& c : cases) {
    const RunState state = StateFor(c.kind, c.address);
    ReportHeader header = InitReportHeader();
    AddressReport(header, state.Config);
    RecordingArea area;
    ComposeReport(area, header, state, "Sunday December 20, 2026");

    const std::string orig = c.orig;
    std::vector<std::string> expected = {"BeginNewMessage()",
                                         "AppendControlLine(\x01MSGID: " + orig + " 5d9570a3)"};
    expected.insert(expected.end(), c.kludges.begin(), c.kludges.end());
    expected.push_back("AppendControlLine(\x01PID: Brevlin 3.00)");
    for (const std::string& line : Body()) expected.push_back(line);
    expected.insert(expected.end(), c.closing.begin(), c.closing.end());
    for (const std::string& call :
         {std::string("PutFromName(Brevlin)"), std::string("PutToName(Sysop)"),
          std::string("PutSubject(Today's Stats)"), std::string("MarkPrivate(off)"),
          std::string("PutDateText(12-21-26)"), std::string("PutTimeText(14:05:06)"),
          std::string("MarkLocal(on)"), "MarkEcho(" + std::string(c.echo) + ")",
          "PutOrigAddr(" + orig + ")", "PutDestAddr(" + std::string(c.dest) + ")"}) {
      expected.push_back(call);
    }
    EXPECT_EQ(area.calls, expected) << c.name;
  }
}

TEST_F(ReportMessageTest, MsgIdSerialIsThePackedTimeInLowerCaseHex) {
  RecordingArea area;
  WriteMsgIdLine(area, {1, 2, 3, 0});
  platform::LocalDateTime later = TestDay();
  later.second = 6;  // the same two-second step gives the same serial
  clock_.SetNow(later);
  WriteMsgIdLine(area, {1, 2, 3, 0});
  EXPECT_EQ(area.calls,
            (std::vector<std::string>{"AppendControlLine(\x01MSGID: 1:2/3.0 5d9570a3)",
                                      "AppendControlLine(\x01MSGID: 1:2/3.0 5d9570a3)"}));
}

// Posting into an area that cannot be opened: the status names the store and
// the area, and nothing is written.
TEST_F(ReportMessageTest, AnAreaThatCannotBeOpenedIsNamedOnTheStatusLine) {
  struct Case {
    std::uint8_t format;
    std::string path;
    std::string usingText;  // empty: none shown
    std::string area;
    std::string advice = "";  // on stderr
  };
  const std::vector<Case> cases = {
      {1, "C:\\NO\\AREA", "Using A *.MSG Message Base ", "FC:\\NO\\AREA"},
      {2, "C:\\JAM\\PRIVATE", "Using A JAM Message Base     ", "JC:\\JAM\\PRIVATE"},
      {3, "C:\\SQ\\STATS", "Using A SQUISH Message Base", "SC:\\SQ\\STATS"},
      {0, "C:\\ANY", "", ""},
      {1, N(150, 'p'), "Using A *.MSG Message Base ", "F" + N(127, 'p')},  // cut to 128
      {2, "J:\\JAM\\PRIVATE", "Using A JAM Message Base     ", "JJ:\\JAM\\PRIVATE",
       "brevlin: drive J: is not mapped; set BREVLIN_DRIVE_J to the host directory of drive J:\n"},
  };
  for (const Case& c : cases) {
    RunState state = StateFor(1, {1, 2, 3, 0});
    state.Config.MsgFormat = MessageFormat{c.format};
    state.Config.MsgBasePath = c.path;
    StatusScreen plain(StatusScreen::Output::kPlainLines, true);
    ReportHeader header = InitReportHeader();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    PostDailyReport(header, state, "Sunday December 20, 2026", plain);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.advice) << c.area;
    const std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(header.Area, c.area);
    const std::string usingLine =
        c.usingText.empty() ? "" : core::TrimRightChar(c.usingText, ' ') + "\n";
    EXPECT_EQ(shown, usingLine + core::TrimRightChar("Unable to open " + c.area, ' ') + "\n")
        << c.area;
  }
  EXPECT_TRUE(std::filesystem::is_empty(tree_.Root()));
}

}  // namespace
}  // namespace stats
