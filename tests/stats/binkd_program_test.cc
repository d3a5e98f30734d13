// The built generator on a binkd node: binkd's configuration and a log the
// test writes, no InterMail at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/version.h"
#include "stats/ansi_display_file.h"
#include "stats/ascii_display_file.h"
#include "stats/config_record.h"
#include "stats/day_history.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempTree;

// Five hours behind UTC with no summer time. The test process and the program both get it, so they
// agree on which day is today.
constexpr const char* kRunZone = "EST5";

// "02 Jan", as binkd dates its lines.
std::string LogDay(const CalendarDate& date) {
  return (date.day < 10 ? "0" : "") + std::to_string(date.day) + " " +
         core::MonthAbbrev(date.month);
}

// A binkd node in a temporary tree: the program runs in bbs, reports go to mail/stats, and etc
// holds binkd's configuration. The constructor writes neither a log nor brevlin.dat, so a test
// decides what was logged and whether a report is due. Dates are taken from the real clock,
// because the program is a process of its own.
class BinkdProgram : public ::testing::Test {
 protected:
  BinkdProgram() {
    // Members are made before this body runs, so zone_ has set TZ by now; tzset makes the C
    // library take it up before Today() asks for the local day.
    tzset();
    today_ = Today();
    yesterday_ = AddDays(today_, -1);
    tree_.MakeDir("bbs");
    tree_.MakeDir("mail/stats");
    config_ = GeneratorDefaults();
    config_.BbsType = 2;
    config_.SendMessage = 1;
    // BREVLIN_DRIVE_C makes the tree's root drive C:, so this is the file the tests read back, in
    // lower case, as bbs/brevlin.ans.
    config_.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
    config_.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
    config_.MsgFormat = MessageFormat::kMsgDir;
    config_.MsgBasePath = "C:\\MAIL\\STATS";
    config_.Address = {};  // binkd's main address signs the report
    // The record is binary, so the string is built from the byte range, which keeps any zero
    // bytes.
    const auto bytes = EncodeConfigRecord(config_);
    tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
    // The log is named in an included file, by a name relative to it.
    tree_.WriteFile("etc/binkd.conf",
                    "# binkd for the test node\n"
                    "domain fidonet /var/spool/ftn/outb 2\n"
                    "address 2:5020/1@fidonet 2:5020/1.1@fidonet\n"
                    "sysname \"Test Node\"\n"
                    "include node/log.inc\n");
    // Taken from etc/node, where this file lies, the name leads to log/binkd.log in the tree;
    // taken from the main file's etc it would lead out of the tree.
    tree_.WriteFile("etc/node/log.inc", "loglevel 4\nlog ../../log/binkd.log   # the text log\n");
  }

  std::string Conf() const { return (tree_ / "etc/binkd.conf").string(); }

  // Drive and state directory both lie in the tree, which keeps the test's files and serials apart
  // from the user's. The configuration is named in one way only, by --binkd or by BINKD_CONF, so
  // that each is tested by itself.
  ProgramResult Run(std::vector<std::string> args = {}, bool byVariable = false) {
    std::map<std::string, std::string> env = {{"BREVLIN_DRIVE_C", tree_.Root().string()},
                                              {"BREVLIN_STATE_DIR", (tree_ / "state").string()},
                                              {"TZ", kRunZone}};
    if (byVariable) {
      env["BINKD_CONF"] = Conf();
    } else {
      args.insert(args.begin(), {"--binkd", Conf()});
    }
    return RunProgram("brevlin", args, tree_ / "bbs", env);
  }

  std::string Y() const { return LogDay(yesterday_); }
  std::string T() const { return LogDay(today_); }

  // The order is whatever directory_iterator gives, which is unspecified, so callers check that
  // there is exactly one report before they take the first.
  std::vector<std::string> Messages() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree_ / "mail/stats")) {
      if (entry.path().extension() == ".msg") names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Declared before zone_ and so destroyed after it: tzset runs when TZ has its old value back,
  // and later tests in this process do not keep EST5.
  struct ZoneReload {
    ~ZoneReload() { tzset(); }
  } zoneReload_;
  testsupport::ScopedVariable zone_{"TZ", kRunZone};
  TempTree tree_;
  ConfigRecord config_;
  CalendarDate today_;
  CalendarDate yesterday_;
};

// Yesterday's lines feed the report and the history, today's the bulletins. Yesterday has one call
// in and one out (103 connected, 102 did not), 1500 + 30 + 700 = 2230 bytes in and 2048 + 5000 =
// 7048 out. Today has two calls in, the refused one included, and one out, with 4096 + 1024 = 5120
// bytes in and 3000 + 100 = 3100 out. PID 103 is used on both days, so its new start must end the
// session left open.
TEST_F(BinkdProgram, TheLogFeedsTheBulletinsTheReportAndTheHistory) {
  const std::string y = Y(), t = T();
  tree_.WriteFile(
      "log/binkd.log",
      // Yesterday: a call received with a file request, a call that never
      // connected, and a call made that was killed mid-file.
      "+ " + y + " 08:00:00 [101] incoming session with alpha [192.0.2.1]\n" + "- " + y +
          " 08:00:00 [101] SYS Alpha BBS\n" + "- " + y + " 08:00:00 [101] ZYZ Ann Alpha\n" + "+ " +
          y + " 08:00:00 [101] addr: 2:5020/2@fidonet\n" + "+ " + y +
          " 08:00:01 [101] rcvd: 0000aaaa.pkt (1500, 1500.00 CPS, 2:5020/2@fidonet)\n" + "+ " + y +
          " 08:00:01 [101] rcvd: 00000001.req (30, 30.00 CPS, 2:5020/2@fidonet)\n" + "+ " + y +
          " 08:00:02 [101] rcvd: node.lst (700, 700.00 CPS, 2:5020/2@fidonet)\n" + "+ " + y +
          " 08:00:02 [101] sent: /srv/files/nodelist.zip (2048, 2048.00 CPS, 2:5020/2@fidonet)\n" +
          "+ " + y +
          " 08:00:03 [101] done (from 2:5020/2@fidonet, OK, S/R: 1/3 (2048/2230 bytes))\n" + "+ " +
          y + " 09:00:00 [102] call to 2:5020/9@fidonet\n" + "? " + y +
          " 09:00:00 [102] connection to 2:5020/9@fidonet failed\n" + "+ " + y +
          " 10:00:00 [103] call to 2:5020/9@fidonet\n" + "+ " + y +
          " 10:00:01 [103] outgoing session with 127.0.0.1:24555\n" + "+ " + y +
          " 10:00:02 [103] sent: /var/spool/ftn/outb/big.zip (5000, 5000.00 CPS, "
          "2:5020/9@fidonet)\n" +
          // Today: a call made, a wrong password, and a call received from a
          // remote that speaks CP437.
          "+ " + t + " 07:00:00 [103] call to 2:5020/9@fidonet\n" + "+ " + t +
          " 07:00:01 [103] outgoing session with 127.0.0.1:24555\n" + "- " + t +
          " 07:00:01 [103] SYS Beta Node\n" + "- " + t + " 07:00:01 [103] ZYZ Bj\xC3\xB6rn\n" +
          "+ " + t +
          " 07:00:02 [103] sent: /var/spool/ftn/outb/a.pkt (3000, 3000.00 CPS, "
          "2:5020/9@fidonet)\n" +
          "+ " + t +
          " 07:00:02 [103] sent: /var/spool/ftn/outb/b.pkt (100, 100.00 CPS, "
          "2:5020/9@fidonet)\n" +
          "+ " + t + " 07:00:03 [103] rcvd: 0000bbbb.pkt (4096, 4096.00 CPS, 2:5020/9@fidonet)\n" +
          "+ " + t +
          " 07:00:04 [103] done (to 2:5020/9@fidonet, OK, S/R: 2/1 (3100/4096 bytes))\n" + "+ " +
          t + " 07:30:00 [104] incoming session with bad [192.0.2.7]\n" + "! " + t +
          " 07:30:00 [104] Bad password\n" + "+ " + t +
          " 07:30:01 [104] done (from 2:5020/7@fidonet, failed, S/R: 0/0 (0/0 bytes))\n" + "+ " +
          t + " 08:00:00 [105] incoming session with alpha [192.0.2.1]\n" + "- " + t +
          " 08:00:00 [105] SYS Caf\x82 \xB3\n" + "- " + t + " 08:00:00 [105] ZYZ Ann Alpha\n" +
          "- " + t + " 08:00:00 [105] LOC Lyon\n" + "+ " + t +
          " 08:00:01 [105] rcvd: 0000cccc.pkt (1024, 1024.00 CPS, 2:5020/2@fidonet)\n" + "+ " + t +
          " 08:00:02 [105] done (from 2:5020/2@fidonet, OK, S/R: 0/1 (0/1024 bytes))\n");
  tree_.WriteFile("bbs/brevlin.dat", "Friday December 4, 1998\r\n");

  ProgramResult r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, r.out.find("Creating ANSI")),
            "Reading binkd log\nCreating Display Files\n");

  // The last call in is 105, as 104 failed. Its system and location are joined by a comma, while
  // 103 sent no LOC and has its system alone. The bytes of both remotes come through unconverted.
  LastCallRecord node;
  node.InName = "Ann Alpha";
  node.InSystem = "Caf\x82 \xB3, Lyon";
  node.OutName = "Bj\xC3\xB6rn";
  node.OutSystem = "Beta Node";
  const DayStats today{2, 1, 0, 2, 2, 0, 5120, 3100};
  const std::string version(core::kVersion);
  // The expected text comes from the display functions themselves, so this checks the names and
  // figures that reach the file, not its layout.
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.txt"), AsciiDisplayText(2, node, today, version));
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.ans"), AnsiDisplayText(2, node, today, version));

  // The report: yesterday's counters, signed with binkd's main address.
  ASSERT_EQ(Messages().size(), 1u);
  const std::string message = tree_.ReadFile("mail/stats/" + Messages()[0]);
  // The loop needs one type in the braces, hence std::string around the plain literals. The
  // leading carriage return ties a match to the start of a report line. K-bytes are cut, not
  // rounded: 2230 / 1024 gives 2, and 7048 / 1024, about 6.9, gives 6.
  for (const std::string& line : {std::string("\x01MSGID: 2:5020/1.0 "),
                                  "\r Report For Date              - " + LongDateOf(yesterday_),
                                  std::string("\r Total calls in today         - 1 "),
                                  std::string("\r Total calls out today        - 1 "),
                                  std::string("\r Total BBS calls today        - 0 "),
                                  std::string("\r Total files received today   - 2 "),
                                  std::string("\r Total files sent today       - 2 "),
                                  std::string("\r Total files requested        - 1 "),
                                  std::string("\r Total K-bytes received today - 2 "),
                                  std::string("\r Total K-bytes sent today     - 6 ")}) {
    EXPECT_NE(message.find(line), std::string::npos) << line;
  }
  // A whole row, from newline to newline: calls in, out and BBS, files received, sent and
  // requested, K-bytes in and out.
  EXPECT_NE(tree_.ReadFile("bbs/brevlin-history.csv")
                .find("\n" + IsoDate(yesterday_) + ",1,1,0,2,2,1,2,6\n"),
            std::string::npos);
  ASSERT_TRUE(tree_.Exists("bbs/brevlin-binkd.dat"));

  // More sessions today, and the variable instead of the option: the new
  // lines are read onto the counters so far, and no second report is made.
  tree_.AppendFile("log/binkd.log",
                   "+ " + t + " 09:00:00 [106] incoming session with gamma [192.0.2.3]\n" + "+ " +
                       t + " 09:00:01 [106] rcvd: 0000dddd.pkt (2048, 2048.00 CPS, 2:5020/3)\n" +
                       "+ " + t +
                       " 09:00:02 [106] done (from 2:5020/3@fidonet, failed, S/R: 0/1 "
                       "(0/2048 bytes))\n");
  r = Run({}, true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Only the new lines are added: calls in and files received go from 2 to 3, and bytes in from
  // 5120 to 5120 + 2048 = 7168. Reading the log from its start again would count the earlier calls
  // twice. The new session failed, so the last call in is unchanged.
  EXPECT_EQ(tree_.ReadFile("bbs/brevlin.txt"),
            AsciiDisplayText(2, node, DayStats{3, 1, 0, 3, 2, 0, 7168, 3100}, version));
  EXPECT_EQ(Messages().size(), 1u);
  const std::string history = tree_.ReadFile("bbs/brevlin-history.csv");
  // The first and the last place found are the same, so the second run added no further row for
  // yesterday.
  EXPECT_EQ(history.find(IsoDate(yesterday_)), history.rfind(IsoDate(yesterday_)));
}

// Where BREVLIN.CFG names no system, binkd's sysname does: an echomail
// report's origin line carries it beside binkd's main address.
TEST_F(BinkdProgram, BinkdsSysnameSignsAReportWhereTheConfigurationNamesNone) {
  config_.BbsName.clear();
  config_.MsgBaseKind = MessageBaseKind::kEchomail;
  // The constructor has already written a configuration, so the changed one must be encoded and
  // written over it before the run.
  const auto bytes = EncodeConfigRecord(config_);
  tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
  const std::string y = Y();
  tree_.WriteFile("log/binkd.log",
                  "+ " + y + " 08:00:00 [101] incoming session with alpha [192.0.2.1]\n" + "+ " +
                      y +
                      " 08:00:03 [101] done (from 2:5020/2@fidonet, OK, S/R: 0/0 (0/0 bytes))\n");
  tree_.WriteFile("bbs/brevlin.dat", "Friday December 4, 1998\r\n");  // the report is due
  const ProgramResult r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Messages().size(), 1u) << r.out << r.err;
  // Here the address has neither domain nor point, unlike the 2:5020/1.0 of the MSGID. The
  // carriage returns at both ends make this the whole line.
  EXPECT_NE(
      tree_.ReadFile("mail/stats/" + Messages()[0]).find("\r * Origin: Test Node (2:5020/1)\r"),
      std::string::npos);
}

// The run must stop before it writes anything: neither a bulletin nor the state read from the log
// may be left behind.
TEST_F(BinkdProgram, WhatCannotBeCountedEndsTheRunSayingWhy) {
  struct Case {
    const char* what;
    std::string conf;  // the included file's text
    std::string log;   // none: no log file
    int exitCode;
    std::string errStart;
  };
  // The message gives the name as it was put together, the included file's directory followed by
  // the name written in it, with the ".." steps left in.
  const std::string logFile = (tree_ / "etc/node/../../log/binkd.log").string();
  const std::vector<Case> cases = {
      {"no log line", "loglevel 4\n", "", 2,
       "brevlin: " + Conf() + " names no log file: binkd's `log` line"},
      {"a log that is not there", "log ../../log/binkd.log\n", "", 2,
       "brevlin: runtime error 2 (file not found) opening " + logFile + "\n"},
      {"the console form", "log ../../log/binkd.log\n",
       "+ 14:00 [123] call to 2:5020/9@fidonet\n  14:00 [123] connected\n", 2,
       "brevlin: " + logFile + " holds binkd's console lines (HH:MM, no date)"},
  };
  for (const Case& c : cases) {
    // A log left from the case before would hide that this one has none, so the directory is
    // emptied each time.
    std::filesystem::remove_all(tree_ / "log");
    tree_.MakeDir("log");
    tree_.WriteFile("etc/node/log.inc", c.conf);
    if (!c.log.empty()) tree_.WriteFile("log/binkd.log", c.log);
    const ProgramResult r = Run();
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    // errStart may be only the beginning of a message, so stderr is cut to its length before
    // comparing.
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.what << "\n" << r.err;
    EXPECT_FALSE(tree_.Exists("bbs/brevlin.txt")) << c.what;
    EXPECT_FALSE(tree_.Exists("bbs/brevlin-binkd.dat")) << c.what;
  }
  // A configuration that is not there is named as a task file is.
  const ProgramResult r =
      RunProgram("brevlin", {"--binkd", "/nonexistent/binkd.conf"}, tree_ / "bbs",
                 {{"BREVLIN_DRIVE_C", tree_.Root().string()}, {"TZ", kRunZone}});
  // Here the directory is missing as well as the file, which is error 3 and not 2; the exit code
  // is the error's number.
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, "brevlin: runtime error 3 (path not found) opening /nonexistent/binkd.conf\n");
}

// binkd's log is often binkd's user's alone: a cron user who may not read
// it is told which file, as for a task file.
TEST_F(BinkdProgram, ALogTheRunMayNotReadIsNamed) {
  tree_.WriteFile("log/binkd.log", "+ " + T() + " 07:00:00 [1] incoming session with a [::1]\n");
  namespace fs = std::filesystem;
  // The tree is opened to all users, so that the log is the one thing the run is refused. This has
  // to come before the log's own bits are set, as the loop would put them back to 0666.
  for (const auto& entry : fs::recursive_directory_iterator(tree_.Root())) {
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
  }
  // The iterator gives what lies below the root, not the root itself.
  fs::permissions(tree_.Root(), fs::perms::all);
  // When the test runs as root, the log stays readable to root alone and nobody is refused. Any
  // other user owns the log, so all its bits are cleared to shut that user out too.
  const bool root = ::geteuid() == 0;
  // Root's reads are not stopped by the bits: the run is the user nobody's.
  fs::permissions(tree_ / "log/binkd.log", root ? fs::perms::owner_read : fs::perms::none);
  const std::map<std::string, std::string> env = {{"BREVLIN_DRIVE_C", tree_.Root().string()},
                                                  {"BREVLIN_STATE_DIR", (tree_ / "state").string()},
                                                  {"TZ", kRunZone}};
  const std::vector<std::string> args = {"--binkd", Conf()};
  // setpriv starts the program under these ids and drops root's supplementary groups, which might
  // still grant access. The program is an argument to it here, hence the path from ProgramPath.
  std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                       testsupport::ProgramPath("brevlin").string()};
  asNobody.insert(asNobody.end(), args.begin(), args.end());
  const ProgramResult r = root ? RunProgram("/usr/bin/setpriv", asNobody, tree_ / "bbs", env)
                               : RunProgram("brevlin", args, tree_ / "bbs", env);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(r.err, "brevlin: runtime error 5 (access denied) opening " +
                       (tree_ / "etc/node/../../log/binkd.log").string() + "\n");
  EXPECT_FALSE(tree_.Exists("bbs/brevlin.txt"));
  EXPECT_FALSE(tree_.Exists("bbs/brevlin-binkd.dat"));
}

TEST_F(BinkdProgram, CheckCoversTheConfigurationAndTheLog) {
  tree_.WriteFile("log/binkd.log", "+ " + T() + " 07:00:00 [1] incoming session with a [::1]\n");
  ProgramResult r = Run({"--check"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // The included file is listed beside the main one, the node is binkd's first address without its
  // domain, and the one line of the log counts as new because no run has read it yet.
  for (const std::string& line :
       {"ok    binkd configuration read: " + Conf() + " (with " +
            (tree_ / "etc/node/log.inc").string() + ")\n",
        std::string("ok    binkd node 2:5020/1, Test Node (the report's origin)\n"),
        "ok    binkd log read: " + (tree_ / "etc/node/../../log/binkd.log").string() +
            " (1 new lines)\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
  EXPECT_EQ(r.out.find("FD.SYS"), std::string::npos);
  EXPECT_FALSE(tree_.Exists("bbs/brevlin-binkd.dat"));  // a check writes nothing

  std::filesystem::remove(tree_ / "log/binkd.log");
  r = Run({"--check"});
  // A check that finds a failure ends with 78, where a plain run ends with 2 for the same missing
  // log.
  EXPECT_EQ(r.exitCode, 78);
  EXPECT_NE(r.out.find("FAIL  binkd log cannot be read: runtime error 2 (file not found) opening "),
            std::string::npos)
      << r.out;
  // The failure is followed by an indented line that tells the user how to mend it.
  EXPECT_NE(r.out.find("      fix: binkd makes its log when it first runs: start binkd, or correct "
                       "`log` in binkd's configuration\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace stats
