// The clear-screen and pause codes of every BBS program in both bulletins,
// and the status text the ANSI bulletin shows for them, with its wait.
#include "stats/bbs_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bbs_fixture.h"
#include "platform/text_screen.h"
#include "stats/ansi_display_file.h"
#include "stats/ascii_display_file.h"

namespace stats {
namespace {

using platform::Screen;

struct Codes {
  int bbsType;
  std::optional<std::string> ansiFirst, ansiLast, asciiFirst, asciiLast;
  std::optional<std::string> status;  // with its trailing blanks
};

const std::vector<Codes> kEveryBbsProgram = {
    {0, {}, {}, {}, {}, {}},
    {1, "|CLS|", "|pause|", "|CLS|", "|PAUSE|", "Adding Nexus features!      "},
    {2, "%CL", "%PA", "%CL", "%PA", "Adding Renegade features!   "},
    {3, "@CLS@", "@pause@", "@CLS@", "@PAUSE@", "Adding TriBBS features!   "},
    {4, "@CLS@", "@WAIT@", "@CLS@", "@WAIT@", "Adding FeatherNet features!   "},
    {5, {}, "@PAUSE@", {}, "@PAUSE@", "Adding PCboard Features!   "},
    {6, "\x0C", "\x01", "\x0C", "\x01", "Adding Super BBS features!   "},
    {7, {}, "@PAUSE@", {}, "@PAUSE@", "Adding WildCat! features!     "},
    {8, "\x05\x0C\x02\x03", "\x10", "\x05\x0C\x02\x03", "\x10", "Adding Spitfire features!   "},
    {9, {}, "@9", {}, "@9", "Adding Telegard 2.x features! "},
    {10, {}, "\x01", {}, "\x01", "Adding Remote Access features!      "},
    {11, {}, {}, {}, {}, {}},   // beyond the table: as unlisted
    {255, {}, {}, {}, {}, {}},  //
};

std::string Line(const std::optional<std::string>& code) { return code ? *code + "\r\n" : ""; }

// Both bulletins written into the current directory on drive C:, the status
// line drawn on a screen whose row 16 is full of 'x' beforehand, so that a
// text shows exactly how far it reaches.
class BbsCodesTest : public BbsFixture {
 protected:
  BbsCodesTest() {
    state_.Config = GeneratorDefaults();
    state_.Config.AnsiFileName = "BREVLIN.ANS";
    state_.Config.AsciiFileName = "BREVLIN.TXT";
  }

  void Write(int bbsType) {
    state_.Config.BbsType = static_cast<std::uint8_t>(bbsType);
    Screen() = platform::TextScreen();
    for (int x = 1; x <= 80; ++x) Screen().At(x, 16).ch = 'x';
    StatusScreen screen(StatusScreen::Output::kScreen, true);
    WriteAnsiDisplayFile(state_, screen);
    ansiStatus_ = Row16();
    WriteAsciiDisplayFile(state_, screen);
  }

  static std::string Row16() {
    std::string row;
    for (int x = 11; x <= 80; ++x) row += static_cast<char>(Screen().At(x, 16).ch);
    return row;
  }

  RunState state_;
  std::string ansiStatus_;
};

TEST_F(BbsCodesTest, EveryBbsProgramGetsItsCodesInBothBulletinsAndItsStatusText) {
  Write(0);
  const std::string plainAnsi = tree_.ReadFile("brevlin.ans");
  const std::string plainAscii = tree_.ReadFile("brevlin.txt");
  ASSERT_EQ(plainAnsi.substr(0, 6), "\x1b[?7h\x1b");
  ASSERT_EQ(plainAscii.substr(0, 5), " \r\n \xDA");

  for (const Codes& c : kEveryBbsProgram) {
    const std::size_t sleepsBefore = clock_.Sleeps().size();
    Write(c.bbsType);
    const std::string which = "BbsType " + std::to_string(c.bbsType);
    EXPECT_EQ(tree_.ReadFile("brevlin.ans"), Line(c.ansiFirst) + plainAnsi + Line(c.ansiLast))
        << which;
    EXPECT_EQ(tree_.ReadFile("brevlin.txt"), Line(c.asciiFirst) + plainAscii + Line(c.asciiLast))
        << which;

    // 700 ms before the ANSI file; before its status text 700 ms for Spitfire,
    // 1000 ms for the others; 700 ms before the ASCII file and 1000 ms after.
    std::vector<std::uint32_t> waits = {700};
    if (c.status) waits.push_back(c.bbsType == 8 ? 700 : 1000);
    waits.insert(waits.end(), {700, 1000});
    const auto sleeps = clock_.Sleeps();
    EXPECT_EQ(
        std::vector<std::uint32_t>(sleeps.begin() + static_cast<long>(sleepsBefore), sleeps.end()),
        waits)
        << which;

    const std::string shown = c.status.value_or("Creating ANSI Display File");
    EXPECT_EQ(ansiStatus_.substr(0, shown.size() + 1), shown + "x") << which;
  }
}

// A remote system may name itself after a BBS code ("@HANGUP@" hangs up
// everyone who reads the statistics on a PCBoard): in both bulletins the
// codes of the configured BBS program lose their lead characters in the
// remote texts, byte for byte, while the BBS's own codes stay.
TEST(RemoteTextCodesTest, CodesInRemoteTextsAreBrokenForTheirOwnBbs) {
  struct Case {
    std::uint8_t bbsType;
    std::string shown;  // what the remote name becomes
  };
  const std::string remote = "@HANGUP@|CLS|%CL^X`1";
  const std::vector<Case> cases = {
      {0, remote},                  // no BBS program: nothing acts on codes
      {1, "@HANGUP@ CLS %CL^X`1"},  // Nexus
      {2, "@HANGUP@ CLS  CL X`1"},  // Renegade
      {3, " HANGUP |CLS|%CL^X`1"},  // TriBBS
      {4, " HANGUP |CLS|%CL^X`1"},  // FeatherNet
      {5, " HANGUP |CLS|%CL^X`1"},  // PCBoard
      {6, remote},                  // Super BBS: control bytes only
      {7, " HANGUP |CLS|%CL^X`1"},  // WildCat!
      {8, remote},                  // Spitfire: control bytes only
      {9, " HANGUP  CLS %CL^X 1"},  // Telegard
      {10, remote},                 // Remote Access: control bytes only
  };
  LastCallRecord node;
  node.InName = remote;
  node.InSystem = "Sys";
  node.OutName = remote;
  node.OutSystem = "Sys";
  for (const Case& c : cases) {
    const BbsCodes codes = CodesForBbs(c.bbsType);
    for (const auto& [text, last] :
         {std::pair{AnsiDisplayText(c.bbsType, node, {}, "3.00"), codes.ansiLast},
          std::pair{AsciiDisplayText(c.bbsType, node, {}, "3.00"), codes.asciiLast}}) {
      std::size_t names = 0;
      for (std::size_t at = text.find("HANGUP"); at != std::string::npos;
           at = text.find("HANGUP", at + 1), ++names) {
        EXPECT_EQ(text.substr(at - 1, remote.size()), c.shown) << int{c.bbsType};
      }
      EXPECT_EQ(names, 2u) << int{c.bbsType};
      if (last) {
        EXPECT_NE(text.find(*last), std::string::npos) << "the BBS's own code stays";
      }
    }
  }
}

}  // namespace
}  // namespace stats
