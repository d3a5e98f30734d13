/*
 * Compares the plain-text bulletin from AsciiDisplayText with text built by hand. ExpectedBox lays
 * out the box from two last-call texts and eight counters that the tests have already padded to
 * full width, and Join ends each line with CR LF. With 0 as the first argument the box is expected
 * to follow a line holding one blank, with nothing else before or after. Because the blanks are
 * counted out in the tests, a column that moves by one place breaks the comparison.
 */
#include "stats/ascii_display_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stats {
namespace {

std::string N(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// Each text is a number padded with blanks to 27 characters. Indent and label take 46, so a
// counter line is 2 + 46 + 27 + 3 = 78 wide, the same as the rules.
struct Counters {
  std::string callsIn, callsOut, bbsCalls, filesReceived, filesSent, filesRequested, kbReceived,
      kbSent;
};

// The 20 lines of the box, from the line table, each without its CR LF.
std::vector<std::string> ExpectedBox(const std::string& lastIn, const std::string& lastOut,
                                     const Counters& c) {
  const std::string rule = " \xC3" + N(75, '\xC4') + "\xB4";
  const std::string empty = " \xB3" + N(75, ' ') + "\xB3";
  return {
      " \xDA" + N(75, '\xC4') + "\xBF",
      " \xB3 The last call received was from:" + N(42, ' ') + "\xB3",
      " \xB3 " + lastIn + " \xB3",
      rule,
      " \xB3 The last call made was to:" + N(48, ' ') + "\xB3",
      " \xB3 " + lastOut + " \xB3",
      rule,
      empty,
      " \xB3" + N(23, ' ') + "Total calls in today \xC4 " + c.callsIn + "  \xB3",
      " \xB3" + N(22, ' ') + "Total calls out today \xC4 " + c.callsOut + "  \xB3",
      " \xB3" + N(22, ' ') + "Total BBS calls today \xC4 " + c.bbsCalls + "  \xB3",
      " \xB3" + N(17, ' ') + "Total files received today \xC4 " + c.filesReceived + "  \xB3",
      " \xB3" + N(21, ' ') + "Total files sent today \xC4 " + c.filesSent + "  \xB3",
      " \xB3" + N(22, ' ') + "Total files requested \xC4 " + c.filesRequested + "  \xB3",
      " \xB3" + N(15, ' ') + "Total K-bytes received today \xC4 " + c.kbReceived + "  \xB3",
      " \xB3" + N(19, ' ') + "Total K-bytes sent today \xC4 " + c.kbSent + "  \xB3",
      empty,
      rule,
      " \xB3  Created by Brevlin v3.00" + N(49, ' ') + "\xB3",
      " \xC0" + N(75, '\xC4') + "\xD9",
  };
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// An empty name and system still leave the separator: 3 + 70 = 73 characters, the room between the
// borders and their blanks.
const std::string kNoCall = " - " + N(70, ' ');
const std::string kZero = "0" + N(26, ' ');
// Must stay below kZero: objects at namespace scope in one file are initialised in the order they
// are written.
const Counters kAllZero = {kZero, kZero, kZero, kZero, kZero, kZero, kZero, kZero};

TEST(AsciiDisplayFile, WithoutTaskFileAndCountersTheFileIsTheBlankLineAndTheBox) {
  std::vector<std::string> lines = {" "};
  for (const std::string& line : ExpectedBox(kNoCall, kNoCall, kAllZero)) lines.push_back(line);
  EXPECT_EQ(AsciiDisplayText(0, LastCallRecord{}, DayStats{}, "3.00"), Join(lines));
}

TEST(AsciiDisplayFile, BoxLinesAreAll78Wide) {
  LastCallRecord node;
  node.InName = N(30, 'n');
  node.InSystem = N(52, 's');
  node.OutName = N(30, 'o');
  node.OutSystem = N(52, 't');
  // The counter of 65535 and the two extreme 32-bit totals, one of them negative, must not push
  // the right border out.
  const DayStats day{65535, 1, 2, 3, 4, 5, 2147483647, -2147483647 - 1};
  const std::string text = AsciiDisplayText(0, node, day, "3.00");
  std::size_t start = text.find("\r\n") + 2;  // behind the blank line
  for (int line = 1; line <= 20; ++line) {
    const std::size_t end = text.find("\r\n", start);
    // If a CR LF is missing, end is npos and the difference is nowhere near 78, so that fails here
    // as well.
    EXPECT_EQ(end - start, 78u) << "box line " << line;
    start = end + 2;
  }
}

TEST(AsciiDisplayFile, LastCallTextsAreCutAndCountersPadded) {
  LastCallRecord node;
  node.InName = "Tom Cat";
  node.InSystem = "The Cat's Whiskers BBS, Ostrevel";
  node.OutName = N(30, 'O');
  node.OutSystem = "0123456789012345678901234567890123456789ABCDEFGHIJ";  // 50
  DayStats today;
  today.CallsIn = 7;
  today.CallsOut = 65535;
  today.BbsCalls = 12;
  today.FilesReceived = 3;
  today.FilesSent = 40;
  today.FilesRequested = 100;
  today.BytesReceived = 1023;  // 0 kilobytes
  today.BytesSent = 2048;      // 2 kilobytes
  DayStats previous;
  previous.CallsIn = 999;  // never shown in the bulletin

  // 7 + 3 + 32 = 42 characters, padded; then 30 + 3 + 35 = 68 padded.
  const std::string lastIn = "Tom Cat - The Cat's Whiskers BBS, Ostrevel" + N(31, ' ');
  // The system called is cut to 35 characters, although 73 - 33 would leave room for 40; the
  // caller's system at the end of this test does get all 40.
  const std::string lastOut = N(30, 'O') + " - 01234567890123456789012345678901234" + N(5, ' ');
  const Counters counters = {"7" + N(26, ' '), "65535" + N(22, ' '), "12" + N(25, ' '),
                             "3" + N(26, ' '), "40" + N(25, ' '),    "100" + N(24, ' '),
                             "0" + N(26, ' '), "2" + N(26, ' ')};
  node.Today = today;
  node.PreviousDay = previous;
  std::vector<std::string> lines = {" "};
  for (const std::string& line : ExpectedBox(lastIn, lastOut, counters)) lines.push_back(line);
  EXPECT_EQ(AsciiDisplayText(0, node, today, "3.00"), Join(lines));

  // A name and system of more than 73 characters in all are cut to 73.
  node.InName = N(30, 'a');
  node.InSystem = N(52, 'b');
  const std::string text = AsciiDisplayText(0, node, today, "3.00");
  // 30 + 3 leaves room for 40 of the 52 letters; with the blank and border in the sought text, a
  // 41st would not match.
  EXPECT_NE(text.find(" \xB3 " + N(30, 'a') + " - " + N(40, 'b') + " \xB3\r\n"), std::string::npos);
}

}  // namespace
}  // namespace stats
