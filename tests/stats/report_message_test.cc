/*
 * Tests how the daily statistics report is addressed, composed and posted, down to the exact order
 * of calls on the message area. The composing tests build a RunState, take a fresh header from
 * InitReportHeader, let AddressReport fill it from the configuration, and hand both to
 * ComposeReport. A RecordingArea stands where a message base would be and keeps each call as text,
 * which is compared with the expected list. The last test goes through PostDailyReport instead,
 * with areas that cannot be opened, and checks the outcome, the console text and the untouched
 * directory tree.
 */
#include "stats/report_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "core/text.h"
#include "platform/text_screen.h"
#include "recording_area.h"

namespace stats {
namespace {

// The count must not be negative: the cast to size_t would turn -1 into an enormous length.
std::string N(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// Gives every counter of the previous day its own value, so two report lines that swapped their
// counters would fail against Body(). Today gets nines for the same reason: a report that read the
// wrong day would show them.
RunState StateFor(std::uint8_t kind, core::FidoAddress address) {
  RunState state;
  state.Config = GeneratorDefaults();
  state.Config.MsgBaseKind = MessageBaseKind{kind};
  state.Config.Address = address;
  DayStats& day = state.DailyTotals.PreviousDay;
  // The last two are bytes, reported as whole K rounded down: 1023 / 1024 gives 0 and 2048 / 1024
  // gives 2. Rounding to the nearest K would show 1 for the first.
  day = DayStats{11, 22, 33, 44, 55, 66, 1023, 2048};
  state.DailyTotals.Today = DayStats{9, 9, 9, 9, 9, 9, 9999, 9999};  // not reported
  return state;
}

// Matches the counters set in StateFor; change the two together. The trailing blanks are part of
// the comparison: a two-digit counter is followed by 25, while the K-byte lines carry 28 after the
// 0 and 27 after the 2.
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
  // Both addresses stay zero until AddressReport has seen the configuration.
  EXPECT_EQ(header.Orig, core::FidoAddress{});
  EXPECT_EQ(header.Dest, core::FidoAddress{});
  EXPECT_FALSE(header.Private);
  EXPECT_FALSE(header.Echo);
}

// Compares the complete call list, so order counts as much as content: MSGID, the kludges of the
// kind, PID, the body, the closing lines, and only then the header fields. Netmail is addressed to
// the configured address itself; the other kinds leave the destination zero.
TEST_F(ReportMessageTest, EachKindOfAreaGetsItsControlAndClosingLines) {
  struct Case {
    const char* name;
    // The configuration's numbering, which is not the store's: 0 and 1 reach PutMailKind as 0,
    // netmail is 2 in both, and echomail is 3 here but 1 there.
    std::uint8_t kind;
    core::FidoAddress address;
    const char* orig;                  // its 4D text, in MSGID and the header
    std::vector<std::string> kludges;  // between MSGID and PID
    std::vector<std::string> closing;
    const char* echo;
    const char* dest;
    const char* mailKind;  // as the store is told it, last
  };
  const std::vector<std::string> plainClosing = {"AppendLine( )", "AppendLine( )",
                                                 "AppendLine(... Brevlin)",
                                                 "AppendLine(--- Via Brevlin v3.00)"};
  // Control bytes before F or C are written \001, not \x01: a hex escape takes in every hex digit
  // that follows, so \x01F would become the single byte 0x1F. The FMPT and TOPT lines appear only
  // for a point other than 0, and the origin line likewise drops a point of 0, giving 1:2/3 rather
  // than 1:2/3.0.
  const std::vector<Case> cases = {
      {"local", 1, {1, 2, 3, 4}, "1:2/3.4", {}, plainClosing, "off", "0:0/0.0", "0"},
      {"kind 0, as the converter writes it",
       0,
       {1, 2, 3, 0},
       "1:2/3.0",
       {},
       plainClosing,
       "off",
       "0:0/0.0",
       "0"},
      {"netmail to a node",
       2,
       {1, 2, 3, 0},
       "1:2/3.0",
       {"AppendControlLine(\x01INTL 1:2/3 1:2/3)", "AppendControlLine(\001FLAGS DIR)"},
       plainClosing,
       "off",
       "1:2/3.0",
       "2"},
      {"netmail to a point",
       2,
       {2, 280, 5, 4},
       "2:280/5.4",
       {"AppendControlLine(\x01INTL 2:280/5 2:280/5)", "AppendControlLine(\001FMPT 4)",
        "AppendControlLine(\x01TOPT 4)", "AppendControlLine(\001FLAGS DIR)"},
       plainClosing,
       "off",
       "2:280/5.4",
       "2"},
      {"echomail from a node",
       3,
       {1, 2, 3, 0},
       "1:2/3.0",
       {},
       {"AppendLine( )", "AppendLine(\r\n)", "AppendLine(... Brevlin)",
        "AppendLine(--- Via Brevlin v3.00)", "AppendLine( * Origin: Ostrevel BBS (1:2/3))"},
       "on",
       "0:0/0.0",
       "1"},
      {"echomail from a point",
       3,
       {1, 2, 3, 4},
       "1:2/3.4",
       {},
       {"AppendLine( )", "AppendLine(\r\n)", "AppendLine(... Brevlin)",
        "AppendLine(--- Via Brevlin v3.00)", "AppendLine( * Origin: Ostrevel BBS (1:2/3.4))"},
       "on",
       "0:0/0.0",
       "1"},
  };
  for (const Case& c : cases) {
    const RunState state = StateFor(c.kind, c.address);
    ReportHeader header = InitReportHeader();
    AddressReport(header, state.Config);
    // Set by hand before composing, so the MSGID line has a known ending: the serial in lowercase
    // hex.
    header.MsgIdSerial = 0x5d9570a3;
    RecordingArea area;
    // The date passed in is the day reported on. The message's own stamp, 12-21-26 below, is the
    // day after it.
    ComposeReport(area, header, state, "Sunday December 20, 2026");

    const std::string orig = c.orig;
    std::vector<std::string> expected = {"BeginNewMessage()",
                                         "AppendControlLine(\x01MSGID: " + orig + " 5d9570a3)"};
    expected.insert(expected.end(), c.kludges.begin(), c.kludges.end());
    expected.push_back("AppendControlLine(\x01PID: Brevlin 3.00)");
    for (const std::string& line : Body()) expected.push_back(line);
    expected.insert(expected.end(), c.closing.begin(), c.closing.end());
    // The std::string wrappers give the braced list one element type; mixed with plain literals it
    // would not compile.
    for (const std::string& call :
         {std::string("PutFromName(Brevlin)"), std::string("PutToName(Sysop)"),
          std::string("PutSubject(Today's Stats)"), std::string("MarkPrivate(off)"),
          std::string("PutDateText(12-21-26)"), std::string("PutTimeText(14:05:06)"),
          std::string("MarkLocal(on)"), "MarkEcho(" + std::string(c.echo) + ")",
          "PutOrigAddr(" + orig + ")", "PutDestAddr(" + std::string(c.dest) + ")",
          "PutMailKind(" + std::string(c.mailKind) + ")"}) {
      expected.push_back(call);
    }
    EXPECT_EQ(area.calls, expected) << c.name;
  }
}

// The calls of a report that name the recipient, the privacy and the origin.
std::vector<std::string> AddresseeCalls(const RecordingArea& area) {
  std::vector<std::string> picked;
  for (const std::string& call : area.calls) {
    // "Origin" is searched for anywhere because the recorded call starts with "AppendLine( * ". It
    // does not catch PutOrigAddr. The picked calls keep their order, so the origin line comes
    // before the two header calls.
    if (call.starts_with("PutToName") || call.starts_with("MarkPrivate") ||
        call.find("Origin") != std::string::npos) {
      picked.push_back(call);
    }
  }
  return picked;
}

// Codes such as %141% are dropped from both names, and blanks at the end of the recipient go too.
// If nothing is left, the report goes to Sysop: "%141%" becomes empty and counts as nobody
// configured.
TEST_F(ReportMessageTest, TheConfiguredAddresseeAndPrivacyAndNamesWithoutColourCodes) {
  struct Case {
    std::string msgTo;
    std::uint8_t msgPrivate;
    std::string bbsName;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"Sysop",
       0,
       "Ostrevel BBS",
       {"AppendLine( * Origin: Ostrevel BBS (1:2/3))", "PutToName(Sysop)", "MarkPrivate(off)"}},
      {"",
       0,
       "Ostrevel BBS",  // nobody configured: the sysop
       {"AppendLine( * Origin: Ostrevel BBS (1:2/3))", "PutToName(Sysop)", "MarkPrivate(off)"}},
      {"Ann McDonald",
       1,
       "Ostrevel BBS",  // as typed, not in proper case
       {"AppendLine( * Origin: Ostrevel BBS (1:2/3))", "PutToName(Ann McDonald)",
        "MarkPrivate(on)"}},
      {"%141%Ann%070%",
       2,
       "%141%Test BBS%070%",  // only 1 is private
       {"AppendLine( * Origin: Test BBS (1:2/3))", "PutToName(Ann)", "MarkPrivate(off)"}},
      {"Al" + std::string(33, ' '),
       0,
       "Ostrevel BBS",  // the blanks of a cleared field are not the name's
       {"AppendLine( * Origin: Ostrevel BBS (1:2/3))", "PutToName(Al)", "MarkPrivate(off)"}},
      {"   ",
       0,
       "Ostrevel BBS",  // only blanks: nobody, so the sysop
       {"AppendLine( * Origin: Ostrevel BBS (1:2/3))", "PutToName(Sysop)", "MarkPrivate(off)"}},
      {"%141%",
       0,
       "100% Test",  // nothing but a code: the sysop; a lone % is text
       {"AppendLine( * Origin: 100% Test (1:2/3))", "PutToName(Sysop)", "MarkPrivate(off)"}},
  };
  for (const Case& c : cases) {
    // Echomail, because only that kind carries the origin line in which the BBS name shows.
    RunState state = StateFor(3, {1, 2, 3, 0});
    state.Config.MsgTo = c.msgTo;
    state.Config.MsgPrivate = c.msgPrivate;
    state.Config.BbsName = c.bbsName;
    ReportHeader header = InitReportHeader();
    AddressReport(header, state.Config);
    RecordingArea area;
    ComposeReport(area, header, state, "Sunday December 20, 2026");
    EXPECT_EQ(AddresseeCalls(area), c.calls) << c.msgTo;
  }
}

// Off by default (the report as the DOS program made it); each switch adds
// its line after PID, with the other control lines.
TEST_F(ReportMessageTest, TzutcAndChrsLinesOnlyWhenAskedFor) {
  struct Case {
    bool tzutc, chrs;
    // Minutes from UTC, printed as hours and minutes with a sign only when negative: 345 is 5 * 60
    // + 45, so 0545, and -570 is 9 hours 30 minutes behind, so -0930.
    std::int16_t offset;
    std::vector<std::string> lines;
  };
  const std::string pid = "AppendControlLine(\x01PID: Brevlin 3.00)";
  const std::vector<Case> cases = {
      {false, false, -300, {pid}},
      {true, false, -300, {pid, "AppendControlLine(\x01TZUTC: -0500)"}},
      {true, false, 60, {pid, "AppendControlLine(\x01TZUTC: 0100)"}},
      {true, false, 0, {pid, "AppendControlLine(\x01TZUTC: 0000)"}},
      {true, false, 345, {pid, "AppendControlLine(\x01TZUTC: 0545)"}},
      {true, false, -570, {pid, "AppendControlLine(\x01TZUTC: -0930)"}},
      {false, true, 0, {pid, "AppendControlLine(\001CHRS: CP437 2)"}},
      {true,
       true,
       -240,
       {pid, "AppendControlLine(\x01TZUTC: -0400)", "AppendControlLine(\001CHRS: CP437 2)"}},
  };
  for (const Case& c : cases) {
    platform::LocalDateTime now = TestDay();
    now.utcOffsetMinutes = c.offset;
    // The offset reaches the report through the clock, so it has to be set before ComposeReport
    // runs.
    clock_.SetNow(now);
    RunState state = StateFor(1, {1, 2, 3, 0});
    state.Options.tzutc = c.tzutc;
    state.Options.chrs = c.chrs;
    ReportHeader header = InitReportHeader();
    AddressReport(header, state.Config);
    RecordingArea area;
    ComposeReport(area, header, state, "Sunday December 20, 2026");
    const auto pidAt = std::find(area.calls.begin(), area.calls.end(), pid);
    // Must stop the test here: the iterator arithmetic below is undefined if PID was not found.
    ASSERT_NE(pidAt, area.calls.end());
    const std::vector<std::string> fromPid(pidAt, pidAt + static_cast<long>(c.lines.size()));
    EXPECT_EQ(fromPid, c.lines) << c.offset;
    // The call right after the expected lines must already be body text. This is what proves that
    // a switch left off adds no line.
    EXPECT_TRUE((pidAt + static_cast<long>(c.lines.size()))->starts_with("AppendLine("))
        << c.offset;
  }
}

// Posting into an area that cannot be opened: the status names the store and
// the area, and nothing is written.
TEST_F(ReportMessageTest, AnAreaThatCannotBeOpenedIsNamedOnTheStatusLine) {
  struct Case {
    std::uint8_t format;
    std::string path;
    std::string usingText;  // empty: none shown
    // The area's id: a letter for the format (F, J or S) followed by the path. The whole id is
    // held to 128 characters, so a path of 150 keeps 127, the length the refusal below reports.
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
    const ReportOutcome outcome = PostDailyReport(header, state, "Sunday December 20, 2026", plain,
                                                  [](const std::string&) {});
    // Compared for every case, so only the unmapped drive may print advice; the others must leave
    // stderr empty.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.advice) << c.area;
    EXPECT_FALSE(outcome.posted);
    if (c.format == 0) {
      EXPECT_EQ(outcome.reason,
                "BREVLIN.CFG chooses no message base. Run brevset to choose the message base.");
    } else if (c.path.size() > 110) {
      // Longer than the store takes: refused before the store would cut it.
      EXPECT_EQ(outcome.reason, c.area +
                                    ": the path is 127 characters long, and the store takes at "
                                    "most 110; correct the message base path in brevset");
    } else {
      // The store's error word, whatever its meaning.
      EXPECT_TRUE(outcome.reason.starts_with(c.area + ": error ")) << outcome.reason;
      // Only the two ends of the reason are checked, since the error number and its wording in
      // between are left open.
      EXPECT_TRUE(outcome.reason.ends_with(") opening the area; the next run tries again"))
          << outcome.reason;
    }
    const std::string shown = ::testing::internal::GetCapturedStdout();
    // The header keeps the id even though the area did not open; with no format chosen it is
    // empty.
    EXPECT_EQ(header.Area, c.area);
    const std::string usingLine =
        c.usingText.empty() ? "" : core::TrimRightChar(c.usingText, ' ') + "\n";
    // Trailing blanks are trimmed from plain output, so the empty id of format 0 leaves just
    // "Unable to open".
    EXPECT_EQ(shown, usingLine + core::TrimRightChar("Unable to open " + c.area, ' ') + "\n")
        << c.area;
  }
  // Checked once after all cases: a failed opening must not create files or directories.
  EXPECT_TRUE(std::filesystem::is_empty(tree_.Root()));
}

}  // namespace
}  // namespace stats
