#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "../support/fault_env.h"
#include "drive_tree.h"
#include "platform/env.h"

namespace {

using platform::DosError;
using platform::ResolveDosPath;
namespace dos = platform::dos;

struct ResolveCase {
  std::string dosPath;
  DosError error;
  std::string hostRelative;  // expected host path below the tree root
};

class DosPathTest : public ::testing::Test {
 protected:
  DosPathTest() {
    const auto& tree = drives_.Tree();
    tree.WriteFile("c/IM/Fd.Sys", "fd");
    tree.WriteFile("c/IM/LASTCALL.im", "task");
    tree.MakeDir("c/Mixed/Sub");
    tree.WriteFile("j/Jam/Private.jhr", "jam");
    tree.MakeDir("c/K\xC3\xB6ln");  // "Köln" as the host spells it
    for (const char* name :
         {"c/dup/dup.TXT", "c/dup/Dup.txt", "c/dup/DUP.txt", "c/dup/two.txt", "c/dup/TWO.TXT",
          "c/dup/12.mSg", "c/dup/12.Msg", "c/dup/a\xE2\x98\xBA.b"}) {
      tree.WriteFile(name, name);
    }
  }

  // Each path resolves to its error and, when that is 0, to its host path.
  void ExpectResolutions(std::span<const ResolveCase> cases) const {
    for (const auto& c : cases) {
      std::string host;
      EXPECT_EQ(ResolveDosPath(c.dosPath, host), c.error) << c.dosPath;
      if (c.error == dos::kOk) {
        EXPECT_EQ(host, drives_.Host(c.hostRelative)) << c.dosPath;
      }
    }
  }

  platformtest::DriveTree drives_;
};

TEST_F(DosPathTest, ResolvesDosPathsAgainstMappedDrives) {
  const ResolveCase cases[] = {
      // Existing names keep the host's spelling whatever the DOS spelling.
      {"C:\\IM\\FD.SYS", dos::kOk, "c/IM/Fd.Sys"},
      {"c:/im/fd.sys", dos::kOk, "c/IM/Fd.Sys"},
      {"C:\\IM/LastCall.IM", dos::kOk, "c/IM/LASTCALL.im"},
      {"J:\\JAM\\PRIVATE.JHR", dos::kOk, "j/Jam/Private.jhr"},
      {"C:\\IM\\", dos::kOk, "c/IM"},
      {"C:\\", dos::kOk, "c"},
      // A missing last name is the lower-case name a new file gets.
      {"C:\\IM\\NEW.TXT", dos::kOk, "c/IM/new.txt"},
      {"J:\\JAM\\Echo.JDX", dos::kOk, "j/Jam/echo.jdx"},
      // . and .., never above the drive's root.
      {"C:\\IM\\.\\..\\MIXED\\SUB", dos::kOk, "c/Mixed/Sub"},
      {"C:\\..\\..\\IM", dos::kOk, "c/IM"},
      // Relative to the current directory (C:\IM), and rooted on drive C.
      {"FD.SYS", dos::kOk, "c/IM/Fd.Sys"},
      {"..\\MIXED", dos::kOk, "c/Mixed"},
      {"..\\..\\..\\IM", dos::kOk, "c/IM"},
      {"\\MIXED\\SUB\\", dos::kOk, "c/Mixed/Sub"},
      {"", dos::kOk, "c/IM"},
      // A drive without a path: that drive's current directory.
      {"C:FD.SYS", dos::kOk, "c/IM/Fd.Sys"},
      {"J:JAM", dos::kOk, "j/Jam"},
      // Several names differing only in case: the exact spelling, else the
      // lower-case one (the Linux programs'), else the first in byte order.
      {"C:\\DUP\\DUP.TXT", dos::kOk, "c/dup/DUP.txt"},
      {"C:\\dup\\dup.TXT", dos::kOk, "c/dup/dup.TXT"},
      {"C:\\dup\\Two.Txt", dos::kOk, "c/dup/two.txt"},
      {"C:\\DUP\\12.msg", dos::kOk, "c/dup/12.Msg"},
      {"C:\\DUP\\13.MSG", dos::kOk, "c/dup/13.msg"},
      // A host character code page 437 cannot spell reads as '?'.
      {"C:\\DUP\\A?.B", dos::kOk, "c/dup/a\xE2\x98\xBA.b"},
      // Name bytes above 127 are code page 437 in DOS, UTF-8 on the host.
      {"C:\\K\x94LN", dos::kOk, "c/K\xC3\xB6ln"},
      {"C:\\\x8E"
       "BLE.TXT",
       dos::kOk,
       "c/\xC3\x84"
       "ble.txt"},
      // DOS reads a path up to its first zero byte.
      {std::string("C:\\IM\\FD.SYS\0\\X", 15), dos::kOk, "c/IM/Fd.Sys"},
      // Errors.
      {"Q:\\IM\\FD.SYS", dos::kInvalidDrive, ""},
      {"C:\\NOPE\\FD.SYS", dos::kPathNotFound, ""},
      {"C:\\IM\\FD.SYS\\X", dos::kPathNotFound, ""},
      {"\\NOPE\\", dos::kOk, "c/nope"},
  };
  ExpectResolutions(cases);
}

TEST_F(DosPathTest, HostPathsKeepTheirRootButMatchNamesLikeDos) {
  std::string host;
  ASSERT_EQ(ResolveDosPath(drives_.Host("c/im\\fd.sys"), host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("c/IM/Fd.Sys"));
  ASSERT_EQ(ResolveDosPath(drives_.Host("c/IM/Fd.Sys"), host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("c/IM/Fd.Sys"));
  ASSERT_EQ(ResolveDosPath(drives_.Host("c/IM/../Mixed/./sub"), host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("c/Mixed/Sub"));
  EXPECT_EQ(ResolveDosPath(drives_.Host("c/IM/Fd.Sys/x"), host), dos::kPathNotFound);
  ASSERT_EQ(ResolveDosPath("/", host), dos::kOk);
  EXPECT_EQ(host, "/");
}

TEST_F(DosPathTest, LeadingBackslashOutsideEveryDriveIsTheHostRoot) {
  testsupport::ScopedCurrentDir outside(drives_.Host(""));
  std::string dosPath = drives_.Host("c/IM/FD.SYS");
  for (char& c : dosPath) c = c == '/' ? '\\' : c;
  std::string host;
  ASSERT_EQ(ResolveDosPath(dosPath, host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("c/IM/Fd.Sys"));
  // Drive C:'s current directory is its root while the process is elsewhere.
  ASSERT_EQ(ResolveDosPath("C:IM", host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("c/IM"));
}

TEST_F(DosPathTest, DriveMappedToAMissingDirectoryIsInvalid) {
  drives_.MapDrive('M', drives_.Host("nowhere"));
  drives_.Tree().WriteFile("file", "");
  drives_.MapDrive('F', drives_.Host("file"));
  drives_.MapDrive('E', "");
  std::string host;
  for (const char* path : {"M:\\X", "F:\\X", "E:\\X", "Q:\\X"}) {
    EXPECT_EQ(ResolveDosPath(path, host), dos::kInvalidDrive) << path;
  }
  EXPECT_FALSE(platform::HostEnv().DriveExists('M'));
  EXPECT_TRUE(platform::HostEnv().DriveExists('c'));
  EXPECT_FALSE(platform::HostEnv().DriveExists('Q'));
}

TEST_F(DosPathTest, ADriveIsWhereItsVariablePointsNow) {
  const auto& tree = drives_.Tree();
  tree.WriteFile("one/FILE.TXT", "1");
  tree.WriteFile("two/FILE.TXT", "2");
  const std::string link = drives_.Host("link");
  ASSERT_EQ(symlink(drives_.Host("one").c_str(), link.c_str()), 0);
  std::string host;
  drives_.MapDrive('M', drives_.Host("two"));
  ASSERT_EQ(ResolveDosPath("M:\\FILE.TXT", host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("two/FILE.TXT"));
  drives_.MapDrive('M', link);
  ASSERT_EQ(ResolveDosPath("M:\\FILE.TXT", host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("one/FILE.TXT"));
  // The link now leads elsewhere: so does the drive.
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(drives_.Host("two").c_str(), link.c_str()), 0);
  ASSERT_EQ(ResolveDosPath("M:\\FILE.TXT", host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("two/FILE.TXT"));
  // And once it leads nowhere, the drive is gone.
  ASSERT_EQ(unlink(link.c_str()), 0);
  EXPECT_EQ(ResolveDosPath("M:\\FILE.TXT", host), dos::kInvalidDrive);
}

TEST_F(DosPathTest, NamesLoseTrailingBlanksAndRefuseControlBytes) {
  const ResolveCase cases[] = {
      // As DOS reads names: the blanks a fixed-width field leaves are no part
      // of them, neither of an existing name nor of a new one.
      {"C:\\IM\\FD.SYS   ", dos::kOk, "c/IM/Fd.Sys"},
      {"C:\\IM  \\FD.SYS", dos::kOk, "c/IM/Fd.Sys"},
      {"C:\\IM\\NEW.ANS   ", dos::kOk, "c/IM/new.ans"},
      {"C:\\IM\\   ", dos::kOk, "c/IM"},
      {"C:\\ IM", dos::kOk, "c/ im"},  // a leading blank is kept
      {drives_.Host("c/IM/Fd.Sys  "), dos::kOk, "c/IM/Fd.Sys"},
      // A control byte anywhere in a name: no such name, found or created.
      {"C:\\IM\\\x1B[2J.ANS", dos::kPathNotFound, ""},
      {"C:\\IM\\BELL\x07.ANS", dos::kPathNotFound, ""},
      {"\x01\x08TEST BBS", dos::kPathNotFound, ""},
      {"C:\\TAB\tX\\FD.SYS", dos::kPathNotFound, ""},
      {"C:\\IM\\DEL\x7F", dos::kPathNotFound, ""},
      {drives_.Host("c/IM/\x1B"), dos::kPathNotFound, ""},
  };
  ExpectResolutions(cases);

  // What the programs create by such names.
  platform::FileHandle h = platform::kNoHandle;
  ASSERT_EQ(platform::HostEnv().Create("C:\\IM\\NEW.ANS   ", h), dos::kOk);
  ASSERT_EQ(platform::HostEnv().Close(h), dos::kOk);
  EXPECT_TRUE(drives_.Tree().Exists("c/IM/new.ans"));
  EXPECT_EQ(platform::HostEnv().Create("C:\\IM\\\x01\x08Test BBS", h), dos::kPathNotFound);
  EXPECT_EQ(platform::HostEnv().MakeDir("C:\\IM\\\x1B"), dos::kPathNotFound);
  std::vector<std::string> names;
  ASSERT_EQ(platform::HostEnv().ListNames("C:\\IM", "*", names), dos::kOk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Fd.Sys", "LASTCALL.im", "new.ans"}));
}

// Every host answer the walk needs comes through the Env in force, so a fault
// set there reaches the lookups that an operation such as Open makes.
TEST_F(DosPathTest, AFailingLookupAnywhereInTheWalkIsReportedAsItIs) {
  testsupport::FaultInjectingEnv faults(drives_.Env());
  platform::ScopedEnv inForce(faults);
  // Mixed spellings, so that most names take several lookups, and a long
  // missing last name, which takes a listing.
  const std::string path = "C:\\mixed\\sub\\NEWREPORT.TXT";
  std::string host;
  ASSERT_EQ(ResolveDosPath(path, host), dos::kOk);
  const std::string expected = drives_.Host("c/Mixed/Sub/newreport.txt");
  EXPECT_EQ(host, expected);
  const int lookups = faults.Calls(testsupport::Op::ExamineEntry);
  EXPECT_GE(faults.Calls(testsupport::Op::ListHostNames), 1);

  for (const testsupport::Op op : {testsupport::Op::ExamineEntry, testsupport::Op::ListHostNames}) {
    for (int n = 1;; ++n) {
      faults.ClearFaults();
      const int injectedBefore = faults.FaultsInjected();
      const int callsBefore = faults.Calls(op);
      faults.FailNth(op, callsBefore + n, dos::kDiskRead);
      host.clear();
      const DosError error = ResolveDosPath(path, host);
      if (faults.FaultsInjected() == injectedBefore) {
        EXPECT_EQ(error, dos::kOk);
        EXPECT_EQ(host, expected);
        break;
      }
      EXPECT_EQ(error, dos::kDiskRead) << "call " << n;
      EXPECT_EQ(host, "") << "call " << n;
    }
  }
  EXPECT_GE(lookups, 4);

  // The same fault inside an operation of the host Env.
  faults.ClearFaults();
  faults.FailFrom(testsupport::Op::ExamineEntry, 1, dos::kDiskRead);
  platform::FileHandle h = platform::kNoHandle;
  EXPECT_EQ(platform::HostEnv().Open("C:\\IM\\FD.SYS", platform::open_mode::kRead, h),
            dos::kDiskRead);
  EXPECT_EQ(platform::HostEnv().Create("C:\\IM\\NEW.TXT", h), dos::kDiskRead);
  EXPECT_FALSE(drives_.Tree().Exists("c/IM/new.txt"));

  // "Not there" from the host is no failure: the last name is a new one.
  faults.ClearFaults();
  faults.FailFrom(testsupport::Op::ListHostNames, 1, dos::kFileNotFound);
  ASSERT_EQ(ResolveDosPath(path, host), dos::kOk);
  EXPECT_EQ(host, expected);
}

TEST_F(DosPathTest, TheCurrentDirectoryIsAskedForOnlyWhenThePathNeedsIt) {
  testsupport::FaultInjectingEnv faults(drives_.Env());
  platform::ScopedEnv inForce(faults);
  faults.FailFrom(testsupport::Op::CurrentDirectory, 1, dos::kPathNotFound);
  const ResolveCase cases[] = {
      {"C:\\IM\\FD.SYS", dos::kOk, "c/IM/Fd.Sys"},
      {drives_.Host("c/IM/FD.SYS"), dos::kOk, "c/IM/Fd.Sys"},
      // A current directory that is gone is not the host root.
      {"FD.SYS", dos::kPathNotFound, ""},
      {"\\IM\\FD.SYS", dos::kPathNotFound, ""},
      {"C:FD.SYS", dos::kPathNotFound, ""},
  };
  ExpectResolutions(cases);
}

// A mapped drive whose directory cannot be read is a failing disk, not an
// unmapped drive (whose message would tell the user to map it).
TEST_F(DosPathTest, ADriveThatCannotBeReadIsAReadError) {
  drives_.Tree().MakeDir("n");
  testsupport::FaultInjectingEnv faults(drives_.Env());
  platform::ScopedEnv inForce(faults);
  // A value of its own, so that no root found earlier answers for it.
  drives_.MapDrive('N', drives_.Host("n/."));
  std::string host;
  for (const testsupport::Op op : {testsupport::Op::ExamineEntry, testsupport::Op::CanonicalPath}) {
    faults.ClearFaults();
    faults.FailFrom(op, 1, dos::kDiskRead);
    EXPECT_EQ(ResolveDosPath("N:\\X", host), dos::kDiskRead);
    EXPECT_FALSE(platform::HostEnv().DriveExists('N'));
    faults.FailFrom(op, 1, dos::kFileNotFound);
    EXPECT_EQ(ResolveDosPath("N:\\X", host), dos::kInvalidDrive);
  }
  faults.ClearFaults();
  ASSERT_EQ(ResolveDosPath("N:\\X", host), dos::kOk);
  EXPECT_EQ(host, drives_.Host("n/x"));
}

TEST(DosPathNames, DriveLettersAndTheirVariables) {
  EXPECT_EQ(platform::DriveVariableName('j'), "BREVLIN_DRIVE_J");
  EXPECT_EQ(platform::DriveVariableName('C'), "BREVLIN_DRIVE_C");
  EXPECT_EQ(platform::DriveLetterOf("j:\\jam"), 'J');
  EXPECT_EQ(platform::DriveLetterOf("J:"), 'J');
  EXPECT_EQ(platform::DriveLetterOf("\\JAM"), 0);
  EXPECT_EQ(platform::DriveLetterOf("1:\\JAM"), 0);
  EXPECT_EQ(platform::DriveLetterOf("J"), 0);
}

TEST(DosPathNames, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(platform::LowerCaseName("PRIVATE.JHR"), "private.jhr");
  EXPECT_EQ(platform::LowerCaseName("\x8E"
                                    "BC[Z]"),
            "\x8E"
            "bc[z]");
  EXPECT_TRUE(platform::SameDosName("Fd.Sys", "FD.SYS"));
  EXPECT_FALSE(platform::SameDosName("\x84", "\x8E"));  // ä and Ä stay distinct
  EXPECT_FALSE(platform::SameDosName("FD.SY", "FD.SYS"));
}

}  // namespace
