/*
 * Builds the colour bulletin in memory as one string of ANSI sequences and code page 437
 * characters, then writes it with a single call. One screen row is often spread over several file
 * lines: a line that breaks off within a row saves the cursor at its end and the next one restores
 * it, so the CR LF between them does not move the drawing. The widths are counted by hand for
 * frames of 77 columns with the shadow in column 78, so a changed label needs a matching change to
 * its cursor move.
 */
#include "stats/ansi_display_file.h"

#include "core/checked_file.h"
#include "stats/bbs_codes.h"
#include "stats/display_file.h"

namespace stats {

namespace {

// These strings are built at start-up in the order they stand here, so E must stay above the ones
// that use it.
const std::string E = "\x1b";
const std::string kSave = E + "[s";
const std::string kRestore = E + "[u";
const std::string kBlue = E + "[0;34m";
const std::string kShadow = E + "[1;30m";
const std::string kLabel = E + "[1;36m";
// Sets no brightness of its own: it keeps the bold of the kLabel before it, which makes the dash
// dark grey and the number after it bright white.
const std::string kDash = E + "[30m- " + E + "[37m";
const std::string kTopLeft = "\xDA", kTopRight = "\xBF", kBottomLeft = "\xC0",
                  kBottomRight = "\xD9", kSide = "\xB3", kBlock = "\xDB";

// A blank, a cyan dash, a blank, then bright white: 23 bytes, 3 of them visible.
const std::string kAnsiSeparator = " " + E + "[0;36;37m- " + E + "[1;37;40m";
// Counted in bytes, not columns: less the 20 invisible bytes of one separator, 93 leaves 73
// columns, which with a blank on each side fill the 75 inside the frame.
constexpr int kLastCallWidth = 93;
constexpr int kCounterWidth = 28;

// Line draws the horizontal strokes of a frame, Half the upper half blocks that form the shadow
// under a panel.
std::string Line(int count) { return std::string(static_cast<std::size_t>(count), '\xC4'); }
std::string Half(int count) { return std::string(static_cast<std::size_t>(count), '\xDF'); }
std::string Counter(std::int32_t value) { return CounterText(value, kCounterWidth); }

}  // namespace

std::string AnsiDisplayText(std::uint8_t bbsType, const LastCallRecord& node, const DayStats& today,
                            std::string_view version) {
  const BbsCodes codes = CodesForBbs(bbsType);
  const std::string lastIn = LastInText(node, kAnsiSeparator, kLastCallWidth, codes.codeLeads);
  const std::string lastOut = LastOutText(node, kAnsiSeparator, kLastCallWidth, codes.codeLeads);
  // The blank before the frame of the BBS calls row starts the next file line.
  const std::string bbsCalls = CounterText(today.BbsCalls, kCounterWidth - 1);

  std::string t;
  AddCodeLine(t, codes.ansiFirst);
  // Panel 1, rows 1 to 4: the last call received.
  AddLine(t, E + "[?7h" + E + "[40m" + E + "[2J" + kBlue + kTopLeft + Line(55) + kSave);
  // The colon lands in column 34, so moving 42 columns on from 35 puts the right side in column 77
  // and the shadow block in 78. A longer heading needs a shorter move.
  AddLine(t, kRestore + Line(20) + kTopRight + E + "[2;1H" + kSide + " " + kLabel +
                 "The last call received was from" + E + "[0;36m" + kSave);
  AddLine(t, kRestore + ":" + E + "[42C" + E + "[34m" + kSide + kShadow + kBlock + E + "[3;1H" +
                 kBlue + kSide + " " + E + "[1;37m" + lastIn + " " + kSave);
  AddLine(t, kRestore + kBlue + kSide + kShadow + kBlock + E + "[4;1H" + kBlue + kBottomLeft +
                 Line(39) + kSave);
  // The bottom shadow starts one column to the right of the frame: a blank, then 22 + 55 half
  // blocks for columns 2 to 78. The first row of a panel has no shadow block, which makes the
  // shadow look dropped.
  AddLine(t,
          kRestore + Line(36) + kBottomRight + kShadow + kBlock + E + "[5;1H " + Half(22) + kSave);
  // Panel 2, rows 6 to 9: the last call made.
  AddLine(t, kRestore + Half(55) + E + "[6;1H" + kBlue + kTopLeft + Line(5) + kSave);
  AddLine(t, kRestore + Line(70) + kTopRight);
  AddLine(t, E + "[7;1H" + kSide + " " + kLabel + "The last call made was to" + E + "[0;36m:" + E +
                 "[48C" + E + "[34m" + kSide + kShadow + kBlock + E + "[8;1H" + kSave);
  AddLine(t, kRestore + kBlue + kSide + " " + E + "[1;37m" + lastOut + " " + kSave);
  AddLine(t, kRestore + kBlue + kSide + kShadow + kBlock + E + "[9;1H" + kBlue + kBottomLeft +
                 Line(44) + kSave);
  AddLine(t,
          kRestore + Line(31) + kBottomRight + kShadow + kBlock + E + "[10;1H " + Half(26) + kSave);
  // Panel 3, rows 11 to 20: the day's totals.
  AddLine(t, kRestore + Half(51) + E + "[11;1H" + kBlue + kTopLeft + Line(8) + kSave);
  AddLine(t, kRestore + Line(67) + kTopRight);
  // The move shrinks as the label grows, so that the dashes line up: 24 + 21 here, 23 + 22 in the
  // next row and 16 + 29 for the bytes received each end 45 columns into the frame. The dash takes
  // 2 more and the counter 28, which makes 75. This line saves no cursor because the next starts
  // with an absolute position.
  AddLine(t, E + "[12;1H" + kSide + E + "[24C" + kLabel + "Total calls in today " + kDash +
                 Counter(today.CallsIn) + kBlue + kSide + kShadow + kBlock);
  AddLine(t, E + "[13;1H" + kBlue + kSide + E + "[23C" + kLabel + "Total calls out today " + kDash +
                 Counter(today.CallsOut) + kBlue + kSide + kSave);
  AddLine(t, kRestore + kShadow + kBlock + E + "[14;1H" + kBlue + kSide + E + "[23C" + kLabel +
                 "Total BBS calls today " + kDash + bbsCalls + kSave);
  AddLine(t, kRestore + " " + kBlue + kSide + kShadow + kBlock + E + "[15;1H" + kBlue + kSide + E +
                 "[18C" + kLabel + "Total files received today" + kSave);
  AddLine(t, kRestore + " " + kDash + Counter(today.FilesReceived) + kBlue + kSide + kShadow +
                 kBlock + E + "[16;1H" + kBlue + kSide + E + "[22C" + kLabel + "Total files" +
                 kSave);
  // Second half of a label split by the line end: 11 characters stand before the break and 12
  // after it, so both count towards the 45.
  AddLine(t, kRestore + " sent today " + kDash + Counter(today.FilesSent) + kBlue + kSide +
                 kShadow + kBlock + E + "[17;1H" + kBlue + kSide + E + "[23C" + kLabel + kSave);
  AddLine(t, kRestore + "Total files requested " + kDash + Counter(today.FilesRequested) + kBlue +
                 kSide + kShadow + kBlock + E + "[18;1H" + kBlue + kSide + kSave);
  AddLine(t, kRestore + E + "[16C" + kLabel + "Total K-Bytes received today " + kDash +
                 Counter(Kilobytes(today.BytesReceived)) + kBlue + kSide + kSave);
  AddLine(t, kRestore + kShadow + kBlock + E + "[19;1H" + kBlue + kSide + E + "[20C" + kLabel +
                 "Total K-Bytes sent today " + kDash + Counter(Kilobytes(today.BytesSent)) + kSave);
  AddLine(t, kRestore + kBlue + kSide + kShadow + kBlock + E + "[20;1H" + kBlue + kBottomLeft +
                 Line(36) + kSave);
  AddLine(t,
          kRestore + Line(39) + kBottomRight + kShadow + kBlock + E + "[21;1H " + Half(18) + kSave);
  // The colours are reset before the version line, so that neither it nor what the BBS shows next
  // inherits the shadow's dark grey.
  AddLine(t, kRestore + Half(59) + E + "[22;1H " + E + "[0m" + kSave);
  AddLine(t, kRestore + "Brevlin v" + std::string(version));
  AddCodeLine(t, codes.ansiLast);
  return t;
}

void WriteAnsiDisplayFile(const RunState& state, StatusScreen& screen) {
  screen.Wait(700);
  screen.ShowStatus("Creating ANSI Display File");
  const std::uint8_t bbsType = state.Config.BbsType;
  core::CheckedFile file = core::CheckedFile::Create(state.Config.AnsiFileName);
  file.Write(AnsiDisplayText(bbsType, state.NodeLastCall, state.DailyTotals.Today, state.Version));
  // Type 0 and unlisted types have no status text, so they skip this second wait and message. For
  // the others the message appears after the text has been written but before the file is closed.
  if (const std::optional<std::string> status = CodesForBbs(bbsType).status) {
    screen.Wait(bbsType == 8 ? 700 : 1000);
    screen.ShowStatus(*status);
  }
  file.Close();
}

}  // namespace stats
