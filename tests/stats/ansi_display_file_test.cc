/*
 * Tests of the ANSI text that shows the last calls and the day's counters. AnsiDisplayText() is
 * checked in two ways: byte for byte against lines that ExpectedLines() builds around the changing
 * texts in Values, and by writing the result through AnsiConsole to a TextScreen and reading the
 * cells back. The first notices a change in the escape sequences even if the picture stays the
 * same; the second shows that frames, shadows and numbers land in the right cells.
 */
#include "stats/ansi_display_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ansi_console.h"
#include "platform/text_screen.h"

namespace stats {
namespace {

std::string N(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// kSeparator below is built from E while the globals are initialised, in order of definition, so E
// must stay above it.
const std::string E = "\x1b";

struct Values {
  // The 93 counts escape bytes too: 23 for the separator and 70 for name, system and padding. Only
  // 73 columns show, since 20 of the separator's bytes are invisible.
  std::string lastIn, lastOut;  // 93 bytes each
  // The BBS counter is one shorter because the line after it opens with a space once the cursor is
  // restored; 27 + 1 fills the same 28 columns.
  std::string callsIn, callsOut, bbsCalls, filesReceived, filesSent, filesRequested, kbReceived,
      kbSent;  // 28 characters, 27 for bbsCalls
};

// The 26 lines of the file, from the line table, each without its CR LF.
std::vector<std::string> ExpectedLines(const Values& v) {
  const std::string C4 = "\xC4", DF = "\xDF";
  // Most lines end by saving the cursor (ESC[s) and the next starts by restoring it (ESC[u), so
  // the CR LF between them does not shift the drawing. Where no save is made, the next line starts
  // with an absolute position such as ESC[7;1H. A run of frame characters may be split over two
  // lines: 55 + 20 and two corners make the 77 columns of the top row. Gaps are skipped, not
  // written: ESC[42C goes from column 35, just after the colon, to the border in column 77.
  return {
      E + "[?7h" + E + "[40m" + E + "[2J" + E + "[0;34m" + "\xDA" + N(55, '\xC4') + E + "[s",
      E + "[u" + N(20, '\xC4') + "\xBF" + E + "[2;1H" + "\xB3" + " " + E +
          "[1;36mThe last call received was from" + E + "[0;36m" + E + "[s",
      E + "[u:" + E + "[42C" + E + "[34m" + "\xB3" + E + "[1;30m" + "\xDB" + E + "[3;1H" + E +
          "[0;34m" + "\xB3" + " " + E + "[1;37m" + v.lastIn + " " + E + "[s",
      E + "[u" + E + "[0;34m" + "\xB3" + E + "[1;30m" + "\xDB" + E + "[4;1H" + E + "[0;34m" +
          "\xC0" + N(39, '\xC4') + E + "[s",
      E + "[u" + N(36, '\xC4') + "\xD9" + E + "[1;30m" + "\xDB" + E + "[5;1H " + N(22, '\xDF') + E +
          "[s",
      E + "[u" + N(55, '\xDF') + E + "[6;1H" + E + "[0;34m" + "\xDA" + N(5, '\xC4') + E + "[s",
      E + "[u" + N(70, '\xC4') + "\xBF",
      E + "[7;1H" + "\xB3" + " " + E + "[1;36mThe last call made was to" + E + "[0;36m:" + E +
          "[48C" + E + "[34m" + "\xB3" + E + "[1;30m" + "\xDB" + E + "[8;1H" + E + "[s",
      E + "[u" + E + "[0;34m" + "\xB3" + " " + E + "[1;37m" + v.lastOut + " " + E + "[s",
      E + "[u" + E + "[0;34m" + "\xB3" + E + "[1;30m" + "\xDB" + E + "[9;1H" + E + "[0;34m" +
          "\xC0" + N(44, '\xC4') + E + "[s",
      E + "[u" + N(31, '\xC4') + "\xD9" + E + "[1;30m" + "\xDB" + E + "[10;1H " + N(26, '\xDF') +
          E + "[s",
      E + "[u" + N(51, '\xDF') + E + "[11;1H" + E + "[0;34m" + "\xDA" + N(8, '\xC4') + E + "[s",
      E + "[u" + N(67, '\xC4') + "\xBF",
      E + "[12;1H" + "\xB3" + E + "[24C" + E + "[1;36mTotal calls in today " + E + "[30m- " + E +
          "[37m" + v.callsIn + E + "[0;34m" + "\xB3" + E + "[1;30m" + "\xDB",
      E + "[13;1H" + E + "[0;34m" + "\xB3" + E + "[23C" + E + "[1;36mTotal calls out today " + E +
          "[30m- " + E + "[37m" + v.callsOut + E + "[0;34m" + "\xB3" + E + "[s",
      E + "[u" + E + "[1;30m" + "\xDB" + E + "[14;1H" + E + "[0;34m" + "\xB3" + E + "[23C" + E +
          "[1;36mTotal BBS calls today " + E + "[30m- " + E + "[37m" + v.bbsCalls + E + "[s",
      E + "[u " + E + "[0;34m" + "\xB3" + E + "[1;30m" + "\xDB" + E + "[15;1H" + E + "[0;34m" +
          "\xB3" + E + "[18C" + E + "[1;36mTotal files received today" + E + "[s",
      E + "[u " + E + "[30m- " + E + "[37m" + v.filesReceived + E + "[0;34m" + "\xB3" + E +
          "[1;30m" + "\xDB" + E + "[16;1H" + E + "[0;34m" + "\xB3" + E + "[22C" + E +
          "[1;36mTotal files" + E + "[s",
      E + "[u sent today " + E + "[30m- " + E + "[37m" + v.filesSent + E + "[0;34m" + "\xB3" + E +
          "[1;30m" + "\xDB" + E + "[17;1H" + E + "[0;34m" + "\xB3" + E + "[23C" + E + "[1;36m" + E +
          "[s",
      E + "[uTotal files requested " + E + "[30m- " + E + "[37m" + v.filesRequested + E + "[0;34m" +
          "\xB3" + E + "[1;30m" + "\xDB" + E + "[18;1H" + E + "[0;34m" + "\xB3" + E + "[s",
      E + "[u" + E + "[16C" + E + "[1;36mTotal K-Bytes received today " + E + "[30m- " + E +
          "[37m" + v.kbReceived + E + "[0;34m" + "\xB3" + E + "[s",
      E + "[u" + E + "[1;30m" + "\xDB" + E + "[19;1H" + E + "[0;34m" + "\xB3" + E + "[20C" + E +
          "[1;36mTotal K-Bytes sent today " + E + "[30m- " + E + "[37m" + v.kbSent + E + "[s",
      E + "[u" + E + "[0;34m" + "\xB3" + E + "[1;30m" + "\xDB" + E + "[20;1H" + E + "[0;34m" +
          "\xC0" + N(36, '\xC4') + E + "[s",
      E + "[u" + N(39, '\xC4') + "\xD9" + E + "[1;30m" + "\xDB" + E + "[21;1H " + N(18, '\xDF') +
          E + "[s",
      E + "[u" + N(59, '\xDF') + E + "[22;1H " + E + "[0m" + E + "[s",
      E + "[uBrevlin v3.00",
  };
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its CR LF too, so the expected text ends with one.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// " ", "- " in cyan-and-white, then bright white on black.
const std::string kSeparator = " " + E + "[0;36;37m- " + E + "[1;37;40m";

// Expected texts for empty records: with no name or system the separator comes first, and 70
// spaces bring the row to 93 bytes.
Values AllZero() {
  const std::string zero = "0" + N(27, ' ');
  return {kSeparator + N(70, ' '),
          kSeparator + N(70, ' '),
          zero,
          zero,
          "0" + N(26, ' '),
          zero,
          zero,
          zero,
          zero,
          zero};
}

// One space, then ESC with 11 bytes, then ESC with 9 bytes: 1 + 12 + 10 = 23. What shows is the
// dash and the space on either side of it.
TEST(AnsiDisplayFile, SeparatorIs23BytesOfWhichThreeShow) { EXPECT_EQ(kSeparator.size(), 23u); }

// Without a task file for the selected node both last-call rows show only the
// separator; every counter is "0" padded.
TEST(AnsiDisplayFile, WithoutTaskFileAndCountersTheFileIsThe26LinesOfTheTable) {
  EXPECT_EQ(AnsiDisplayText(0, LastCallRecord{}, DayStats{}, "3.00"),
            Join(ExpectedLines(AllZero())));
}

TEST(AnsiDisplayFile, LastCallTextsAreCutAt93BytesAndCountersPadded) {
  LastCallRecord node;
  node.InName = N(30, 'n');
  node.InSystem = N(52, 's');  // 30 + 23 + 52 = 105 bytes: the cut falls inside the system
  node.OutName = "Jerry";
  node.OutSystem = "0123456789012345678901234567890123456789ABCDEFGHIJ";  // only 35 show
  DayStats today;
  today.CallsIn = 65535;
  today.CallsOut = 1;
  today.BbsCalls = 22;
  today.FilesReceived = 333;
  today.FilesSent = 4444;
  today.FilesRequested = 5;
  today.BytesReceived = 1023;
  today.BytesSent = 2048;

  Values v;
  // 30 + 23 leaves room for 40 of the system's 52 bytes before the row is full at 93.
  v.lastIn = N(30, 'n') + kSeparator + N(40, 's');
  // The outgoing system stops at 35 characters although the row has room for more: 5 + 23 + 35 =
  // 63, and 30 spaces bring it to 93.
  v.lastOut = "Jerry" + kSeparator + "01234567890123456789012345678901234" + N(30, ' ');
  v.callsIn = "65535" + N(23, ' ');
  v.callsOut = "1" + N(27, ' ');
  v.bbsCalls = "22" + N(25, ' ');
  v.filesReceived = "333" + N(25, ' ');
  v.filesSent = "4444" + N(24, ' ');
  v.filesRequested = "5" + N(27, ' ');
  // Bytes are shown as whole K-bytes, rounded down: 1023 / 1024 gives 0, and 2048 / 1024 below
  // gives 2.
  v.kbReceived = "0" + N(27, ' ');
  v.kbSent = "2" + N(27, ' ');
  EXPECT_EQ(AnsiDisplayText(0, node, today, "3.00"), Join(ExpectedLines(v)));
}

// The file as a caller's ANSI terminal draws it: the panels where the bulletin
// puts them, whatever the file's line breaks.
TEST(AnsiDisplayFile, DrawsThreePanelsWithTheirShadowAndTheVersion) {
  LastCallRecord node;
  node.InName = "Ann";
  node.InSystem = "Ann's Place";
  node.OutName = "Bob";
  node.OutSystem = "Bob's Board";
  // Filled by position, so the order of the fields in DayStats matters. The eight shown values all
  // differ, so two swapped rows would fail below.
  const DayStats today{1, 22, 333, 4444, 55555, 6, 7 * 1024, 8 * 1024};
  platform::TextScreen screen;
  platform::AnsiConsole(screen).Write(AnsiDisplayText(0, node, today, "3.00"));
  auto text = [&](int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(screen.At(x + i, y).ch);
    return s;
  };
  // Top and bottom row of each panel. The last one spans 11 to 20, which leaves rows 12 to 19 for
  // the eight counters.
  for (const auto& [top, bottom] : {std::pair{1, 4}, std::pair{6, 9}, std::pair{11, 20}}) {
    EXPECT_EQ(text(1, top, 2), "\xDA\xC4") << top;
    EXPECT_EQ(text(76, top, 2), "\xC4\xBF") << top;
    EXPECT_EQ(text(1, bottom, 2), "\xC0\xC4") << bottom;
    EXPECT_EQ(text(76, bottom, 3), "\xC4\xD9\xDB") << bottom;
    for (int y = top + 1; y < bottom; ++y) {
      EXPECT_EQ(text(1, y, 1), "\xB3") << y;
      EXPECT_EQ(text(77, y, 2), "\xB3\xDB") << y;
    }
    // The shadow under a panel is shifted one column to the right: column 1 stays blank and 77
    // half blocks fill columns 2 to 78.
    EXPECT_EQ(text(1, bottom + 1, 1), " ") << bottom;
    EXPECT_EQ(text(2, bottom + 1, 77), std::string(77, '\xDF')) << bottom;
  }
  auto expectAt = [&](int x, int y, const std::string& expected) {
    EXPECT_EQ(text(x, y, static_cast<int>(expected.size())), expected) << "row " << y;
  };
  expectAt(3, 2, "The last call received was from:");
  // 17 visible characters and 56 spaces make 73, filling columns 3 to 75; the fixed space takes
  // column 76 and the border 77.
  expectAt(3, 3, "Ann - Ann's Place" + std::string(56, ' ') + " \xB3");
  expectAt(3, 7, "The last call made was to:");
  expectAt(3, 8, "Bob - Bob's Board" + std::string(56, ' ') + " \xB3");
  const std::vector<std::pair<std::string, std::string>> counters = {
      {"Total calls in today", "1"},         {"Total calls out today", "22"},
      {"Total BBS calls today", "333"},      {"Total files received today", "4444"},
      {"Total files sent today", "55555"},   {"Total files requested", "6"},
      {"Total K-Bytes received today", "7"}, {"Total K-Bytes sent today", "8"},
  };
  for (std::size_t i = 0; i < counters.size(); ++i) {
    const int y = 12 + static_cast<int>(i);
    const auto& [label, value] = counters[i];
    // The dash of every label in column 47, the number from column 49.
    const int x = 47 - static_cast<int>(label.size()) - 1;
    // For "Total calls in today", 20 characters long, x is 47 - 20 - 1 = 26. The number and its
    // padding take 28 columns, 49 to 76, so the border must follow in 77.
    expectAt(x, y, label + " - " + value + std::string(28 - value.size(), ' ') + "\xB3");
  }
  // The text jumps to row 22, writes one space and saves the cursor; the restore after the CR LF
  // makes the version line start in column 2.
  expectAt(2, 22, "Brevlin v3.00");
}

}  // namespace
}  // namespace stats
