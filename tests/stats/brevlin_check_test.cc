// brevlin --check and --quiet, run as cron or a sysop at a shell runs them:
// the built program, no terminal, a BBS tree on a mapped drive C:.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/text.h"
#include "mailer_files.h"
#include "msgbase/message_area.h"
#include "stats/config_record.h"
#include "stats/exit_codes.h"
#include "support/le_bytes.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempTree;
using namespace testing_files;

// Builds a small BBS tree with a mailer directory, a message area and a configuration, starts the
// built brevlin in it, and compares exit codes, printed lines and the files left behind. A BbsTree
// begins as a set-up in which a run succeeds; a test then changes it through tree_, config_ or
// env_, and a change to config_ reaches the program only once WriteConfig has put it on disk. A
// table test makes a fresh BbsTree for each case, so no case meets another's leavings. Where check
// and run are compared the check goes first, since a successful run changes the tree.
constexpr const char* kOldDay = "Monday January 1, 1990";

// A tree in which a run succeeds and posts a report: BREVLIN.CFG in C:\BBS,
// the mailer in C:\IM, a *.MSG area, a remembered day long past.
struct BbsTree {
  // Fills config_ in memory only. BREVLIN.CFG is not in the tree until WriteConfig is called, so a
  // test can still change fields before that.
  BbsTree() {
    config_ = GeneratorDefaults();
    // BREVLIN_DRIVE_C below makes the tree's root drive C:, so C:\BBS\DISPLAY is bbs/display. The
    // DOS path is upper case and the directory lower case, which makes the program match the two
    // spellings.
    config_.AnsiFileName = "C:\\BBS\\DISPLAY\\BREVLIN.ANS";
    config_.AsciiFileName = "C:\\BBS\\DISPLAY\\BREVLIN.TXT";
    config_.MsgFormat = MessageFormat::kMsgDir;
    config_.MsgBaseKind = MessageBaseKind::kNetmail;
    config_.MsgBasePath = "C:\\MAIL\\STATS";
    tree_.MakeDir("bbs/display");
    tree_.MakeDir("mail/stats");
    // IM only leads to FD.SYS; the system directory in which the task files are looked for is the
    // one FD.SYS holds. The two agree here, and some cases below set them apart.
    tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\IM\\"));
    tree_.WriteFile("im/LASTCALL.IM", TaskFileBytes({"Ann", "Ann's Place", "", "", {}, {}}));
    // Any remembered day other than today makes a report due, so the date only has to be one the
    // test can never run on.
    tree_.WriteFile("bbs/brevlin.dat", std::string(kOldDay) + "\r\n");
    // The state directory is placed in the tree but not made, so the MSGID serial file stays out
    // of the user's own state and a Snapshot would show its creation.
    env_ = {{"IM", "C:\\IM"},
            {"BREVLIN_DRIVE_C", tree_.Root().string()},
            {"BREVLIN_STATE_DIR", (tree_ / "state").string()}};
  }

  // Encodes config_ as it stands now and replaces BREVLIN.CFG. A later change to a field needs
  // another call, or the program reads the older record.
  void WriteConfig() {
    const auto bytes = EncodeConfigRecord(config_);
    tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
  }

  // Starts in bbs, where the program looks for BREVLIN.CFG and brevlin.dat by bare name. env_ is
  // read at the call, so a case may still add, change or erase a variable.
  ProgramResult RunBrevlin(std::vector<std::string> args) {
    return RunProgram("brevlin", args, tree_ / "bbs", env_);
  }

  // As the user cron runs it as, whom permission bits stop: as root, the
  // user nobody (the tree is opened to everyone first, but for `closed`,
  // the directories and files that user may not write).
  ProgramResult RunBrevlinAsCronUser(std::vector<std::string> args,
                                     const std::vector<std::string>& closed) {
    namespace fs = std::filesystem;
    // Opening everything first also undoes the bits of an earlier call on the same tree, so check
    // and run can be made one after the other with the same closed list.
    for (const auto& entry : fs::recursive_directory_iterator(tree_.Root())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
    }
    // The iterator visits what is below the root but not the root itself, which the other user
    // must also be able to pass through.
    fs::permissions(tree_.Root(), fs::perms::all);
    for (const std::string& path : closed) {
      // A closed directory keeps its read and search bits (0555): files in it can be found but
      // none added. A closed file can still be read (0444). The path must exist, because this form
      // of permissions throws when it does not.
      fs::permissions(tree_ / path,
                      fs::is_directory(tree_ / path) ? fs::perms(0555) : fs::perms(0444));
    }
    // Without root the bits already stop the caller, and changing to another user would not be
    // permitted anyway.
    if (::geteuid() != 0) return RunBrevlin(args);
    // The options of setpriv and the program's path go in front of brevlin's own arguments:
    // {"--check"} becomes --reuid, --regid, --clear-groups, the path, --check. Clearing the groups
    // matters because a group kept from root could still grant access.
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups",
                               testsupport::ProgramPath("brevlin").string()});
    return RunProgram("/usr/bin/setpriv", args, tree_ / "bbs", env_);
  }

  // Every file of the tree with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    // Keyed by path relative to the root. A directory is entered with "/" in place of bytes, so
    // one that was added or removed changes the map as a file would. Times and permission bits are
    // not compared.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree_.Root())) {
      const std::string relative = std::filesystem::relative(entry.path(), tree_.Root()).string();
      files[relative] = entry.is_regular_file() ? testsupport::ReadHostFile(entry.path()) : "/";
    }
    return files;
  }

  TempTree tree_;
  ConfigRecord config_;
  std::map<std::string, std::string> env_;
};

// Inheriting the tree lets a TEST_F body use tree_, config_ and the run methods directly, while
// the same BbsTree can still be made by itself for a table case.
class BrevlinCheck : public ::testing::Test, public BbsTree {};

TEST_F(BrevlinCheck, OnAGoodTreeEveryLineIsOkAndNothingChanges) {
  WriteConfig();
  // An ASCII bulletin that is already there should be reported as writable, while the ANSI one,
  // which is absent, should be reported as to be created. Its text must also survive the check.
  tree_.WriteFile("bbs/display/brevlin.txt", "yesterday's bulletin");
  const auto before = Snapshot();
  const ProgramResult r = RunBrevlin({"--check"});
  EXPECT_EQ(r.exitCode, kExitOk) << r.out;
  EXPECT_EQ(r.err, "");
  const std::string root = tree_.Root().string();
  // Each expected line includes its line end, so extra words after it would not match. The F in
  // FC:\MAIL\STATS is the letter for the *.MSG store, put before the path C:\MAIL\STATS.
  for (const std::string& line : std::vector<std::string>{
           "ok    BREVLIN.CFG read: brevlin.cfg (" + root + "/bbs/BREVLIN.CFG)\n",
           "ok    IM is C:\\IM\n",
           "ok    FD.SYS read: C:\\IM\\FD.SYS (" + root + "/im/FD.SYS)\n",
           "ok    system directory C:\\IM\\ (" + root + "/im)\n",
           "ok    task files read: LASTCALL.IM\n",
           "ok    last calls from LASTCALL.IM (LastCallNode 1)\n",
           "ok    ANSI display file C:\\BBS\\DISPLAY\\BREVLIN.ANS (" + root +
               "/bbs/display/brevlin.ans) will be created\n",
           "ok    ASCII display file C:\\BBS\\DISPLAY\\BREVLIN.TXT (" + root +
               "/bbs/display/brevlin.txt) can be written\n",
           "ok    message area FC:\\MAIL\\STATS (*.MSG store) opened\n",
           "ok    a report is due, for Monday January 1, 1990 (brevlin.dat)\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
  }
  // Catches a failing line that the list above does not name.
  EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("brevlin --check: a run would succeed\n")) << r.out;
  // Nothing posted, no bulletin written, brevlin.dat not rewritten.
  EXPECT_EQ(Snapshot(), before);

  // The run the check promised.
  const ProgramResult run = RunBrevlin({});
  // The tree is still as it was before the check, so this run posts the first report. In an empty
  // *.MSG directory that report gets the number 2.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(tree_.Exists("mail/stats/2.msg"));
}

TEST_F(BrevlinCheck, EachFaultFailsItsLineWithTheFix) {
  // The change is made after BREVLIN.CFG has been written, so a case that alters config_ has to
  // call WriteConfig again itself; one that alters env_ or a file does not.
  struct Case {
    const char* fault;
    std::function<void(BbsTree&)> make;
    std::string failing;  // the FAIL line starts so
    std::string fix;      // and its fix so
  };
  // The expected texts are only beginnings. Several stop just before a host path, which differs
  // from one temporary tree to the next.
  const std::vector<Case> cases = {
      {"no IM", [](BbsTree& t) { t.env_.erase("IM"); }, "IM is not set",
       "set IM to the InterMail directory as a DOS path, e.g. IM='C:\\IM'"},
      {"no FD.SYS", [](BbsTree& t) { std::filesystem::remove(t.tree_ / "im/FD.SYS"); },
       "FD.SYS not found: C:\\IM\\FD.SYS", "set IM to the InterMail directory"},
      {"IM on an unmapped drive", [](BbsTree& t) { t.env_["IM"] = "M:\\IM"; },
       "FD.SYS cannot be looked for in M:\\IM\\: drive M: is not mapped",
       "set BREVLIN_DRIVE_M to the host directory of drive M:"},
      {"short FD.SYS", [](BbsTree& t) { t.tree_.WriteFile("im/FD.SYS", "short"); },
       "FD.SYS cannot be read: runtime error 100 (disk read error) reading C:\\IM\\FD.SYS",
       "FD.SYS must be the mailer's configuration file"},
      {"unmapped system drive",
       [](BbsTree& t) { t.tree_.WriteFile("im/FD.SYS", FdSysBytes("D:\\IM\\")); },
       "system directory D:\\IM\\ (from FD.SYS): drive D: is not mapped",
       "set BREVLIN_DRIVE_D to the host directory of drive D:"},
      {"system drive mapped to no directory",
       [](BbsTree& t) {
         // Here drive D: does have a mapping, but to a directory that was never made. The case
         // above has no mapping at all, and the two must be told apart in the message.
         t.tree_.WriteFile("im/FD.SYS", FdSysBytes("D:\\IM\\"));
         t.env_["BREVLIN_DRIVE_D"] = (t.tree_ / "gone").string();
       },
       "system directory D:\\IM\\ (from FD.SYS): drive D: is mapped to ",
       "set BREVLIN_DRIVE_D to the host directory of drive D:"},
      {"a device as the bulletin",
       [](BbsTree& t) {
         // On Linux /dev/full can be opened for writing, but each write to it fails as if the disk
         // were full. A check that only tried to open the file would pass it.
         t.config_.AsciiFileName = "/dev/full";
         t.WriteConfig();
       },
       "ASCII display file /dev/full cannot be written", "let the user brevlin runs as write it"},
      {"short task file", [](BbsTree& t) { t.tree_.WriteFile("im/LASTCALL.003", "x"); },
       "task file LASTCALL.003 cannot be read: runtime error 100 (disk read error) reading",
       "a task file holds the mailer's 224-byte record"},
      {"no BREVLIN.CFG", [](BbsTree& t) { std::filesystem::remove(t.tree_ / "bbs/BREVLIN.CFG"); },
       "BREVLIN.CFG not found here", "run brevlin in the directory of BREVLIN.CFG"},
      {"old text layout",
       [](BbsTree& t) {
         t.tree_.WriteFile("bbs/BREVLIN.CFG", "Ostrevel BBS\r\nC:\\BBS\\STATS.ANS\r\n");
       },
       "BREVLIN.CFG is of the earlier five-line text layout", "run brevconv to convert it"},
      {"short BREVLIN.CFG",
       [](BbsTree& t) { t.tree_.WriteFile("bbs/BREVLIN.CFG", std::string("\x01\x02", 2)); },
       "BREVLIN.CFG cannot be read: runtime error 100 (disk read error) reading brevlin.cfg",
       "BREVLIN.CFG must hold the 665-byte configuration record"},
      {"missing area", [](BbsTree& t) { std::filesystem::remove(t.tree_ / "mail/stats"); },
       "message area FC:\\MAIL\\STATS (*.MSG store) cannot be opened",
       "brevlin never makes a message base"},
      {"area on an unmapped drive",
       [](BbsTree& t) {
         // The message shows JJ:\JAM\PRIVATE: the first J is the letter of the JAM store, the
         // second is the drive.
         t.config_.MsgFormat = MessageFormat::kJam;
         t.config_.MsgBasePath = "J:\\JAM\\PRIVATE";
         t.WriteConfig();
       },
       "message area JJ:\\JAM\\PRIVATE (JAM store): drive J: is not mapped", "set BREVLIN_DRIVE_J"},
      {"no store format",
       [](BbsTree& t) {
         t.config_.MsgFormat = MessageFormat{0};
         t.WriteConfig();
       },
       "MsgFormat 0 names no message base format", "choose *.MSG, JAM or Squish in brevset"},
      {"bulletin through a regular file",
       [](BbsTree& t) {
         // C:\BBS\PLAIN leads to the file bbs/plain, so the name is there but cannot serve as a
         // directory.
         t.tree_.WriteFile("bbs/plain", "a file, not a directory");
         t.config_.AsciiFileName = "C:\\BBS\\PLAIN\\BREVLIN.TXT";
         t.WriteConfig();
       },
       "ASCII display file C:\\BBS\\PLAIN\\BREVLIN.TXT: its directory is not there",
       "make the directory, or correct the ASCII file name in brevset"},
      {"bulletin on an unmapped drive",
       [](BbsTree& t) {
         t.config_.AnsiFileName = "H:\\NEXUS\\BREVLIN.ANS";
         t.WriteConfig();
       },
       "ANSI display file H:\\NEXUS\\BREVLIN.ANS: drive H: is not mapped", "set BREVLIN_DRIVE_H"},
      {"bulletin named as a directory",
       [](BbsTree& t) {
         // The directory exists and may be written in, but a bulletin cannot be created under a
         // directory's own name.
         t.config_.AnsiFileName = "C:\\BBS\\DISPLAY";
         t.WriteConfig();
       },
       "ANSI display file C:\\BBS\\DISPLAY (", "give the ANSI file's name in brevset"},
      {"no place for the serial file",
       [](BbsTree& t) {
         // The path goes through the regular file BREVLIN.CFG, so the directory cannot be made by
         // any user, root included.
         t.env_["BREVLIN_STATE_DIR"] = (t.tree_ / "bbs/BREVLIN.CFG/state").string();
       },
       "the state directory ", "set BREVLIN_STATE_DIR to a directory brevlin may write in"},
      {"damaged serial file",
       [](BbsTree& t) { t.tree_.WriteFile("state/msgid-serial", "not a serial\n"); },
       "the MSGID serial file ", "remove "},
      {"unreadable brevlin.dat",
       [](BbsTree& t) {
         // A directory in place of the file makes reading fail for root too, which removing
         // permission bits would not do.
         std::filesystem::remove(t.tree_ / "bbs/brevlin.dat");
         t.tree_.MakeDir("bbs/brevlin.dat");
       },
       "brevlin.dat cannot be read: runtime error", "remove brevlin.dat"},
  };
  for (const Case& c : cases) {
    // A new tree for every case, since a fault left from the one before would add failing lines of
    // its own.
    BbsTree t;
    t.WriteConfig();
    c.make(t);
    const ProgramResult r = t.RunBrevlin({"--check"});
    EXPECT_EQ(r.exitCode, kExitCheckFailed) << c.fault << "\n" << r.out;
    // The word and its blanks take six columns, as they do in the ok and note lines. An assertion
    // that fails here ends the whole test, because the position is needed below.
    const std::size_t at = r.out.find("FAIL  " + c.failing);
    ASSERT_NE(at, std::string::npos) << c.fault << "\n" << r.out;
    // The remedy stands on the line after the failing one. Its lead-in is six blanks and "fix: ",
    // 11 characters, so for "remove ", which has 7, the comparison covers 18.
    const std::size_t fixAt = r.out.find('\n', at) + 1;
    EXPECT_EQ(r.out.substr(fixAt, 11 + c.fix.size()), "      fix: " + c.fix) << c.fault << "\n"
                                                                             << r.out;
    EXPECT_NE(r.out.find("; a run would not succeed\n"), std::string::npos) << c.fault;
  }
}

// What --check passes, a run gets through (exit 0), and what it fails, the
// run fails too: each set-up is checked and then run.
TEST(BrevlinCheckAndRun, AgreeOnWhetherARunSucceeds) {
  // A case does not state which outcome it expects; the test only asks that check and run give the
  // same one. Rows that need no option leave the last field out.
  struct Case {
    const char* what;
    std::function<void(BbsTree&)> make;
    std::vector<std::string> options = {};  // of the cron line
  };
  const std::vector<Case> cases = {
      {"as set up", [](BbsTree&) {}},
      {"with its page", [](BbsTree&) {}, {"--html", "stats.html", "--week-line", "--quiet"}},
      {"a page under a file", [](BbsTree&) {}, {"--html", "BREVLIN.CFG/stats.html"}},
      // A run goes on without the backslash, finding no task file.
      {"system directory without a backslash",
       [](BbsTree& t) { t.tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\IM")); }},
      {"bulletin under a file",
       [](BbsTree& t) {
         // BREVLIN.CFG is a regular file used as a directory in this path, so the bulletin cannot
         // be created whoever runs the program.
         t.config_.AnsiFileName = "C:\\BBS\\BREVLIN.CFG\\BREVLIN.ANS";
         t.WriteConfig();
       }},
      {"a device as the bulletin",
       [](BbsTree& t) {
         t.config_.AsciiFileName = "/dev/full";
         t.WriteConfig();
       }},
      {"no message area", [](BbsTree& t) { std::filesystem::remove_all(t.tree_ / "mail"); }},
      {"message numbers used up",
       [](BbsTree& t) { t.tree_.WriteFile("mail/stats/31999.msg", std::string(190, '\0')); }},
      {"an area under /proc",
       [](BbsTree& t) {
         // A directory of the proc file system is there and can be listed, but no file can be
         // created in it, not even by root. It is a host path, so no drive mapping takes part.
         t.config_.MsgBasePath = "/proc/self/fdinfo";
         t.WriteConfig();
       }},
      {"a file name's length byte of 255",
       [](BbsTree& t) {
         t.WriteConfig();
         // The encoded record is read back and one byte altered, which gives a length that does
         // not fit the short name stored after it.
         std::string bytes = t.tree_.ReadFile("bbs/BREVLIN.CFG");
         bytes[255] = '\xFF';  // the ANSI file name's length
         t.tree_.WriteFile("bbs/BREVLIN.CFG", bytes);
       }},
      {"brevlin.dat in the way",
       [](BbsTree& t) {
         std::filesystem::remove(t.tree_ / "bbs/brevlin.dat");
         t.tree_.MakeDir("bbs/brevlin.dat");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsTree t;
    t.WriteConfig();
    c.make(t);
    std::vector<std::string> checkArgs = c.options;
    // The options of the cron line are kept behind --check, so the check judges the same run, its
    // page included.
    checkArgs.insert(checkArgs.begin(), "--check");
    // The check must come before the run. It leaves the tree alone, so both meet the same state,
    // whereas a run may post a report and record the day.
    const ProgramResult check = t.RunBrevlin(checkArgs);
    const ProgramResult run = t.RunBrevlin(c.options);
    // Only success against failure is compared. The failing codes differ by design: the check has
    // one of its own, the run has one for each kind of error.
    EXPECT_EQ(check.exitCode == 0, run.exitCode == 0) << check.out << run.err;
  }
}

// Files and directories the cron user may not write, though they are there:
// --check, run as that user, fails where the run would fail.
TEST(BrevlinCheckAndRun, AgreeAsTheUserCronRunsAs) {
  // The closed paths are relative to the tree. In the cases that close a file its directory stays
  // open, so it is the file's own bits that have to make the run fail.
  struct Case {
    const char* what;
    std::vector<std::string> closed;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"everything writable", {}, false},
      {"bulletin directory", {"bbs/display"}, true},
      {"message directory", {"mail/stats"}, true},
      {"brevlin.dat left read-only", {"bbs/brevlin.dat"}, true},
      {"history left read-only", {"bbs/brevlin-history.csv"}, true},
      {"MSGID serial file left read-only", {"state/msgid-serial"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsTree t;
    t.WriteConfig();
    // The closed paths must exist before their bits can be changed, so the state directory, the
    // history and the serial file are made here for every case.
    t.tree_.MakeDir("state");
    t.tree_.WriteFile("bbs/brevlin-history.csv", "");
    t.tree_.WriteFile("state/msgid-serial", "00000001\n");
    const ProgramResult check = t.RunBrevlinAsCronUser({"--check"}, c.closed);
    EXPECT_EQ(check.exitCode, c.fails ? kExitCheckFailed : 0) << check.out << check.err;
    // Setting the bits again also covers what the first call may have left. The run's code depends
    // on what was closed, so it is only compared with zero.
    const ProgramResult run = t.RunBrevlinAsCronUser({}, c.closed);
    EXPECT_EQ(run.exitCode != 0, c.fails) << run.err;
  }
}

TEST_F(BrevlinCheck, NotesTellWhatARunWouldLeaveUndone) {
  // Node 9 means LASTCALL.009, which is outside the files that are summed (LASTCALL.IM and 002 to
  // 008), so its absence needs a note of its own.
  config_.LastCallNode = 9;
  WriteConfig();
  std::filesystem::remove(tree_ / "im/LASTCALL.IM");
  std::filesystem::remove(tree_ / "bbs/brevlin.dat");
  const ProgramResult r = RunBrevlin({"--check"});
  // A note is not a failure: a run in this state still succeeds, so the check does too.
  EXPECT_EQ(r.exitCode, kExitOk) << r.out;
  for (const std::string& line : std::vector<std::string>{
           "note  no task file (LASTCALL.IM, LASTCALL.002 to LASTCALL.008) in the system "
           "directory: the totals would be zero\n",
           "note  the task file of LastCallNode 9, LASTCALL.009, is not there: the last-call "
           "lines stay empty\n",
           "note  brevlin.dat not found: the next run records today and posts no report\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
  }
  // A run would create brevlin.dat with today's date; the check may only say so.
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.dat"));
}

TEST_F(BrevlinCheck, QuietPrintsNothingOnAGoodRunAndTheErrorOnABadOne) {
  WriteConfig();
  const ProgramResult good = RunBrevlin({"--quiet"});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(good.out, "");
  EXPECT_EQ(good.err, "");
  // Silence alone would also fit a program that did nothing, so the bulletin and the posted report
  // are looked for as well.
  EXPECT_TRUE(tree_.Exists("bbs/display/brevlin.txt"));
  EXPECT_TRUE(tree_.Exists("mail/stats/2.msg"));

  // With --quiet the whole error has to be on stderr, including the FD.SYS text that an ordinary
  // run prints on standard output.
  struct Case {
    const char* fault;
    std::function<void(BbsTree&)> make;
    std::string errStart;
  };
  const std::vector<Case> cases = {
      {"no FD.SYS", [](BbsTree& t) { std::filesystem::remove(t.tree_ / "im/FD.SYS"); },
       "FD.SYS Was Not Found\nYou must add SET IM=[Intermail Directory] to your autoexec.bat\n"},
      {"bulletin on an unmapped drive",
       [](BbsTree& t) {
         t.config_.AnsiFileName = "H:\\BREVLIN.ANS";
         t.WriteConfig();
       },
       "brevlin: runtime error 15 (invalid drive) "},
  };
  for (const Case& c : cases) {
    BbsTree t;
    t.WriteConfig();
    c.make(t);
    const ProgramResult r = t.RunBrevlin({"--quiet"});
    EXPECT_EQ(r.out, "") << c.fault;
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.fault << "\n" << r.err;
  }
}

// A base copied from DOS beside the one a Linux tosser made: the exact
// spelling of BREVLIN.CFG's path is taken, else the lower-case one; the run
// warns naming both, and --check fails the area's line.
TEST_F(BrevlinCheck, TwinSpellingsOfTheAreaAreTakenByRuleWarnedOfAndFailed) {
  // Format 1 is the *.MSG store and 3 the Squish one. The file names in chosen show which of the
  // two spellings has to receive the report.
  struct Case {
    const char* what;
    std::uint8_t format;
    const char* configured;
    std::vector<std::string> spellings;  // of the area's files or directory under mail/
    std::string chosen;                  // where the report goes
  };
  const std::vector<Case> cases = {
      {"Squish, exact", 3, "C:\\MAIL\\SQECHO", {"SQECHO", "sqecho"}, "SQECHO.SQD"},
      // A DOS path is upper case to the Squish store; a host path keeps its own.
      {"Squish, lower", 3, "/mail/SqEcho", {"SQECHO", "sqecho"}, "sqecho.sqd"},
      {"*.MSG directory", 1, "C:\\MAIL\\NETMAIL", {"NETMAIL", "netmail"}, "NETMAIL/2.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BbsTree t;
    t.config_.MsgFormat = MessageFormat{c.format};
    // A host path gets the root of this case's tree put before it, which is not known when the
    // table is written. /mail/SqEcho then equals neither spelling, so the lower-case one has to be
    // taken.
    t.config_.MsgBasePath =
        c.configured[0] == '/' ? t.tree_.Root().string() + c.configured : std::string(c.configured);
    t.WriteConfig();
    if (c.format == 1) {
      for (const std::string& spelling : c.spellings) t.tree_.MakeDir("mail/" + spelling);
    } else {
      // The tosser's base, and a copy from DOS that keeps its upper-case names.
      std::unique_ptr<msgbase::MessageArea> area;
      // The S before the path selects the Squish store, as F and J select the others. The base is
      // made through the message base code, so the program finds a valid one.
      ASSERT_TRUE(msgbase::CreateAreaObject(area, "S" + (t.tree_ / "mail/sqecho").string()));
      ASSERT_EQ(area->CreateArea(0, 0), 0);
      msgbase::DestroyAreaObject(area);
      // A Squish base is three files, data, index and last-read pointers, and all are copied with
      // name and extension in upper case. The two sets can lie side by side only where file names
      // are case-sensitive.
      for (const char* ext : {".sqd", ".sqi", ".sql"}) {
        std::filesystem::copy_file(t.tree_ / "mail" / ("sqecho" + std::string(ext)),
                                   t.tree_ / "mail" / ("SQECHO" + core::UpperCase(ext)));
      }
    }

    const ProgramResult check = t.RunBrevlin({"--check"});
    EXPECT_EQ(check.exitCode, kExitCheckFailed) << check.out;
    EXPECT_NE(check.out.find("is also there as"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("fix: remove or merge one of the two spellings"), std::string::npos)
        << check.out;

    // Here check and run differ on purpose: the doubled area fails the check, while the run posts
    // its report with a warning and ends with 0.
    const ProgramResult run = t.RunBrevlin({});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("this one is used; other programs may use the other"), std::string::npos)
        << run.err;
    if (c.format == 1) {
      EXPECT_TRUE(t.tree_.Exists("mail/" + c.chosen)) << run.err;
    } else {
      // A Squish data file keeps its number of messages as a 32-bit value at offset 4. Both bases
      // start empty, so 1 in the chosen one shows that the report went there.
      const std::string sqd = testsupport::ReadHostFile(t.tree_ / "mail" / c.chosen);
      EXPECT_EQ(testsupport::U32(sqd, 4), 1u) << "the report is in " << c.chosen;
    }
  }
}

}  // namespace
}  // namespace stats
