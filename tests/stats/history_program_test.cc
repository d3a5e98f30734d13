// The built generator's history options, as another tool calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;

TEST(HistoryProgram, HistoryAsJsonLinesParsesAndSkippedLinesGoToStderr) {
  testsupport::TempTree tree;
  tree.WriteFile("bbs/brevlin-history.csv",
                 "date,calls_in,calls_out,bbs_calls,files_received,files_sent,files_requested,"
                 "kbytes_received,kbytes_sent\n"
                 "2026-12-19,1,2,3,4,5,6,7,8\n"
                 "garbage\n"
                 "2026-12-20,10,20,30,40,50,60,70,80\n");
  const ProgramResult r = RunProgram("brevlin", {"--history", "--json"}, tree / "bbs");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "brevlin: brevlin-history.csv line 3: not a date and 8 counters; the line is skipped "
            "(mend or delete it)\n");
  // Every line is one JSON object: python's parser reads them all.
  tree.WriteFile("out.jsonl", r.out);
  // The script opens out.jsonl by its bare name, which works only because it runs in the tree's
  // root, where the file was just written. It adds calls_in over the rows that have a date: 1 + 10
  // = 11, from 2 rows.
  const ProgramResult check =
      RunProgram("/usr/bin/python3",
                 {"-c",
                  "import json,sys\n"
                  "rows=[json.loads(l) for l in open('out.jsonl')]\n"
                  "print(sum(r['calls_in'] for r in rows if 'date' in r), len(rows))"},
                 tree.Root());
  // 127 is the shell's code for a command not found. The skip leaves the test here, so the
  // --months check below does not run either.
  if (check.exitCode == 127) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(check.out, "11 2\n") << r.out << check.err;  // the two days
  const ProgramResult months = RunProgram("brevlin", {"--history", "--months"}, tree / "bbs");
  EXPECT_EQ(months.exitCode, 0);
  EXPECT_EQ(months.out.substr(0, 11), "month,days,") << months.out;
  // Both days fall in December 2026 and share one row; with the header that makes two line ends.
  EXPECT_EQ(std::count(months.out.begin(), months.out.end(), '\n'), 2) << months.out;
}

// --json and --months without --history, a bare --html, and --history joined with a report option
// are all refused with 64, the EX_USAGE of sysexits.h.
TEST(HistoryProgram, UsageErrors) {
  testsupport::TempTree tree;
  const std::vector<std::vector<std::string>> cases = {{"--html"},
                                                       {"--json"},
                                                       {"--months"},
                                                       {"--history", "--html", "x.html"},
                                                       {"--history", "--week-line"}};
  for (const std::vector<std::string>& args : cases) {
    const ProgramResult r = RunProgram("brevlin", args, tree.Root());
    EXPECT_EQ(r.exitCode, 64) << args[0];
    EXPECT_EQ(r.err.substr(0, 9), "brevlin: ") << args[0];
  }
  EXPECT_FALSE(tree.Exists("BREVLIN.CFG"));  // nothing ran
}

}  // namespace
}  // namespace stats
