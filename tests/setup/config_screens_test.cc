#include "setup/config_screens.h"

#include <gtest/gtest.h>

#include "../screen/screen_test.h"
#include "../support/temp_tree.h"
#include "config_bytes.h"
#include "platform/keyboard.h"

namespace setup {
namespace {

namespace key = platform::key;
namespace cfg = setuptest::cfg;
using platform::TextScreen;
using screentest::Attrs;
using screentest::Chars;
using screentest::Repeat;
using setuptest::RecordBytes;

// The main configuration screen's inside begins at column 11, row 10: entry n
// stands on screen row 10 + n, its label at column 12, its value at 34.
int MainRow(int n) { return 10 + n; }
constexpr int kLabelX = 12, kValueX = 34;
// The message base screen's inside begins at column 13, row 13.
int BaseRow(int n) { return 13 + n; }
constexpr int kBaseValueX = 36;

// A record as a sysop might have it: both flags on, a JAM base, an address.
RecordBytes Typical() {
  RecordBytes r;
  r.Byte(cfg::kBbsType, 1)
      .Text(cfg::kBbsName, "Ostrevel BBS")
      .Byte(cfg::kMsgFormat, 2)
      .Byte(cfg::kMsgBaseKind, 3)
      .Byte(cfg::kLastCallNode, 4)
      .Byte(cfg::kSendMessage, 1)
      .Byte(cfg::kCreateFiles, 1)
      .Text(cfg::kMsgTo, "Sysop")
      .Text(cfg::kMsgBasePath, "J:\\JAM\\PRIVATE")
      .Text(cfg::kAnsiFileName, "H:\\NEXUS\\BREVLIN.ANS")
      .Text(cfg::kAsciiFileName, "H:\\NEXUS\\BREVLIN.TXT")
      .Address(1, 2, 3, 0);
  // Bytes behind the texts and in the reserved area are kept by a save.
  r.Byte(cfg::kBbsName + 30, 0xEE).Byte(600, 0x5A);
  return r;
}

class ConfigScreensTest : public screentest::ScreenTest {
 protected:
  void WriteConfig(const RecordBytes& record) { tree.WriteFile("BREVLIN.CFG", record.bytes()); }
  // The file as written by the test, or as created by the program (new names
  // are lower case on the host).
  std::string ConfigOnDisk() const {
    return tree.ReadFile(tree.Exists("BREVLIN.CFG") ? "BREVLIN.CFG" : "brevlin.cfg");
  }

  void Down(int n = 1) {
    for (int i = 0; i < n; ++i) keys.PressExtended(key::kDown);
  }
  void Up(int n = 1) {
    for (int i = 0; i < n; ++i) keys.PressExtended(key::kUp);
  }
  void Del(int n) {
    for (int i = 0; i < n; ++i) keys.PressExtended(key::kDel);
  }
  void Enter() { keys.Press(key::kEnter); }
  void Esc() { keys.Press(key::kEscape); }
  // A new script, for the next case of a table.
  void NewScript() { keys = screentest::WatchingKeyboard(); }

  // Runs the screen; every scripted key must be used.
  void Run() {
    EditConfiguration(record);
    EXPECT_TRUE(keys.Exhausted());
  }

  // The number of the entry drawn in white on blue.
  static int CurrentEntry(const TextScreen& screen, int (*row)(int), int x, int entries) {
    int current = 0;
    for (int n = 1; n <= entries; ++n) {
      if (screen.At(x, row(n)).attr == 0x1F) current = current == 0 ? n : -1;
    }
    return current;
  }

  testsupport::TempTree tree;
  testsupport::ScopedCurrentDir cwd{tree.Root()};
  stats::ConfigRecord record;
};

TEST_F(ConfigScreensTest, CreatesTheFileWithTheSetupDefaultsAfterYes) {
  keys.Type("y");
  Esc();
  Run();
  EXPECT_EQ(ConfigOnDisk(), setuptest::SetupDefaultBytes());
  EXPECT_EQ(Chars(keys.seen[1], kValueX, MainRow(1), kValueX + 17), "A new Brevlin BBS ");
}

TEST_F(ConfigScreensTest, NoCreatesNothingAndShowsNoScreen) {
  keys.Type("n");
  Run();
  EXPECT_FALSE(tree.Exists("BREVLIN.CFG"));
  EXPECT_FALSE(tree.Exists("brevlin.cfg"));
  ASSERT_EQ(keys.seen.size(), 1u);
  EXPECT_EQ(Chars(keys.seen[0], 17, 13, 61), "Error opening BREVLIN.CFG.  Create file now? ");
  EXPECT_EQ(platform::Screen().At(12, 11).ch, ' ');
}

// A file too short for the record (a write that never finished) is put
// aside under a free name and created anew after Yes; No changes nothing.
TEST_F(ConfigScreensTest, AFileTooShortIsKeptAsideAndCreatedAnew) {
  const struct {
    const char* name;
    bool earlierCopy;  // a BREVLIN.BAD of an earlier time is there
    const char* answer;
    const char* question;
    const char* keptAs;  // nullptr: nothing changes
  } cases[] = {
      {"Yes", false, "y", "BREVLIN.CFG is too short.  Keep it as BREVLIN.BAD and create it anew? ",
       "brevlin.bad"},
      {"Yes with an earlier copy", true, "y",
       "BREVLIN.CFG is too short.  Keep it as BREVLIN.B01 and create it anew? ", "brevlin.b01"},
      {"No", false, "n", "BREVLIN.CFG is too short.  Keep it as BREVLIN.BAD and create it anew? ",
       nullptr},
  };
  const std::string shortFile = "\x01\x0cOstrevel";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempTree dir;
    testsupport::ScopedCurrentDir inDir(dir.Root());
    dir.WriteFile("BREVLIN.CFG", shortFile);
    if (c.earlierCopy) dir.WriteFile("BREVLIN.BAD", "earlier");
    NewScript();
    keys.Type(c.answer);
    if (c.keptAs) Esc();
    Run();
    const std::string question = c.question;
    const int x = 37 - static_cast<int>(question.size()) / 2 + 2;  // the box text's column
    EXPECT_EQ(Chars(keys.seen[0], x, 13, x + static_cast<int>(question.size()) - 1), question);
    if (c.keptAs) {
      EXPECT_EQ(dir.ReadFile(c.keptAs), shortFile);
      EXPECT_EQ(dir.ReadFile("BREVLIN.CFG"), setuptest::SetupDefaultBytes());
      EXPECT_EQ(record.BbsName, "A new Brevlin BBS");
    } else {
      EXPECT_EQ(dir.ReadFile("BREVLIN.CFG"), shortFile);
      EXPECT_FALSE(dir.Exists("brevlin.bad"));
    }
    if (c.earlierCopy) {
      EXPECT_EQ(dir.ReadFile("BREVLIN.BAD"), "earlier");
    }
  }
}

TEST_F(ConfigScreensTest, MainScreenLabelsAndValues) {
  RecordBytes r = Typical();
  r.Byte(cfg::kSendMessage, 0).Text(cfg::kBbsName, "%141%Ostrevel");
  WriteConfig(r);
  Esc();
  Run();
  const TextScreen& shown = keys.seen[0];
  EXPECT_EQ(Chars(shown, 10, 9, 70),
            "\xD5\xCD\xB5 Edit Configuration \xC6" + Repeat(0xCD, 36) + "\xB8");
  const char* labels[] = {"BBS Name            :", "BBS Type            :", "Node # for Last Call:",
                          "Send Message?       :", "Message Base Setup   ", "Create File?        :",
                          "File Definitions     "};
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(Chars(shown, kLabelX, MainRow(n), kLabelX + 20), labels[n - 1]) << n;
  }
  EXPECT_EQ(Attrs(shown, kLabelX, MainRow(1), kLabelX), "\x1F");  // current
  EXPECT_EQ(Attrs(shown, kLabelX, MainRow(2), kLabelX), "\x07");
  EXPECT_EQ(Attrs(shown, kLabelX, MainRow(5), kLabelX + 20), Repeat(0x08, 21));  // disabled
  EXPECT_EQ(Attrs(shown, kLabelX, MainRow(7), kLabelX), "\x07");
  // The name's colour code is shown as a colour, padded to 35 visible cells.
  EXPECT_EQ(Chars(shown, kValueX, MainRow(1), kValueX + 35), "Ostrevel" + Repeat(' ', 28));
  EXPECT_EQ(Attrs(shown, kValueX, MainRow(1), kValueX), "\x1E");
  EXPECT_EQ(Chars(shown, kValueX, MainRow(2), kValueX + 12), "Nexus        ");
  EXPECT_EQ(Chars(shown, kValueX, MainRow(3), kValueX + 2), "4  ");
  EXPECT_EQ(Chars(shown, kValueX, MainRow(4), kValueX + 2), "No ");
  EXPECT_EQ(Chars(shown, kValueX, MainRow(6), kValueX + 2), "Yes");
  EXPECT_EQ(Attrs(shown, kValueX, MainRow(6), kValueX + 2), "\x03\x03\x03");
  EXPECT_EQ(Chars(shown, kValueX - 2, MainRow(5), kValueX + 5), Repeat(' ', 8));
  // The help line.
  EXPECT_EQ(Chars(shown, 1, 25, 40), "Esc=Exit The name of your Bulletin Board");
  EXPECT_EQ(Attrs(shown, 1, 25, 10), "\x0E\x0E\x0E\x07\x07\x07\x07\x07\x07\x0E");
}

TEST_F(ConfigScreensTest, HelpLineOfEveryEntryOfTheThreeScreens) {
  const char* main[] = {
      "The name of your Bulletin Board",
      "The type of BBS software that you are using",
      "Node number to process for Last Call information",
      "Should Brevlin send a message?",
      "Message base definition for the optional message sending",
      "Should Brevlin create the output file?",
      "Define the path\\filename(s) for optional files",
  };
  const char* base[] = {
      "JAM, Squish, or *.MSG",
      "For *.MSG this is the PATH, for JAM/Squish this is PATH\\FILENAME",
      "Local, Echomail, or Netmail",
      "Name placed in the TO field of the message",
      "Is this message to be flagged as private?",
      "Your address (used for origin line and netmail messages)",
  };
  const char* names[] = {
      "This filename is the output in ANSI format",
      "This filename is the output in ASCII format",
  };
  WriteConfig(Typical());
  std::vector<std::string> expected;
  // Down over the main screen and round to entry 5, into the message base
  // screen and over it, back to entry 7, into the file names screen, and out.
  for (int n = 1; n <= 7; ++n) expected.push_back(main[n - 1]);
  for (int n = 1; n <= 5; ++n) expected.push_back(main[n - 1]);
  Down(11);
  Enter();
  for (int n = 1; n <= 6; ++n) expected.push_back(base[n - 1]);
  Down(5);
  Esc();
  for (int n = 5; n <= 7; ++n) expected.push_back(main[n - 1]);
  Down(2);
  Enter();
  for (int n = 1; n <= 2; ++n) expected.push_back(names[n - 1]);
  Down();
  Esc();
  expected.push_back(main[6]);
  Esc();
  Run();
  ASSERT_EQ(keys.seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string line = "Esc=Exit " + std::string(expected[i]);
    EXPECT_EQ(Chars(keys.seen[i], 1, 25, 80), line + std::string(80 - line.size(), ' ')) << i;
    EXPECT_EQ(Attrs(keys.seen[i], 1, 25, 80), "\x0E\x0E\x0E" + Repeat(0x07, 6) + Repeat(0x0E, 71))
        << i;
  }
}

TEST_F(ConfigScreensTest, UpAndDownSkipDisabledEntries) {
  const struct {
    const char* name;
    std::uint8_t send, create;
    bool down;
    std::vector<int> visited;  // the current entry after each key
  } cases[] = {
      {"Down skips the message base entry", 0, 1, true, {2, 3, 4, 6, 7, 1}},
      {"Down skips the file names entry", 1, 0, true, {2, 3, 4, 5, 6, 1}},
      {"Up from the first goes to the last enabled", 1, 0, false, {6, 5, 4}},
      {"Up skips the message base entry", 0, 1, false, {7, 6, 4}},
  };
  for (const auto& c : cases) {
    WriteConfig(Typical().Byte(cfg::kSendMessage, c.send).Byte(cfg::kCreateFiles, c.create));
    NewScript();
    const int moves = static_cast<int>(c.visited.size());
    if (c.down) {
      Down(moves);
    } else {
      Up(moves);
    }
    Esc();
    Run();
    std::vector<int> visited;
    for (std::size_t i = 1; i < keys.seen.size(); ++i) {
      visited.push_back(CurrentEntry(keys.seen[i], MainRow, kLabelX, 7));
    }
    EXPECT_EQ(visited, c.visited) << c.name;
  }
}

TEST_F(ConfigScreensTest, RefusedTogglesShowTheirMessageAndChangeNothing) {
  const struct {
    std::uint8_t send, create;
    int entry;
    int downs;  // from entry 1, over the enabled entries
    const char* message;
  } cases[] = {
      {0, 1, 6, 4, "Cannot disable file creation when message creation is disabled."},
      {1, 0, 4, 3, "Cannot disable message creation when file creation is disabled."},
  };
  for (const auto& c : cases) {
    const RecordBytes r =
        Typical().Byte(cfg::kSendMessage, c.send).Byte(cfg::kCreateFiles, c.create);
    WriteConfig(r);
    env.sleeps.clear();
    env.screens.clear();
    NewScript();
    Down(c.downs);
    Enter();
    Esc();
    Run();
    ASSERT_EQ(env.sleeps, std::vector<std::uint32_t>{3000});
    EXPECT_EQ(Chars(env.screens[0], 8, 13, 70), c.message);
    EXPECT_EQ(record.SendMessage, c.send);
    EXPECT_EQ(record.CreateFiles, c.create);
    // Back in the list the entry is current again, and leaving asks nothing.
    EXPECT_EQ(CurrentEntry(keys.seen.back(), MainRow, kLabelX, 7), c.entry);
    EXPECT_EQ(ConfigOnDisk(), r.bytes());
  }
}

TEST_F(ConfigScreensTest, SwitchingMessagesOffDisablesTheMessageBaseEntry) {
  WriteConfig(Typical());
  Down(3);
  Enter();  // Send Message? -> No
  Down();   // skips entry 5
  Esc();
  keys.Type("n");  // Save Changes? No
  Run();
  const TextScreen& afterToggle = keys.seen[4];
  EXPECT_EQ(Chars(afterToggle, kValueX, MainRow(4), kValueX + 2), "No ");
  EXPECT_EQ(Attrs(afterToggle, kLabelX, MainRow(5), kLabelX), "\x08");
  EXPECT_EQ(CurrentEntry(keys.seen[5], MainRow, kLabelX, 7), 6);
  EXPECT_EQ(Chars(keys.seen[6], 32, 13, 45), "Save Changes? ");
  EXPECT_EQ(ConfigOnDisk(), Typical().bytes()) << "No writes nothing";
}

TEST_F(ConfigScreensTest, BbsListStoresTheChosenType) {
  WriteConfig(Typical());
  Down();
  Enter();
  Down(2);  // Nexus, Spitfire, PCboard
  Enter();
  Esc();
  keys.Type("y");
  Run();
  const TextScreen& list = keys.seen[2];
  EXPECT_EQ(Chars(list, 40, 8, 57), "\xD5\xCD\xB5 BBS \xC6" + Repeat(0xCD, 8) + "\xB8");
  const char* names[] = {"Nexus        ", "Spitfire     ", "PCboard      ", "Renegade     ",
                         "Telegard     ", "Wildcat!     ", "Remote Access", "TriBBS       ",
                         "FeatherNet   ", "SuperBBS     ", "UNLISTED     "};
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(Chars(list, 42, 9 + n, 54), names[n - 1]) << n;
  EXPECT_EQ(Chars(list, 1, 25, 10), "Esc=Exit  ");
  // The main screen's frame is inactive while the list is open.
  EXPECT_EQ(Attrs(list, 10, 9, 12), "\x08\x08\x08");
  EXPECT_EQ(Attrs(list, 13, 9, 13), "\x07");
  const TextScreen& back = keys.seen[5];
  EXPECT_EQ(Chars(back, kValueX, MainRow(2), kValueX + 12), "PCboard      ");
  EXPECT_EQ(Attrs(back, 10, 9, 12), "\x03\x03\x03");
  EXPECT_EQ(ConfigOnDisk(), Typical().Byte(cfg::kBbsType, 5).bytes());
}

TEST_F(ConfigScreensTest, ChoosingThePresentTypeIsNoChange) {
  WriteConfig(Typical());
  Down();
  Enter();
  Enter();  // Nexus again
  Esc();
  Run();
  EXPECT_EQ(keys.seen.size(), 4u) << "no Save Changes? question";
}

TEST_F(ConfigScreensTest, BbsListStartsAtItsFirstEntryWhateverTheType) {
  WriteConfig(Typical().Byte(cfg::kBbsType, 5));  // PCboard, the third entry
  Down();
  Enter();
  Enter();  // the first entry: Nexus
  Esc();
  keys.Type("y");
  Run();
  const TextScreen& list = keys.seen[2];
  EXPECT_EQ(Attrs(list, 42, 10, 54), Repeat(0x1F, 13));
  EXPECT_EQ(Attrs(list, 42, 12, 54), Repeat(0x07, 13));
  EXPECT_EQ(ConfigOnDisk(), Typical().bytes());
}

TEST_F(ConfigScreensTest, EditedNameIsSavedAtItsOffset) {
  WriteConfig(Typical());
  Enter();
  keys.PressExtended(key::kEnd);
  keys.Type(" North");
  Enter();
  Esc();
  keys.Type("y");
  Run();
  const TextScreen& editing = keys.seen[1];
  EXPECT_EQ(Chars(editing, 32, MainRow(1), 32), ">");
  EXPECT_EQ(Attrs(editing, 32, MainRow(1), 32), "\x09");
  EXPECT_EQ(Attrs(editing, kLabelX, MainRow(1), kLabelX), "\x07");
  EXPECT_EQ(Chars(editing, kValueX, MainRow(1), kValueX + 12), "Ostrevel BBS\xB0");
  const std::string saved = ConfigOnDisk();
  ASSERT_EQ(saved.size(), 665u);
  EXPECT_EQ(saved, Typical().Text(cfg::kBbsName, "Ostrevel BBS North").bytes());
}

TEST_F(ConfigScreensTest, EditingTheNameToTheSameTextIsNoChange) {
  WriteConfig(Typical());
  Enter();
  keys.PressExtended(key::kEnd);
  keys.Type("x");
  keys.Press(key::kBackspace);
  Enter();
  Esc();
  Run();
  EXPECT_EQ(keys.seen.size(), 6u) << "no Save Changes? question";
  EXPECT_EQ(ConfigOnDisk(), Typical().bytes());
}

TEST_F(ConfigScreensTest, NodeNumberOutsideItsBoundsStaysAsItWas) {
  const struct {
    const char* typed;
    std::uint8_t node;
  } cases[] = {{"120", 4}, {"0", 4}, {"12", 12}};
  for (const auto& c : cases) {
    WriteConfig(Typical());
    NewScript();
    Down(2);
    Enter();
    Del(1);
    keys.Type(c.typed);
    Enter();
    Esc();
    keys.Type("y");
    EditConfiguration(record);
    EXPECT_EQ(record.LastCallNode, c.node) << c.typed;
  }
}

// Opens the message base screen (entry 5) of a record with messages on.
class MessageBaseScreenTest : public ConfigScreensTest {
 protected:
  void OpenMessageBase() {
    Down(4);
    Enter();
  }
  void LeaveAndSave() {
    Esc();
    Esc();
    keys.Type("y");
  }
};

TEST_F(MessageBaseScreenTest, LabelsAndValues) {
  WriteConfig(Typical().Byte(cfg::kMsgFormat, 0).Byte(cfg::kMsgBaseKind, 0));
  OpenMessageBase();
  Esc();
  Esc();
  Run();
  const TextScreen& shown = keys.seen[5];
  EXPECT_EQ(Chars(shown, 12, 12, 72),
            "\xD5\xCD\xB5 Edit Message Base \xC6" + Repeat(0xCD, 37) + "\xB8");
  const char* rows[] = {
      "Message Format      : ERROR!",   "Message Base        : J:\\JAM\\PRIVATE",
      "Message Base Type   : ERROR!  ", "Message To          : Sysop",
      "Private?            : No ",      "Your Address        : 1:2/3",
  };
  for (int n = 1; n <= 6; ++n) {
    const std::string row = rows[n - 1];
    EXPECT_EQ(Chars(shown, 14, BaseRow(n), 14 + static_cast<int>(row.size()) - 1), row) << n;
  }
  EXPECT_EQ(Chars(shown, 1, 25, 30), "Esc=Exit JAM, Squish, or *.MSG");
}

TEST_F(MessageBaseScreenTest, StepsAndTogglesAreChanges) {
  WriteConfig(Typical().Byte(cfg::kMsgFormat, 0));
  OpenMessageBase();
  Enter();  // format 0 -> 1
  Down(2);
  Enter();  // kind 3 -> 1
  Down(2);
  Enter();  // private
  LeaveAndSave();
  Run();
  EXPECT_EQ(Chars(keys.seen[6], kBaseValueX, BaseRow(1), kBaseValueX + 5), "*.MSG ");
  EXPECT_EQ(ConfigOnDisk(), Typical()
                                .Byte(cfg::kMsgFormat, 1)
                                .Byte(cfg::kMsgBaseKind, 1)
                                .Byte(cfg::kMsgPrivate, 1)
                                .bytes());
}

TEST_F(MessageBaseScreenTest, PrivateFlagAloneAsksToSave) {
  WriteConfig(Typical());
  OpenMessageBase();
  Down(4);
  Enter();
  Esc();
  Esc();
  keys.Type("n");
  Run();
  EXPECT_EQ(Chars(keys.seen.back(), 32, 13, 45), "Save Changes? ");
  EXPECT_EQ(ConfigOnDisk(), Typical().bytes());
}

TEST_F(MessageBaseScreenTest, Address) {
  const struct {
    std::string typed;
    core::FidoAddress saved;
    std::string shown;  // afterwards: the address as it will be saved
  } cases[] = {
      {"2:250/100.5", {2, 250, 100, 5}, "2:250/100.5"},
      {"2/3", {1, 2, 3, 0}, "1:2/3"},  // no zone: the address stays
      {"0:5/6", {1, 2, 3, 0}, "1:2/3"},
      {"", {0, 0, 0, 0}, ""},  // the empty text clears it
      {"01:02/03.4.5", {1, 2, 3, 0}, "1:2/3"},
  };
  for (const auto& c : cases) {
    WriteConfig(Typical());
    NewScript();
    OpenMessageBase();
    Down(5);
    Enter();
    Del(5);
    keys.Type(c.typed);
    Enter();
    LeaveAndSave();
    EditConfiguration(record);
    EXPECT_TRUE(keys.Exhausted()) << c.typed << ": an address edit is always a change";
    // The screen before the first Esc, after the keys up to the edit's Enter.
    const TextScreen& after = keys.seen[17 + c.typed.size()];
    EXPECT_EQ(Chars(after, kBaseValueX, BaseRow(6), kBaseValueX + 19),
              c.shown + std::string(20 - c.shown.size(), ' '))
        << c.typed;
    const std::string saved = ConfigOnDisk();
    EXPECT_EQ(saved,
              Typical().Address(c.saved.Zone, c.saved.Net, c.saved.Node, c.saved.Point).bytes())
        << c.typed;
  }
}

TEST_F(MessageBaseScreenTest, StarMsgBasePathGetsATrailingBackslash) {
  const struct {
    std::uint8_t format;
    const char* saved;
  } cases[] = {{1, "C:\\MAIL\\NET\\"}, {2, "C:\\MAIL\\NET"}};
  for (const auto& c : cases) {
    WriteConfig(Typical().Byte(cfg::kMsgFormat, c.format).Text(cfg::kMsgBasePath, ""));
    NewScript();
    OpenMessageBase();
    Down();
    Enter();
    keys.Type("c:\\mail\\net");
    Enter();
    LeaveAndSave();
    Run();
    EXPECT_EQ(record.MsgBasePath, c.saved);
  }
}

// Ctrl+End blanks the rest of a field, and a shorter text typed at its start
// leaves those blanks behind it: they are not part of a path, a file name or
// an address, and are not saved.
TEST_F(MessageBaseScreenTest, FieldsClearedWithCtrlEndAreSavedWithoutTheirBlanks) {
  const struct {
    const char* name;
    std::uint8_t format;
    int entry;  // of the message base screen; 0: the ANSI file name
    const char* typed;
    std::size_t field;  // the text field saved, or cfg::kZone for the address
    const char* savedText;
    core::FidoAddress savedAddress;
  } cases[] = {
      {"JAM base path",
       2,
       2,
       "C:\\MAIL\\JAM\\STATS",
       cfg::kMsgBasePath,
       "C:\\MAIL\\JAM\\STATS",
       {}},
      {"*.MSG directory", 1, 2, "C:\\MAIL\\NET", cfg::kMsgBasePath, "C:\\MAIL\\NET\\", {}},
      {"*.MSG directory cleared", 1, 2, "", cfg::kMsgBasePath, "", {}},
      {"ANSI file name", 2, 0, "NEW.ANS", cfg::kAnsiFileName, "NEW.ANS", {}},
      {"address with a point", 2, 6, "2:5/7.4", cfg::kZone, "", {2, 5, 7, 4}},
      {"address without a point", 2, 6, "2:5/7", cfg::kZone, "", {2, 5, 7, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Texts longer than what is typed, so that blanks are left behind it.
    RecordBytes before = Typical();
    before.Byte(cfg::kMsgFormat, c.format)
        .Text(cfg::kMsgBasePath, "J:\\JAM\\PRIVATE\\LONGER\\NAME")
        .Text(cfg::kAnsiFileName, "H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS")
        .Address(1, 2, 3, 4567);
    WriteConfig(before);
    NewScript();
    if (c.entry == 0) {
      Down(6);
      Enter();
    } else {
      OpenMessageBase();
      Down(c.entry - 1);
    }
    Enter();
    keys.PressExtended(key::kCtrlEnd);
    keys.Type(c.typed);
    Enter();
    LeaveAndSave();
    Run();
    RecordBytes saved = before;
    if (c.field == cfg::kZone) {
      saved.Address(c.savedAddress.Zone, c.savedAddress.Net, c.savedAddress.Node,
                    c.savedAddress.Point);
    } else {
      // The bytes behind the new text keep what the longer one left there.
      saved.Text(c.field, c.savedText);
    }
    EXPECT_EQ(ConfigOnDisk(), saved.bytes());
  }
}

TEST_F(ConfigScreensTest, FileNamesAreEditedInUpperCase) {
  WriteConfig(Typical());
  Down(6);
  Enter();
  Down();
  Enter();
  keys.PressExtended(key::kEnd);
  for (int i = 0; i < 3; ++i) keys.Press(key::kBackspace);
  keys.Type("asc");
  Enter();
  Esc();
  Esc();
  keys.Type("y");
  Run();
  const TextScreen& shown = keys.seen[8];
  EXPECT_EQ(Chars(shown, 12, 13, 72),
            "\xD5\xCD\xB5 Edit Filenames \xC6" + Repeat(0xCD, 40) + "\xB8");
  EXPECT_EQ(Chars(shown, 14, 15, 42), "ANSI Filename       : H:\\NEXU");
  EXPECT_EQ(ConfigOnDisk(), Typical().Text(cfg::kAsciiFileName, "H:\\NEXUS\\BREVLIN.ASC").bytes());
}

}  // namespace
}  // namespace setup
