#include "stats/status_screen.h"

#include <array>
#include <cstdio>
#include <utility>

#include "core/text.h"
#include "platform/ansi_console.h"
#include "platform/dos_path.h"
#include "platform/env.h"
#include "platform/printable_text.h"
#include "platform/runtime_error.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/text_colours.h"
#include "platform/text_screen.h"

namespace stats {

namespace {

constexpr int kStatusColumn = 11;
constexpr int kStatusRow = 16;
using platform::colour::kCyan, platform::colour::kLightGrey, platform::colour::kLightRed,
    platform::colour::kWhite;

const std::string kEsc = "\x1b";
const std::string kCrLf = "\r\n";
const std::string kBlue = kEsc + "[0;34m";
const std::string kDarkGrey = kEsc + "[1;30m";

std::string Repeat(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// "Brevlin" in large letters: '#' full block, '^' upper half, '_' lower half.
constexpr int kTitleRows = 5;
constexpr std::array<std::array<const char*, kTitleRows>, 7> kTitleLetters = {{
    {"######_", "##   ##", "######_", "##   ##", "######^"},
    {"       ", "##_###_", "###  ^^", "##     ", "##     "},
    {"       ", "_#####_", "##___##", "##^^^^^", "^#####^"},
    {"       ", "##   ##", "##   ##", "^## ##^", " ^###^ "},
    {"##", "##", "##", "##", "##"},
    {"__", "  ", "##", "##", "##"},
    {"       ", "##_###_", "###  ##", "##   ##", "##   ##"},
}};
constexpr int kTitleInside = 71;  // columns 2 to 72 of the title frame

// One row of the large letters, 71 columns wide; the bottom row stands on a
// cyan background, so its half blocks shade into cyan.
std::string TitleRow(int row) {
  std::string cells;
  for (std::size_t letter = 0; letter < kTitleLetters.size(); ++letter) {
    if (letter > 0) cells += "  ";
    cells += kTitleLetters[letter][static_cast<std::size_t>(row)];
  }
  const int margin = (kTitleInside - static_cast<int>(cells.size())) / 2;
  cells = Repeat(margin, ' ') + cells;
  cells += Repeat(kTitleInside - static_cast<int>(cells.size()), ' ');

  const bool onCyan = row == kTitleRows - 1;
  std::string out = kEsc + "[1;36m";
  bool cyanBackground = false;
  for (char cell : cells) {
    const bool wantCyan = onCyan && cell != ' ';
    if (wantCyan != cyanBackground) {
      out += kEsc + (wantCyan ? "[46m" : "[40m");
      cyanBackground = wantCyan;
    }
    switch (cell) {
      case '#':
        out += '\xDB';
        break;
      case '^':
        out += '\xDF';
        break;
      case '_':
        out += '\xDC';
        break;
      default:
        out += ' ';
        break;
    }
  }
  if (cyanBackground) out += kEsc + "[40m";
  return out;
}

// A row of the title frame between its sides, with the shadow behind it.
std::string TitleFrameRow(const std::string& inside) {
  return kBlue + "\xB3" + inside + kBlue + "\xB3" + kDarkGrey + "\xDB" + kCrLf;
}

}  // namespace

bool FixedWaitsWanted() {
  return platform::StdoutIsTerminal() &&
         platform::CurrentEnv().GetVariable("BREVLIN_NOWAIT").value_or("") != "1";
}

std::string BannerBytes() {
  std::string b = kEsc + "[?7h" + kEsc + "[40m" + kEsc + "[2J" + kCrLf;
  // Title frame, rows 2 to 11, shadow in column 74 and row 12.
  b += kBlue + "\xDA" + Repeat(71, '\xC4') + "\xBF" + kCrLf;
  for (int row = 0; row < kTitleRows; ++row) b += TitleFrameRow(TitleRow(row));
  for (int row = 8; row <= 10; ++row) b += TitleFrameRow(Repeat(kTitleInside, ' '));
  b += kBlue + "\xC0" + Repeat(71, '\xC4') + "\xD9" + kDarkGrey + "\xDB" + kCrLf;
  b += " " + kDarkGrey + Repeat(73, '\xDF') + kCrLf;
  b += kCrLf;
  // Status box, columns 8 to 66 of rows 14 to 17, shadow in column 67 and row 18.
  const std::string indent = Repeat(7, ' ');
  b += indent + kBlue + "\xDA" + Repeat(20, '\xC4') + kEsc + "[1m[ " + kEsc + "[36mStatus Report " +
       kEsc + "[34m]" + kEsc + "[0;34m" + Repeat(20, '\xC4') + "\xBF" + kCrLf;
  for (int row = 15; row <= 16; ++row) {
    b += indent + kBlue + "\xB3" + Repeat(57, ' ') + "\xB3" + kDarkGrey + "\xDB" + kCrLf;
  }
  b += indent + kBlue + "\xC0" + Repeat(57, '\xC4') + "\xD9" + kDarkGrey + "\xDB" + kCrLf;
  b += Repeat(8, ' ') + kDarkGrey + Repeat(59, '\xDF') + kCrLf;
  b += kEsc + "[0m";
  return b;
}

StatusScreen StatusScreen::ForStandardOutput() {
  return StatusScreen(platform::StdoutIsTerminal() ? Output::kScreen : Output::kPlainLines,
                      FixedWaitsWanted());
}

void StatusScreen::TakeTerminal() {
  if (output_ == Output::kScreen) platform::StartTerminal(false);
}

void StatusScreen::ReleaseTerminal() {
  platform::StopTerminalKeepingCursor();
  for (const std::string& line : summary_) std::fputs(line.c_str(), stdout);
  summary_.clear();
  std::fflush(stdout);
  for (const std::string& line : heldLines_) std::fputs(line.c_str(), stderr);
  heldLines_.clear();
}

void StatusScreen::Summarize(std::string_view text) {
  if (output_ == Output::kScreen)
    summary_.push_back("brevlin: " + platform::PrintableCp437(text) + "\n");
}

void StatusScreen::Wait(std::uint32_t milliseconds) {
  if (waits_) platform::CurrentEnv().SleepMs(milliseconds);
}

void StatusScreen::SetCursorVisible(bool on) {
  if (on) {
    platform::Screen().SetCursorShape(7, 8);
  } else {
    platform::Screen().SetCursorShape(9, 0);
  }
}

void StatusScreen::ShowStartupScreen(std::string_view version) {
  if (output_ != Output::kScreen) return;
  platform::TextScreen& screen = platform::Screen();
  screen.ClrScr();
  SetCursorVisible(false);
  screen.TextBackground(platform::colour::kBlack);
  platform::AnsiConsole console(screen);
  console.Write(BannerBytes());
  screen.GotoXY(3, 8);
  screen.TextColor(kLightGrey);
  screen.Write("Version Number ");
  screen.TextColor(kCyan);
  screen.Write("- ");
  screen.TextColor(kWhite);
  screen.Write(version);
  platform::PresentScreen();
}

void StatusScreen::ShowStatus(std::string_view text) {
  if (output_ == Output::kQuiet) return;
  if (output_ == Output::kPlainLines) {
    PrintLine(text);
    return;
  }
  platform::TextScreen& screen = platform::Screen();
  screen.GotoXY(kStatusColumn, kStatusRow);
  screen.TextColor(kWhite);
  screen.WriteLine(text);
  platform::PresentScreen();
}

void StatusScreen::Beep() { platform::PlayTones({{800, 150}, {600, 100}}); }

void StatusScreen::ShowFdSysFailure() {
  static constexpr std::string_view kNotFound = "FD.SYS Was Not Found";
  static constexpr std::string_view kHint =
      "You must add SET IM=[Intermail Directory] to your autoexec.bat";
  Beep();
  if (output_ != Output::kScreen) {
    std::FILE* stream = output_ == Output::kQuiet ? stderr : stdout;
    PrintLine(kNotFound, stream);
    PrintLine(kHint, stream);
    return;
  }
  ShowStatus(kNotFound);
  platform::TextScreen& screen = platform::Screen();
  screen.GotoXY(3, 21);
  screen.TextColor(kLightRed);
  screen.WriteLine("\xFE");
  screen.GotoXY(5, 21);
  screen.TextColor(kWhite);
  screen.WriteLine(kHint);
  // The screen stays standing; the cursor is given back below it.
  SetCursorVisible(true);
  platform::PresentScreen();
}

void StatusScreen::EndScreen() {
  if (output_ == Output::kScreen) platform::Screen().TextBackground(platform::colour::kBlack);
  Wait(2000);
  if (output_ != Output::kScreen) return;
  platform::Screen().ClrScr();
  SetCursorVisible(true);
  platform::PresentScreen();
}

void StatusScreen::AdviseIfDriveUnmapped(std::string_view dosPath) {
  const char letter = platform::UnmappedDriveOf(dosPath);
  if (letter == 0) return;
  // Worded as the runtime error for such a drive words it.
  PrintOnStderr(platform::UnmappedDriveAdvice("brevlin", letter));
}

// Such a line names configured paths too: printable, as the status lines.
void StatusScreen::TellOnStderr(std::string_view text) {
  PrintOnStderr("brevlin: " + platform::PrintableCp437(text) + "\n");
}

void StatusScreen::WarnOfTwinSpelling(std::string_view path) {
  if (const auto twin = platform::FindTwinSpelling(path)) {
    TellOnStderr("warning: " + platform::TwinSpellingText(*twin) +
                 "; other programs may use the other: remove or merge one of them");
  }
}

// The screen neither hides a line held back nor is spoilt by it.
void StatusScreen::PrintOnStderr(std::string line) {
  if (platform::TerminalActive()) {
    heldLines_.push_back(std::move(line));
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

// One status text as a line of its own; the trailing blanks that cover a
// longer earlier text on the screen mean nothing here. A status text can
// name a configured path, so it is printed as printable UTF-8: an escape
// sequence or bell in a path never reaches the terminal or the log.
void StatusScreen::PrintLine(std::string_view text, std::FILE* stream) {
  const std::string line = platform::PrintableCp437(core::TrimRightChar(text, ' ')) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), stream) != line.size() || std::fflush(stream) != 0) {
    throw platform::RuntimeFailure(platform::dos::kDiskWrite, "writing",
                                   stream == stdout ? "standard output" : "standard error");
  }
}

}  // namespace stats
