/*
 * Feeds hand-written binkd log lines to the parser in memory and checks the day counters, the last
 * call each way and the sessions left open. Parse runs a BinkdLogParser over a list of lines,
 * oldest first, and then settles the year, which the lines' own stamps lack, from a file date the
 * test chooses; On picks one day out of the result. The last two tests leave Parse aside and look
 * at what Feed answers for a line and at how texts and counters are fitted to the task files.
 */
#include "stats/binkd_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stats {
namespace {

// The counters in their order: calls in and out, files received, sent and
// requested, bytes received and sent, failed connections.
BinkdCounts C(std::int64_t in, std::int64_t out, std::int64_t rcvd, std::int64_t sent,
              std::int64_t req, std::int64_t bytesIn, std::int64_t bytesOut, std::int64_t failed) {
  // Filled by position, so the parameters must keep the order of BinkdCounts' fields; two swapped
  // would still compile, as they share one type.
  return {in, out, rcvd, sent, req, bytesIn, bytesOut, failed};
}

// The parser writes into the state it is given, so the state alone is returned. ResolveYear has to
// follow the last line, because the year is reckoned back from there. With the default file date a
// line of 02 Jan lands on {2027, 1, 2}.
BinkdLogState Parse(const std::vector<std::string>& lines, CalendarDate mtime = {2027, 1, 2}) {
  BinkdLogState state;
  BinkdLogParser parser(state);
  for (const std::string& line : lines) parser.Feed(line);
  parser.ResolveYear(mtime);
  return state;
}

// A day that is not in the map gives zeros, so a case expecting zeros does not tell an absent day
// from an empty one.
BinkdCounts On(const BinkdLogState& state, CalendarDate day) {
  const auto found = state.days.find(day);
  return found == state.days.end() ? BinkdCounts{} : found->second;
}

// Two calls at once: an inbound session on PID 100 and an outbound one on
// 200, their lines interleaved as binkd writes them.
const std::vector<std::string> kInterleaved = {
    "+ 02 Jan 10:00:00 [100] incoming session with alpha.example [192.0.2.1]",
    "+ 02 Jan 10:00:00 [200] call to 2:5020/9@fidonet",
    "  02 Jan 10:00:00 [200] trying 127.0.0.1 [127.0.0.1]...",
    "- 02 Jan 10:00:01 [100] SYS Alpha BBS",
    "  02 Jan 10:00:01 [200] connected",
    "+ 02 Jan 10:00:01 [200] outgoing session with 127.0.0.1:24554",
    "- 02 Jan 10:00:01 [100] ZYZ Ann Alpha",
    "- 02 Jan 10:00:01 [200] SYS Beta Node",
    "- 02 Jan 10:00:01 [100] LOC Ostrevel",
    "- 02 Jan 10:00:01 [200] ZYZ Bob Beta",
    "+ 02 Jan 10:00:01 [100] addr: 2:5020/1@fidonet",
    "+ 02 Jan 10:00:01 [100] addr: 2:5020/1.1@fidonet",
    "+ 02 Jan 10:00:01 [200] addr: 2:5020/9@fidonet",
    "+ 02 Jan 10:00:02 [100] rcvd: 0000fff1.pkt (1500, 1500.00 CPS, 2:5020/1@fidonet)",
    "+ 02 Jan 10:00:02 [200] sent: /var/spool/binkd/out/00000009.out (3000, 3000.00 CPS, "
    "2:5020/9@fidonet)",
    "+ 02 Jan 10:00:02 [100] rcvd: FILES.REQ (20, 20.00 CPS, 2:5020/1@fidonet)",
    "+ 02 Jan 10:00:03 [100] sent: /srv/files/my file (v2).zip (2048, 2048.00 CPS, "
    "2:5020/1@fidonet)",
    "+ 02 Jan 10:00:03 [200] done (to 2:5020/9@fidonet, OK, S/R: 1/0 (3000/0 bytes))",
    "+ 02 Jan 10:00:04 [100] done (from 2:5020/1@fidonet, OK, S/R: 1/2 (2048/1520 bytes))",
};

// PID 100 receives 1500 + 20 = 1520 bytes: the request's bytes count, though it is no received
// file. Files sent add up over both calls, 3000 on PID 200 and 2048 on PID 100, to 5048. Of PID
// 100's two addr lines the first names the remote, and PID 200, with no LOC line, has an empty
// location.
TEST(BinkdLog, InterleavedSessionsAreToldApartByPid) {
  const BinkdLogState s = Parse(kInterleaved);
  const BinkdCounts day = On(s, {2027, 1, 2});
  EXPECT_EQ(day.callsIn, 1);
  EXPECT_EQ(day.callsOut, 1);
  EXPECT_EQ(day.filesReceived, 1);
  EXPECT_EQ(day.filesRequested, 1);  // the .REQ, whatever its case
  EXPECT_EQ(day.filesSent, 2);
  EXPECT_EQ(day.bytesReceived, 1520);
  EXPECT_EQ(day.bytesSent, 5048);
  ASSERT_TRUE(s.lastIn && s.lastOut);
  EXPECT_EQ(*s.lastIn, (BinkdRemote{"Alpha BBS", "Ann Alpha", "Ostrevel", "2:5020/1@fidonet"}));
  EXPECT_EQ(*s.lastOut, (BinkdRemote{"Beta Node", "Bob Beta", "", "2:5020/9@fidonet"}));
  EXPECT_TRUE(s.open.empty());
}

// Each case: the lines, then what the day's counters and the last calls
// come to.
struct SessionCase {
  const char* what;
  std::vector<std::string> lines;
  BinkdCounts day;
  std::optional<BinkdRemote> lastIn;
  std::optional<BinkdRemote> lastOut;
  // Sessions still in state.open after the last line. Only the killed session leaves one, so the
  // other cases keep the default.
  std::size_t stillOpen = 0;
};

// A call is counted at its session line, not at "call to" or "done": PID 8 has two "call to" lines
// and no call, PID 6 a call and no done, PID 9 a done and no call. The remote's texts belong to
// the session, so when PID 7 starts again "Old One" is dropped and the last call has only its
// address. PID 13 starts before 14 but ends after it, which makes 13 the last call.
TEST(BinkdLog, SessionsThatFailOrNeverEnd) {
  const std::vector<SessionCase> cases = {
      {"a failed session is a call, but not the last call",
       {"+ 02 Jan 09:00:00 [5] incoming session with x [192.0.2.7]",
        "- 02 Jan 09:00:00 [5] SYS Intruder", "! 02 Jan 09:00:01 [5] Bad password",
        "+ 02 Jan 09:00:01 [5] done (from 2:5020/7@fidonet, failed, S/R: 0/0 (0/0 bytes))"},
       C(1, 0, 0, 0, 0, 0, 0, 0),
       std::nullopt,
       std::nullopt},
      {"a killed session (no done) counts its call and its whole files",
       {"+ 02 Jan 09:00:00 [6] call to 2:5020/9@fidonet",
        "+ 02 Jan 09:00:01 [6] outgoing session with 127.0.0.1:24554",
        "+ 02 Jan 09:00:02 [6] sent: /o/a.pkt (100, 100.00 CPS, 2:5020/9@fidonet)"},
       C(0, 1, 0, 1, 0, 0, 100, 0),
       std::nullopt,
       std::nullopt,
       1},
      {"a new start on a PID ends the session it had",
       {"+ 02 Jan 09:00:00 [7] incoming session with a [192.0.2.1]",
        "- 02 Jan 09:00:00 [7] SYS Old One",
        "+ 02 Jan 11:00:00 [7] incoming session with b [192.0.2.2]",
        "+ 02 Jan 11:00:00 [7] addr: 1:2/3@fidonet",
        "+ 02 Jan 11:00:01 [7] done (from 1:2/3@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
       C(2, 0, 0, 0, 0, 0, 0, 0),
       BinkdRemote{"", "", "", "1:2/3@fidonet"},
       std::nullopt},
      {"a connection that failed is no call and ends its call to",
       {"+ 02 Jan 09:00:00 [8] call to 2:5020/9@fidonet",
        "! 02 Jan 09:00:00 [8] unable to connect: {111} Connection refused",
        "? 02 Jan 09:00:00 [8] connection to 2:5020/9@fidonet failed",
        "+ 02 Jan 09:01:00 [8] call to 2:5020/9@fidonet",
        "? 02 Jan 09:01:00 [8] connection to 2:5020/9@fidonet failed: Connection refused"},
       C(0, 0, 0, 0, 0, 0, 0, 2),
       std::nullopt,
       std::nullopt},
      {"a done whose start was never read still gives the last call",
       {"+ 02 Jan 09:00:00 [9] done (to 2:5020/9@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
       C(0, 0, 0, 0, 0, 0, 0, 0),
       std::nullopt,
       BinkdRemote{"", "", "", "2:5020/9@fidonet"}},
      {"at loglevel 5 the remote's lines come twice: the first counts",
       {"+ 02 Jan 09:00:00 [10] incoming session with a [192.0.2.1]",
        "  02 Jan 09:00:00 [10] rcvd msg NUL SYS As binkd got it",
        "  02 Jan 09:00:00 [10] rcvd msg ADR  1:1/9@fidonet", "- 02 Jan 09:00:00 [10] SYS First",
        "- 02 Jan 09:00:00 [10] SYS First again", "- 02 Jan 09:00:00 [10] ZYZ Zed",
        "- 02 Jan 09:00:00 [10] ZYZ Zed again", "+ 02 Jan 09:00:00 [10] addr: 1:1/1@fidonet",
        "+ 02 Jan 09:00:00 [10] addr: 1:1/1@fidonet",
        "+ 02 Jan 09:00:01 [10] done (from 1:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
       C(1, 0, 0, 0, 0, 0, 0, 0),
       BinkdRemote{"First", "Zed", "", "1:1/1@fidonet"},
       std::nullopt},
      {"the remote's bytes are kept as they are (CP437 and UTF-8)",
       {"+ 02 Jan 09:00:00 [11] incoming session with a [192.0.2.1]",
        "- 02 Jan 09:00:00 [11] SYS Caf\x82 \xB3 \xDB", "- 02 Jan 09:00:00 [11] ZYZ J\xC3\xBCrgen",
        "+ 02 Jan 09:00:01 [11] done (from 1:1/2@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
       C(1, 0, 0, 0, 0, 0, 0, 0),
       BinkdRemote{"Caf\x82 \xB3 \xDB", "J\xC3\xBCrgen", "", "1:1/2@fidonet"},
       std::nullopt},
      {"lines that are not binkd's, or cut short, are passed over",
       {"", "garbage", "+ 02 Jan 09:00:00 [12]", "+ 02 Foo 09:00:00 [12] incoming session with a",
        "+ 02 Jan 09:00:00 [x] incoming session with a",
        "+ 02 Jan 09:00:00 [12] rcvd: broken line without figures",
        "+ 02 Jan 09:00:00 [12] sent: a.pkt (n/a, 1 CPS, 1:1/1)"},
       C(0, 0, 0, 0, 0, 0, 0, 0),
       std::nullopt,
       std::nullopt},
      {"the last call of a direction is the last done OK",
       {"+ 02 Jan 09:00:00 [13] incoming session with a [192.0.2.1]",
        "+ 02 Jan 09:00:00 [14] incoming session with b [192.0.2.2]",
        "- 02 Jan 09:00:00 [13] SYS A", "- 02 Jan 09:00:00 [14] SYS B",
        "+ 02 Jan 09:00:01 [14] done (from 1:1/14@fidonet, OK, S/R: 0/0 (0/0 bytes))",
        "+ 02 Jan 09:00:02 [13] done (from 1:1/13@fidonet, OK, S/R: 0/0 (0/0 bytes))"},
       C(2, 0, 0, 0, 0, 0, 0, 0),
       BinkdRemote{"A", "", "", "1:1/13@fidonet"},
       std::nullopt},
  };
  for (const SessionCase& c : cases) {
    const BinkdLogState s = Parse(c.lines);
    EXPECT_EQ(On(s, {2027, 1, 2}), c.day) << c.what;
    EXPECT_EQ(s.lastIn, c.lastIn) << c.what;
    EXPECT_EQ(s.lastOut, c.lastOut) << c.what;
    EXPECT_EQ(s.open.size(), c.stillOpen) << c.what;
  }
}

// Two limits: a size has at most fifteen digits, and a day's bytes stop at 10^17. The received
// files count although no session was begun on PID 1.
TEST(BinkdLog, SizesAndTotalsStayWithinWhatTheStateFileHolds) {
  std::vector<std::string> lines = {
      // Sixteen digits are no size of binkd's: the line is passed over.
      "+ 02 Jan 09:00:00 [1] sent: a.zip (1234567890123456, 1.00 CPS, 1:1/1)"};
  // A hundred of these come to 99,999,999,999,999,900 bytes, just under the limit, and the 101st
  // passes it. The last twenty show that the total then stays put while the files are still
  // counted.
  for (int i = 0; i < 120; ++i) {
    lines.push_back("+ 02 Jan 09:00:00 [1] rcvd: b.zip (999999999999999, 1.00 CPS, 1:1/1)");
  }
  const BinkdCounts day = On(Parse(lines), {2027, 1, 2});
  EXPECT_EQ(day.filesSent, 0);
  EXPECT_EQ(day.filesReceived, 120);
  EXPECT_EQ(day.bytesReceived, 100'000'000'000'000'000);
}

// One session across midnight: the call and the first 10 bytes belong to 1 January, the other 30
// bytes to 2 January, which gets no call though the session ends there. The totals in the done
// line are not added on top.
TEST(BinkdLog, FilesCountOnTheirOwnDayAndCallsOnTheDayTheyStarted) {
  const BinkdLogState s = Parse({
      "+ 01 Jan 23:59:58 [20] incoming session with a [192.0.2.1]",
      "+ 01 Jan 23:59:59 [20] rcvd: a.pkt (10, 10.00 CPS, 1:1/1@fidonet)",
      "+ 02 Jan 00:00:01 [20] rcvd: b.pkt (30, 30.00 CPS, 1:1/1@fidonet)",
      "+ 02 Jan 00:00:02 [20] done (from 1:1/1@fidonet, OK, S/R: 0/2 (0/40 bytes))",
  });
  EXPECT_EQ(On(s, {2027, 1, 1}), (C(1, 0, 1, 0, 0, 10, 0, 0)));
  EXPECT_EQ(On(s, {2027, 1, 2}), (C(0, 0, 1, 0, 0, 30, 0, 0)));
}

// The last line gets the latest year that does not put it after the file's date, and going back
// from January to December takes one year off. With a file date of 5 March 2027, 1 January is in
// 2027 and both December lines are in 2026.
TEST(BinkdLog, TheYearComesFromTheFileTimeWalkingBack) {
  const std::vector<std::string> lines = {
      "+ 30 Dec 12:00:00 [1] incoming session with a [192.0.2.1]",
      "+ 31 Dec 12:00:00 [1] incoming session with a [192.0.2.1]",
      "+ 01 Jan 12:00:00 [1] incoming session with a [192.0.2.1]",
  };
  struct YearCase {
    CalendarDate mtime;
    // The year expected for the 1 January line; the December lines belong to the year before.
    int yearOfLast;
  };
  // The file was last written on the day of its last line, or later.
  for (const YearCase& c :
       {YearCase{{2027, 1, 1}, 2027}, YearCase{{2027, 3, 5}, 2027}, YearCase{{2031, 1, 1}, 2031}}) {
    const BinkdLogState s = Parse(lines, c.mtime);
    EXPECT_EQ(On(s, {c.yearOfLast, 1, 1}).callsIn, 1) << c.mtime.year;
    EXPECT_EQ(On(s, {c.yearOfLast - 1, 12, 31}).callsIn, 1) << c.mtime.year;
    EXPECT_EQ(On(s, {c.yearOfLast - 1, 12, 30}).callsIn, 1) << c.mtime.year;
    // The state's year is that of the newest line, not of the oldest.
    EXPECT_EQ(s.year, c.yearOfLast);
    EXPECT_TRUE(s.yearKnown);
  }
  // A log that ends in December, written to in January: last year's.
  const BinkdLogState dec = Parse({lines[0]}, {2027, 1, 3});
  // 30 December 2027 would lie after the file's date of 3 January 2027, so the line is from 2026.
  EXPECT_EQ(On(dec, {2026, 12, 30}).callsIn, 1);
  // A month a clock set back (Mar 1 to Feb 28) is no new year; a long gap
  // with nothing logged from November to February is.
  const BinkdLogState back = Parse({"+ 01 Mar 00:00:00 [1] incoming session with a [192.0.2.1]",
                                    "+ 28 Feb 23:59:00 [1] incoming session with b [192.0.2.1]",
                                    "+ 10 Nov 00:00:00 [1] incoming session with c [192.0.2.1]",
                                    "+ 03 Feb 00:00:00 [1] incoming session with d [192.0.2.1]"},
                                   {2028, 2, 3});
  // Going back from 3 February 2028, the step to 10 November crosses a new year and gives 2027.
  // The steps to 28 February and then to 1 March take no further year off.
  EXPECT_EQ(On(back, {2027, 3, 1}).callsIn, 1);
  EXPECT_EQ(On(back, {2027, 2, 28}).callsIn, 1);
  EXPECT_EQ(On(back, {2027, 11, 10}).callsIn, 1);
  EXPECT_EQ(On(back, {2028, 2, 3}).callsIn, 1);
}

// A TIME line carries a full date. Where its day and month match its own log line, its year is
// used instead of the file's: 31 December 2026 puts the following 1 January in 2027, where the
// file's date would have given 2030.
TEST(BinkdLog, ARemotesTimeLineGivesTheYearWhenItAgreesOnTheDay) {
  const std::vector<std::string> lines = {
      "+ 31 Dec 23:00:00 [1] incoming session with a [192.0.2.1]",
      "- 31 Dec 23:00:00 [1] TIME Thu, 31 Dec 2026 23:00:00 +0000",
      "+ 01 Jan 01:00:00 [2] incoming session with b [192.0.2.1]",
  };
  // The file's time is of no use (copied in 2030): the TIME line wins.
  const BinkdLogState s = Parse(lines, {2030, 6, 1});
  EXPECT_EQ(On(s, {2026, 12, 31}).callsIn, 1);
  EXPECT_EQ(On(s, {2027, 1, 1}).callsIn, 1);
  EXPECT_EQ(s.year, 2027);
  // A remote whose clock is on another day tells nothing.
  const BinkdLogState wrong = Parse({"+ 31 Dec 23:00:00 [1] incoming session with a [192.0.2.1]",
                                     "- 31 Dec 23:00:00 [1] TIME Mon, 05 Jul 1999 10:00:00 +0000"},
                                    {2027, 1, 1});
  // 5 July does not match 31 December, so 1999 is ignored and the file's date gives 2026.
  EXPECT_EQ(On(wrong, {2026, 12, 31}).callsIn, 1);
  // A day of one digit, as binkd pads it.
  const BinkdLogState padded = Parse({"+ 01 Jan 00:10:00 [1] incoming session with a [192.0.2.1]",
                                      "- 01 Jan 00:10:00 [1] TIME Fri,  1 Jan 2027 00:10:00 +0000"},
                                     {2031, 5, 5});
  // The two blanks before the 1 do not spoil the match; the file's date alone would have given
  // 2031.
  EXPECT_EQ(On(padded, {2027, 1, 1}).callsIn, 1);
}

// A time without a date is the console form, whatever text follows. A dated line is kUsed when the
// parser acts on it and kDated when it has nothing to take from it, like "connected". A trailing
// carriage return does no harm.
TEST(BinkdLog, TheConsoleFormIsToldApart) {
  BinkdLogState state;
  BinkdLogParser parser(state);
  EXPECT_EQ(parser.Feed("+ 14:00 [123] call to 2:5020/9@fidonet"), BinkdLine::kConsoleForm);
  EXPECT_EQ(parser.Feed("  14:00 [123] connected"), BinkdLine::kConsoleForm);
  EXPECT_EQ(parser.Feed("+ 02 Jan 14:00:00 [123] call to 2:5020/9@fidonet\r"), BinkdLine::kUsed);
  EXPECT_EQ(parser.Feed("  02 Jan 14:00:00 [123] connected"), BinkdLine::kDated);
  EXPECT_EQ(parser.Feed("binkd started"), BinkdLine::kOther);
}

TEST(BinkdLog, TextsAndCountersAsTheTaskFilesHoldThem) {
  std::string name, system;
  // The fields are system, sysop, location and address. The address stands in for a missing sysop,
  // a location without a system gets no comma, and the results are cut to 30 and 52 characters.
  PutLastCallTexts({"Alpha BBS", "Ann Alpha", "Ostrevel", "1:2/3"}, name, system);
  EXPECT_EQ(name, "Ann Alpha");
  EXPECT_EQ(system, "Alpha BBS, Ostrevel");
  PutLastCallTexts({std::string(60, 's'), "", "", "1:2/3@fidonet"}, name, system);
  EXPECT_EQ(name, "1:2/3@fidonet");
  EXPECT_EQ(system, std::string(52, 's'));
  PutLastCallTexts({"", std::string(40, 'z'), "Loc", ""}, name, system);
  EXPECT_EQ(name, std::string(30, 'z'));
  EXPECT_EQ(system, "Loc");

  // Calls wrap at 16 bits, 65537 - 65536 = 1, while bytes stop at 2147483647, the largest signed
  // 32-bit value. The third field, BBS calls, is 0 for a binkd node, and the nine failed
  // connections are left out.
  const DayStats day = ToDayStats(C(65537, 2, 3, 4, 5, 5'000'000'000, 2047, 9));
  EXPECT_EQ(day, (DayStats{1, 2, 0, 3, 4, 5, 2147483647, 2047}));
}

}  // namespace
}  // namespace stats
