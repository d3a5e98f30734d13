// The built generator run as cron runs it: no terminal, in a BBS tree on a
// mapped drive C:.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "core/text.h"
#include "mailer_files.h"
#include "stats/config_record.h"
#include "stats/day_history.h"
#include "support/child_processes.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempTree;
using namespace testing_files;

// Starts the built brevlin in a temporary BBS tree and checks its exit code, both output streams
// and the files it leaves: bulletins, brevlin.dat, posted reports and the MSGID serial. The
// fixture keeps a configuration in memory; a test adjusts it, writes it with WriteConfig, adds
// FD.SYS and task files, and then calls Run, which supplies the drive mapping, the state directory
// and the time zone. The test process uses the same zone, so its dates agree with the program's.
// Tests that depend on the date skip their remaining steps when midnight passes meanwhile.
std::string N(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// The zone of every run. The test takes its own dates in it too, so that
// what it expects is the run's day at any hour of the host's day.
constexpr const char* kRunZone = "EST5";

// Each test starts with an empty bbs directory and a configuration that makes both bulletins but
// sends no report. Nothing is written for the program until a test calls the helpers.
class BrevlinProgram : public ::testing::Test {
 protected:
  BrevlinProgram() {
    // The members are built before this body runs, so zone_ has already set TZ and this call makes
    // the C library of the test process take it up.
    tzset();
    tree_.MakeDir("bbs");
    config_ = GeneratorDefaults();
    // Type 2 is the one for which the run adds Renegade features: the %CL and %PA lines expected
    // around the bulletin text further down.
    config_.BbsType = 2;
    // Reports are off unless a test sets this to 1, so the bulletin tests need no message area and
    // leave no brevlin.dat.
    config_.SendMessage = 0;
    config_.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
    config_.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
    config_.MsgFormat = stats::MessageFormat::kMsgDir;
    config_.MsgBasePath = "C:\\MAIL\\STATS";
  }

  // Has to be called after the last change to config_, since the program sees only the encoded
  // record on disk.
  void WriteConfig() {
    const auto bytes = EncodeConfigRecord(config_);
    tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
  }
  // The directory inside FD.SYS ends in a backslash and stays the same however a test spells the
  // IM variable.
  void WriteMailer() { tree_.WriteFile("im/FD.SYS", FdSysBytes("C:\\IM\\")); }
  void WriteTask(std::string_view name, const TaskFile& task) {
    tree_.WriteFile("im/" + std::string(name), TaskFileBytes(task));
  }

  // The directory named by dir is relative to the tree and becomes the working directory, which
  // decides the BREVLIN.CFG and brevlin.dat that are used. Several configurations can thus share
  // one mailer and one state directory.
  ProgramResult Run(const std::string& im = "C:\\IM", std::vector<std::string> args = {},
                    const std::string& dir = "bbs") {
    return RunProgram("brevlin", args, tree_ / dir,
                      {{"IM", im},
                       {"BREVLIN_DRIVE_C", tree_.Root().string()},
                       {"BREVLIN_STATE_DIR", (tree_ / "state").string()},
                       {"TZ", kRunZone}});
  }

  // Made before the zone and gone after it, to take the restored zone in.
  struct ZoneReload {
    ~ZoneReload() { tzset(); }
  } zoneReload_;
  // Members are destroyed in reverse order: this one restores TZ first, and zoneReload_, declared
  // above it, calls tzset afterwards. Swapping the two would leave the C library on the test's
  // zone.
  testsupport::ScopedVariable zone_{"TZ", kRunZone};
  TempTree tree_;
  ConfigRecord config_;
};

TEST_F(BrevlinProgram, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string outStart, errStart;
  };
  // Only the start of each stream is given, so the full usage text does not have to be repeated
  // here. In the last row the first of the two arguments is the one refused.
  const std::vector<Case> cases = {
      {{"--help"},
       0,
       "Usage: brevlin [--binkd FILE] [--quiet] [--html FILE] [--week-line] [--tzutc]\n",
       ""},
      {{"--binkd"}, 64, "", "brevlin: --binkd needs the name of binkd's configuration file\n"},
      {{"--version"}, 0, "brevlin 3.00\n", ""},
      {{"-x"}, 64, "", "brevlin: unexpected argument '-x'\nUsage: brevlin"},
      {{"--help", "more"}, 64, "", "brevlin: unexpected argument 'more'\nUsage: brevlin"},
      {{"--check", "--history"},
       64,
       "",
       "brevlin: --check reads and changes nothing else\nUsage: brevlin"},
      {{"--tzutc", "--version"}, 64, "", "brevlin: unexpected argument '--tzutc'\nUsage: brevlin"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Run("C:\\IM", c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << c.args[0];
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.args[0];
  }
  EXPECT_FALSE(tree_.Exists("bbs/BREVLIN.CFG"));  // nothing ran
  const std::string help = Run("C:\\IM", {"--help"}).out;
  // The leading blanks tie the option names to the list of options, since the usage line puts a
  // bracket before them.
  for (const char* line :
       {"  --tzutc ", "  --chrs ", "  --binkd FILE ",
        "Exit codes: 0 done; 2 the run's source missing or unusable (FD.SYS not found;",
        "$BREVLIN_STATE_DIR"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

TEST_F(BrevlinProgram, WithoutConfigurationAndFdSysItLeavesTheDefaultsAndStops) {
  // The tree holds only the empty bbs directory, so both the configuration and FD.SYS are missing.
  // The old DOS wording is expected on standard output, and the line with the actual path on
  // stderr.
  const ProgramResult r = Run();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out,
            "FD.SYS Was Not Found\n"
            "You must add SET IM=[Intermail Directory] to your autoexec.bat\n");
  EXPECT_EQ(r.err, "brevlin: no FD.SYS at C:\\IM\\FD.SYS; set IM to the InterMail directory\n");
  // The defaults are saved before the search for FD.SYS fails, so the user has a configuration to
  // edit. The new file gets a lower-case name and the same bytes as the encoder gives here.
  const auto defaults = EncodeConfigRecord(GeneratorDefaults());
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.cfg"), std::string(defaults.begin(), defaults.end()));
}

TEST_F(BrevlinProgram, AnImOnADriveThatIsNotMappedStopsAndNamesTheVariableToSet) {
  // IM itself is set, but to a drive without a variable of its own, so a second line on stderr has
  // to name BREVLIN_DRIVE_M.
  const ProgramResult r = Run("M:\\IM");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out,
            "FD.SYS Was Not Found\n"
            "You must add SET IM=[Intermail Directory] to your autoexec.bat\n");
  EXPECT_EQ(r.err,
            "brevlin: no FD.SYS at M:\\IM\\FD.SYS; set IM to the InterMail directory\n"
            "brevlin: drive M: is not mapped; set BREVLIN_DRIVE_M to the host directory of drive "
            "M:\n");
}

TEST_F(BrevlinProgram, TheInterMailDirectoryMayEndInNoneOneOrTwoBackslashes) {
  WriteConfig();
  WriteMailer();
  WriteTask("LASTCALL.IM", {"Ann", "Ann's Place", "", "", {5, 0, 0, 0, 0, 0, 0, 0}, {}});
  // The spellings must all lead to the same FD.SYS: the separator is added when missing, a doubled
  // one does no harm, and letter case does not matter.
  for (const std::string im : {"C:\\IM", "C:\\IM\\", "C:\\IM\\\\", "c:\\im"}) {
    // Emptied before every run, so the text of an earlier spelling cannot satisfy the search. The
    // run writes to this existing upper-case file, where a new one would be named brevlin.txt.
    tree_.WriteFile("bbs/BREVLIN.TXT", "");
    const ProgramResult r = Run(im);
    EXPECT_EQ(r.exitCode, 0) << im << r.err;
    EXPECT_NE(tree_.ReadFile("bbs/BREVLIN.TXT").find("Total calls in today \xC4 5 "),
              std::string::npos)
        << im;
  }
}

TEST_F(BrevlinProgram, TaskFilesOneAndFourAreSummedInOrderIntoBothBulletins) {
  WriteConfig();
  WriteMailer();
  // Calls in are 40000 + 40000 = 80000, which in 16 bits wraps to 80000 - 65536 = 14464. Calls out
  // are 2 + 20 = 22 and do not wrap.
  WriteTask("LASTCALL.IM",
            {"Ann", "Ann's Place", "Bob", "Bob's Board", {40000, 2, 3, 4, 5, 6, 1023, 2048}, {}});
  // Files 002 and 003 are absent and must be passed over. Bytes are summed before they are
  // divided: 1023 + 1 = 1024 gives 1 K, where dividing each file's count first would give 0. For
  // bytes sent, 2048 + 1024 = 3072 gives 3.
  WriteTask("LASTCALL.004", {"Cid", "", "", "", {40000, 20, 30, 40, 50, 60, 1, 1024}, {}});
  const ProgramResult r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // LASTCALL.IM is read twice: first with the others for the totals, then alone for the last-call
  // lines of the bulletins.
  EXPECT_EQ(r.out,
            "Reading LASTCALL.IM\n"
            "Reading LASTCALL.004\n"
            "Creating Display Files\n"
            "Reading LASTCALL.IM\n"
            "Creating ANSI Display File\n"
            "Adding Renegade features!\n"
            "Creating ASCII Display File\n");
  const std::string text = tree_.ReadFile("bbs/brevlin.txt");  // new files get lower-case names
  EXPECT_EQ(text.substr(0, 5), "%CL\r\n");
  // Name and system take 17 characters here and the blanks 56, so the text fills 73 columns and
  // the frame on the right stays straight.
  EXPECT_NE(text.find(" \xB3 Ann - Ann's Place" + N(56, ' ') + " \xB3\r\n"), std::string::npos);
  EXPECT_NE(text.find(" \xB3 Bob - Bob's Board" + N(56, ' ') + " \xB3\r\n"), std::string::npos);
  // The number and the blanks after it fill 27 columns whatever its length: 5 + 22 for 14464, 2 +
  // 25 for 22, 1 + 26 for a single digit.
  for (const std::string& line : {"Total calls in today \xC4 14464" + N(22, ' '),
                                  "Total calls out today \xC4 22" + N(25, ' '),
                                  "Total K-bytes received today \xC4 1" + N(26, ' '),
                                  "Total K-bytes sent today \xC4 3" + N(26, ' ')}) {
    EXPECT_NE(text.find(line + "  \xB3\r\n"), std::string::npos) << line;
  }
  const std::string ansi = tree_.ReadFile("bbs/brevlin.ans");
  EXPECT_EQ(ansi.substr(0, 5), "%CL\r\n");
  EXPECT_EQ(ansi.substr(ansi.size() - 5), "%PA\r\n");
  // The same total is set off by a colour sequence in the ANSI bulletin, and its field is one
  // column wider: 5 digits and 23 blanks make 28.
  EXPECT_NE(ansi.find("\x1b[37m14464" + N(23, ' ')), std::string::npos);
}

TEST_F(BrevlinProgram, WithoutFileCreationItOnlyReadsTheTaskFiles) {
  config_.CreateFiles = 0;
  WriteConfig();
  WriteMailer();
  // A task file of empty names and zero counts is enough, because only the reading of it is
  // observed.
  WriteTask("LASTCALL.IM", {});
  const ProgramResult r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Reading LASTCALL.IM\nReading LASTCALL.IM\n");
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.ans"));
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.txt"));
  // Reports are off in this configuration as well, so no day is remembered.
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.dat"));
}

// A runtime error: the exit code is the number the message on stderr names,
// and the message names the operation and the file as the user gave it.
void ExpectRuntimeError(const ProgramResult& r, const std::string& operationAndFile) {
  std::smatch m;
  // ASSERT returns from this helper only, not from the calling test, and it guards the use of m[1]
  // below.
  ASSERT_TRUE(std::regex_search(r.err, m, std::regex("^brevlin: runtime error ([0-9]+) \\(")))
      << r.err;
  EXPECT_EQ(r.exitCode, std::stoi(m[1])) << r.err;
  EXPECT_NE(r.exitCode, 0);
  // The bracket closes the explanation of the error, so the operation has to follow it directly
  // and the file name has to end the line.
  EXPECT_NE(r.err.find(") " + operationAndFile + "\n"), std::string::npos) << r.err;
}

TEST_F(BrevlinProgram, AShortTaskFileEndsTheRunNamingIt) {
  WriteConfig();
  WriteMailer();
  // One byte less than the 224 of a full record, the smallest shortfall there can be.
  tree_.WriteFile("im/LASTCALL.IM", std::string(223, '\0'));
  const ProgramResult r = Run();
  ExpectRuntimeError(r, "reading C:\\IM\\LASTCALL.IM");
  EXPECT_EQ(r.exitCode, 100);
  // The totals are read before any display file is made, so a bad task file leaves no new
  // bulletin.
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.ans"));
}

TEST_F(BrevlinProgram, ADisplayFileInAMissingDirectoryEndsTheRunNamingIt) {
  config_.AnsiFileName = "C:\\NOWHERE\\BREVLIN.ANS";
  WriteConfig();
  WriteMailer();
  const ProgramResult r = Run();
  ExpectRuntimeError(r, "creating C:\\NOWHERE\\BREVLIN.ANS");
  // The last progress line shows how far the run came: it stopped at the ANSI file and never
  // announced the ASCII one.
  EXPECT_EQ(r.out.substr(r.out.rfind("Creating")), "Creating ANSI Display File\n");
}

// The generator's own default names drive H:, which this BBS does not map.
TEST_F(BrevlinProgram, ADisplayFileOnADriveThatIsNotMappedNamesTheVariableToSet) {
  config_.AnsiFileName = "H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS";
  WriteConfig();
  WriteMailer();
  const ProgramResult r = Run();
  // The number of the runtime error is also the exit code. The second line on stderr has to name
  // the variable for the very drive in the path.
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_EQ(r.err,
            "brevlin: runtime error 15 (invalid drive) creating H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS\n"
            "brevlin: drive H: is not mapped; set BREVLIN_DRIVE_H to the host directory of drive "
            "H:\n");
  EXPECT_EQ(r.out.substr(r.out.rfind("Creating")), "Creating ANSI Display File\n");
}

TEST_F(BrevlinProgram, ReportStateFileIsStartedAndThenLeftAloneTheSameDay) {
  config_.SendMessage = 1;
  WriteConfig();
  WriteMailer();
  // The day is taken before and after the run because midnight may pass in between; the file may
  // then hold either date.
  const std::string before = core::LongDateText();
  ProgramResult r = Run();
  const std::string after = core::LongDateText();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // With no remembered day there is nothing to report on, so the first run only records today and
  // says that no report is needed.
  EXPECT_EQ(r.out.substr(r.out.rfind("Creating ASCII")),
            "Creating ASCII Display File\nDaily report is not needed.\n");
  const std::string remembered = tree_.ReadFile("bbs/brevlin.dat");
  EXPECT_TRUE(remembered == before + "\r\n" || remembered == after + "\r\n") << remembered;

  // On a new day the second run would owe a report, and the expectations below hold only for the
  // same day.
  if (core::LongDateText() != before) GTEST_SKIP() << "the day changed during the test";
  r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Today is already remembered, so the run ends after the ASCII bulletin, without even the line
  // the first run printed.
  EXPECT_EQ(r.out.substr(r.out.rfind("Creating ASCII")), "Creating ASCII Display File\n");
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), remembered);
}

TEST_F(BrevlinProgram, AReportIsPostedForTheRememberedDayAndOnlyOnceADay) {
  config_.SendMessage = 1;
  WriteConfig();
  WriteMailer();
  // The 12 calls are in the second group of counters, the one the report takes its figures from.
  // The first group, which feeds the bulletins, is left at zero.
  WriteTask("LASTCALL.IM", {"", "", "", "", {}, {12, 0, 0, 0, 0, 0, 0, 0}});
  const std::string today = core::LongDateText();
  // The second value is today's own date in capitals. The remembered text is compared letter by
  // letter, so this spelling counts as another day and a report is posted.
  for (const std::string& remembered :
       {std::string("Friday December 4, 1998"), core::UpperCase(today)}) {
    // Clearing the area makes the report of either round number 2 again.
    std::filesystem::remove_all(tree_ / "mail");
    tree_.MakeDir("mail/stats");
    tree_.WriteFile("bbs/brevlin.dat", remembered + "\r\n");
    ProgramResult r = Run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.rfind("Creating ASCII")),
              "Creating ASCII Display File\n"
              "Creating Daily Reports\n"
              "Using A *.MSG Message Base\n"
              "Message Saved\n")
        << remembered;
    // The day the counters belong to, however old the remembered day.
    const std::string message = tree_.ReadFile("mail/stats/2.msg");
    // The report is dated yesterday and not with the remembered day, which in the first round lies
    // years back. Lines in a stored message end in a carriage return alone.
    EXPECT_NE(message.find("\r Report For Date              - " + LongDateOf(AddDays(Today(), -1)) +
                           "\r"),
              std::string::npos)
        << remembered;
    EXPECT_NE(message.find("\r Total calls in today         - 12 "), std::string::npos);
    if (core::LongDateText() != today) GTEST_SKIP() << "the day changed during the test";
    // The date is now in its usual spelling, which is what keeps the run below from posting again.
    EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), today + "\r\n");

    r = Run();  // the same day again: no second report
    EXPECT_EQ(r.out.substr(r.out.rfind("Creating ASCII")), "Creating ASCII Display File\n");
    EXPECT_FALSE(tree_.Exists("mail/stats/3.msg"));
  }
}

// The history line and the page are extras: one that cannot be written is
// named on stderr and the exit code is 73, but the bulletins are written and
// the report is posted and recorded all the same.
TEST_F(BrevlinProgram, AnExtraThatFailsNeverStopsTheBulletinsOrTheReport) {
  // The strings in named are the ends of the file names expected on stderr, one for each extra
  // that fails.
  struct Case {
    const char* what;
    bool historyFails, pageFails;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"history", true, false, {"brevlin-history.csv"}},
      {"page", false, true, {"BREVLIN.CFG/page.html"}},
      {"both", true, true, {"brevlin-history.csv", "BREVLIN.CFG/page.html"}},
  };
  config_.SendMessage = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bulletins, history and remembered day of the case before would otherwise answer for this
    // one.
    std::filesystem::remove_all(tree_ / "mail");
    std::filesystem::remove_all(tree_ / "bbs");
    tree_.MakeDir("bbs");
    tree_.MakeDir("mail/stats");
    WriteConfig();
    WriteMailer();
    tree_.WriteFile("bbs/brevlin.dat", "Friday December 4, 1998\r\n");
    // A directory with something in it can be neither opened as a file nor replaced by renaming a
    // file onto it, and this holds for root as well.
    if (c.historyFails) tree_.MakeDir("bbs/brevlin-history.csv/inside");
    // The failing page lies under the regular file BREVLIN.CFG, where nothing can be created.
    const std::string page = c.pageFails ? "BREVLIN.CFG/page.html" : "page.html";
    const ProgramResult r = Run("C:\\IM", {"--html", page});
    EXPECT_EQ(r.exitCode, 73) << r.err;
    for (const std::string& file : c.named) {
      EXPECT_NE(r.err.find(file + "; the bulletins and the report are not affected\n"),
                std::string::npos)
          << r.err;
    }
    EXPECT_TRUE(tree_.Exists("bbs/brevlin.ans"));
    EXPECT_TRUE(tree_.Exists("bbs/brevlin.txt"));
    EXPECT_TRUE(tree_.Exists("mail/stats/2.msg"));
    // Compared with the old date and not with today's, so the check holds even if midnight passes
    // during the run.
    EXPECT_NE(tree_.ReadFile("bbs/brevlin.dat"), "Friday December 4, 1998\r\n");
    EXPECT_EQ(tree_.Exists("bbs/page.html"), !c.pageFails);
  }
}

// An upgrader's BREVLIN.CFG of the earlier text layout: the run ends on it,
// pointing to brevconv rather than to a new configuration.
TEST_F(BrevlinProgram, AnOldLayoutConfigurationPointsToBrevconv) {
  WriteMailer();
  tree_.WriteFile("bbs/BREVLIN.CFG", "Ostrevel BBS\r\nC:\\BBS\\STATS.ANS\r\n");
  const ProgramResult r = Run();
  // The text is 32 bytes long, far short of the 665-byte record, so the run ends with the disk
  // read error 100.
  EXPECT_EQ(r.exitCode, 100) << r.err;
  EXPECT_NE(r.err.find("brevlin: brevlin.cfg is of the earlier five-line text layout: run "
                       "brevconv to convert it\n"),
            std::string::npos)
      << r.err;
  // The old file must be left untouched, since brevconv still has to read it.
  EXPECT_EQ(tree_.ReadFile("bbs/BREVLIN.CFG"), "Ostrevel BBS\r\nC:\\BBS\\STATS.ANS\r\n");
}

// brevlin.dat left read-only (by a run as root): no run posts a report it
// cannot record, so the echo gets none instead of one per run.
TEST_F(BrevlinProgram, AReportIsNotPostedWhileItsDayCannotBeRecorded) {
  config_.SendMessage = 1;
  WriteConfig();
  WriteMailer();
  tree_.MakeDir("mail/stats");
  tree_.MakeDir("state");
  tree_.WriteFile("bbs/brevlin.dat", "Friday December 4, 1998\r\n");
  const bool root = geteuid() == 0;
  namespace fs = std::filesystem;
  // When root runs the test the program is started as another user, who must be able to enter and
  // write in these directories. Only brevlin.dat itself is then closed.
  for (const fs::path& dir : {tree_.Root(), tree_ / "bbs", tree_ / "mail", tree_ / "mail/stats",
                              tree_ / "state", tree_ / "im"}) {
    fs::permissions(dir, fs::perms::all);
  }
  fs::permissions(tree_ / "bbs/brevlin.dat",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Several runs in a row, because a report posted before the day was recorded would come again
  // with every run.
  for (int run = 0; run < 3; ++run) {
    // Run always starts brevlin itself, while this test may have to go through setpriv, so the
    // same environment is put together here.
    const std::map<std::string, std::string> env = {
        {"IM", "C:\\IM"},
        {"BREVLIN_DRIVE_C", tree_.Root().string()},
        {"BREVLIN_STATE_DIR", (tree_ / "state").string()},
        {"TZ", kRunZone}};
    // As root, the run is made as the user nobody, whom the file's bits stop.
    const ProgramResult r = root ? RunProgram("/usr/bin/setpriv",
                                              {"--reuid=65534", "--regid=65534", "--clear-groups",
                                               testsupport::ProgramPath("brevlin").string()},
                                              tree_ / "bbs", env)
                                 : RunProgram("brevlin", {}, tree_ / "bbs", env);
    // Code 5 is the runtime error for access denied, met while opening brevlin.dat and thus before
    // any message is written.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(r.err.find("runtime error 5 (access denied) opening brevlin.dat"), std::string::npos)
        << r.err;
    EXPECT_FALSE(tree_.Exists("mail/stats/2.msg")) << "run " << run;
  }
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Friday December 4, 1998\r\n");
}

// The report was due and could not be posted: exit 75 and the remembered
// day kept, so the next run (cron's) posts it once the area is there.
TEST_F(BrevlinProgram, AReportForAnAreaThatIsMissingIsPostedByTheNextRun) {
  config_.SendMessage = 1;
  WriteConfig();
  WriteMailer();
  tree_.WriteFile("bbs/BREVLIN.DAT", "Friday December 4, 1998\r\n");
  ProgramResult r = Run();
  EXPECT_EQ(r.exitCode, 75) << r.err;
  EXPECT_EQ(r.out.substr(r.out.rfind("Creating ASCII")),
            "Creating ASCII Display File\n"
            "Creating Daily Reports\n"
            "Using A *.MSG Message Base\n"
            "Unable to open FC:\\MAIL\\STATS\n");
  // The explanation in brackets after error 500 is left open; the start and the end of the line
  // are checked separately.
  EXPECT_TRUE(r.err.starts_with("brevlin: daily report not posted: FC:\\MAIL\\STATS: error 500 ("))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(" opening the area; the next run tries again\n")) << r.err;
  EXPECT_EQ(tree_.ReadFile("bbs/BREVLIN.DAT"), "Friday December 4, 1998\r\n");
  // A missing area is not created, so a mistyped path cannot turn into a new message base.
  EXPECT_FALSE(tree_.Exists("mail"));

  // Only the directory is added. The remembered day was kept, so the next run still finds the
  // report due.
  tree_.MakeDir("mail/stats");
  const std::string today = core::LongDateText();
  r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(
      tree_.ReadFile("mail/stats/2.msg").find(" - " + LongDateOf(AddDays(Today(), -1)) + "\r"),
      std::string::npos);
  if (core::LongDateText() != today) GTEST_SKIP() << "the day changed during the test";
  // The upper-case file is updated in place, and only now that the message is stored does it hold
  // today.
  EXPECT_EQ(tree_.ReadFile("bbs/BREVLIN.DAT"), today + "\r\n");
}

// A converted configuration chooses no message base yet.
TEST_F(BrevlinProgram, WithoutAMessageBaseChosenItSaysToRunBrevset) {
  config_.SendMessage = 1;
  // Format 0 stands for no store at all, so there is no area to open and the message can only
  // point to brevset.
  config_.MsgFormat = MessageFormat{0};
  WriteConfig();
  WriteMailer();
  tree_.WriteFile("bbs/brevlin.dat", "Friday December 4, 1998\r\n");
  const ProgramResult r = Run();
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_EQ(r.err,
            "brevlin: daily report not posted: BREVLIN.CFG chooses no message base. Run brevset "
            "to choose the message base.\n");
  // The day is kept as for a missing area, so the report is still due once a message base has been
  // chosen.
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.dat"), "Friday December 4, 1998\r\n");
}

// The serial of the MSGID line of a posted *.MSG report.
std::string MsgIdSerial(const std::string& message) {
  const std::string start = "\x01MSGID: 1:2/3.0 ";
  const std::size_t at = message.find(start);
  return at == std::string::npos ? "" : message.substr(at + start.size(), 9);
}

// Three configurations of one system (three BBS directories, one state
// directory) posting at the same moment: three different MSGIDs. With serials
// handed out ahead of the clock the three take the next three.
TEST_F(BrevlinProgram, ConfigurationsPostingAtOnceGetMsgIdsOfTheirOwn) {
  WriteMailer();
  config_.SendMessage = 1;
  // No bulletins are needed here, and this also shows that a report does not depend on them.
  config_.CreateFiles = 0;
  config_.Address = {1, 2, 3, 0};
  for (const std::string seed : {"", "fffffff0\n"}) {
    // In the first round no serial file exists when the runs start, so they also compete to create
    // it. In the second it holds fffffff0.
    std::filesystem::remove_all(tree_ / "state");
    if (!seed.empty()) tree_.WriteFile("state/msgid-serial", seed);
    testsupport::ChildProcesses runs;
    for (int n = 1; n <= 3; ++n) {
      const std::string bbs = "bbs" + std::to_string(n);
      // The message of the round before has to go, or the new one would not be 2.msg.
      std::filesystem::remove_all(tree_ / ("mail/" + bbs));
      tree_.MakeDir("mail/" + bbs);
      config_.MsgBasePath = "C:\\MAIL\\" + bbs;
      const auto bytes = EncodeConfigRecord(config_);
      tree_.WriteFile(bbs + "/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
      tree_.WriteFile(bbs + "/brevlin.dat", "Friday December 4, 1998\r\n");
      // The name is captured by value, so each child keeps its own directory when the loop moves
      // on and the variable is gone.
      ASSERT_TRUE(runs.Start([this, bbs] { return Run("C:\\IM", {}, bbs).exitCode; }));
    }
    // The messages may be read only after all the runs have ended.
    ASSERT_TRUE(runs.AllEndWell());
    std::set<std::string> serials;
    for (int n = 1; n <= 3; ++n) {
      serials.insert(MsgIdSerial(tree_.ReadFile("mail/bbs" + std::to_string(n) + "/2.msg")));
    }
    // Equal serials would fall together in the set, so three entries mean three different ones. A
    // missing MSGID would enter as an empty string, which the next line rules out.
    EXPECT_EQ(serials.size(), 3u) << seed;
    EXPECT_EQ(serials.count(""), 0u);
    if (!seed.empty()) {
      // Which run gets which serial is left to chance; together they take fffffff0 + 1 to + 3, and
      // the file must end on the last one handed out.
      EXPECT_EQ(serials, (std::set<std::string>{"fffffff1\r", "fffffff2\r", "fffffff3\r"}));
      EXPECT_EQ(tree_.ReadFile("state/msgid-serial"), "fffffff3\n");
    }
  }
}

// Off by default; asked for, the lines follow PID (TZ is EST5 for the runs).
TEST_F(BrevlinProgram, TzutcAndChrsLinesWhenAskedFor) {
  config_.SendMessage = 1;
  config_.CreateFiles = 0;
  // The configuration is written once, since the cases differ only in their arguments.
  WriteConfig();
  WriteMailer();
  struct Case {
    std::vector<std::string> args;
    std::string afterPid;
  };
  // The single blank is the first character of the report text, so with no option it must follow
  // PID directly. TZUTC comes before CHRS whatever the order of the options. CHRS needs the octal
  // escape \001, because after \x01 its C would be read as another hex digit.
  const std::vector<Case> cases = {
      {{}, " "},
      {{"--tzutc"}, "\x01TZUTC: -0500\r "},
      {{"--chrs"}, "\001CHRS: CP437 2\r "},
      {{"--chrs", "--tzutc"}, "\x01TZUTC: -0500\r\001CHRS: CP437 2\r "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(tree_ / "mail");
    tree_.MakeDir("mail/stats");
    // The run before recorded today, so an older day has to be put back or no report would be due.
    tree_.WriteFile("bbs/brevlin.dat", "Friday December 4, 1998\r\n");
    const ProgramResult r = Run("C:\\IM", c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string message = tree_.ReadFile("mail/stats/2.msg");
    const std::string pid = "\x01PID: Brevlin 3.00\r";
    const std::size_t at = message.find(pid);
    ASSERT_NE(at, std::string::npos);
    // Comparing right behind the PID line checks both the place and the order of the added lines,
    // and that nothing else comes before the text.
    EXPECT_EQ(message.substr(at + pid.size(), c.afterPid.size()), c.afterPid)
        << (c.args.empty() ? "none" : c.args[0]);
  }
}

}  // namespace
}  // namespace stats
