/*
 * Builds the plain bulletin as one string, top to bottom, and writes it with a single call. It
 * needs no cursor control, so each box line is one file line of 78 columns: a blank, a side, 75
 * characters inside and the other side. The helpers add the border but do not check the width, so
 * each caller must supply exactly 75 characters.
 */
#include "stats/ascii_display_file.h"

#include "core/checked_file.h"
#include "core/text.h"
#include "stats/bbs_codes.h"
#include "stats/display_file.h"

namespace stats {

namespace {

constexpr int kLastCallWidth = 73;
constexpr int kCounterWidth = 27;
constexpr int kBoxInside = 75;

std::string Fill(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// The inner parentheses matter: they join the character to a string first. Without them " " + left
// would be pointer arithmetic on the literal.
std::string Rule(char left, char right) { return " " + (left + Fill(kBoxInside, '\xC4')) + right; }
std::string Row(std::string_view inside) { return " \xB3" + std::string(inside) + "\xB3"; }

// A counter row: the label ends in column 46, the dash stands in column 47
// and the number starts in column 49.
std::string CounterRow(std::string_view label, std::int32_t value) {
  // Label and indent together take 43 columns: "Total calls in today" has 20 characters and gets
  // 23 blanks. With 3 for the dash, 27 for the number and 2 blanks that makes 75. A label longer
  // than 43 would give a negative indent, which Fill turns into a huge length.
  const int indent = 43 - static_cast<int>(label.size());
  return Row(Fill(indent, ' ') + std::string(label) + " \xC4 " + CounterText(value, kCounterWidth) +
             "  ");
}

}  // namespace

std::string AsciiDisplayText(std::uint8_t bbsType, const LastCallRecord& node,
                             const DayStats& today, std::string_view version) {
  const BbsCodes codes = CodesForBbs(bbsType);
  std::string t;
  AddCodeLine(t, codes.asciiFirst);
  AddLine(t, " ");
  AddLine(t, Rule('\xDA', '\xBF'));
  // The heading has 33 characters with its leading blank, and 42 blanks fill it to 75; the one for
  // the last call made has 27 and takes 48.
  AddLine(t, Row(" The last call received was from:" + Fill(42, ' ')));
  AddLine(t, Row(" " + LastInText(node, " - ", kLastCallWidth, codes.codeLeads) + " "));
  AddLine(t, Rule('\xC3', '\xB4'));
  AddLine(t, Row(" The last call made was to:" + Fill(48, ' ')));
  AddLine(t, Row(" " + LastOutText(node, " - ", kLastCallWidth, codes.codeLeads) + " "));
  AddLine(t, Rule('\xC3', '\xB4'));
  AddLine(t, Row(Fill(kBoxInside, ' ')));
  AddLine(t, CounterRow("Total calls in today", today.CallsIn));
  AddLine(t, CounterRow("Total calls out today", today.CallsOut));
  AddLine(t, CounterRow("Total BBS calls today", today.BbsCalls));
  AddLine(t, CounterRow("Total files received today", today.FilesReceived));
  AddLine(t, CounterRow("Total files sent today", today.FilesSent));
  AddLine(t, CounterRow("Total files requested", today.FilesRequested));
  AddLine(t, CounterRow("Total K-bytes received today", Kilobytes(today.BytesReceived)));
  AddLine(t, CounterRow("Total K-bytes sent today", Kilobytes(today.BytesSent)));
  AddLine(t, Row(Fill(kBoxInside, ' ')));
  AddLine(t, Rule('\xC3', '\xB4'));
  // Built without Row because the version's length varies: padding the left part to 77 columns
  // puts the right side in column 78, under the others.
  AddLine(t,
          core::PadRight(" \xB3  Created by Brevlin v" + std::string(version), ' ', 77) + "\xB3");
  AddLine(t, Rule('\xC0', '\xD9'));
  AddCodeLine(t, codes.asciiLast);
  return t;
}

void WriteAsciiDisplayFile(const RunState& state, StatusScreen& screen) {
  screen.Wait(700);
  screen.ShowStatus("Creating ASCII Display File");
  core::CheckedFile file = core::CheckedFile::Create(state.Config.AsciiFileName);
  file.Write(AsciiDisplayText(state.Config.BbsType, state.NodeLastCall, state.DailyTotals.Today,
                              state.Version));
  // Closed before the last wait, so the file is finished while the status is still on show.
  file.Close();
  screen.Wait(1000);
}

}  // namespace stats
