#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "drive_tree.h"
#include "platform/env.h"

namespace {

using platform::DosError;
using platform::ResolveDosPath;
namespace dos = platform::dos;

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

  platformtest::DriveTree drives_;
};

struct ResolveCase {
  std::string dosPath;
  DosError error;
  std::string hostRelative;  // expected host path below the tree root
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
      // Several names differing only in case: the first in byte order.
      {"C:\\DUP\\DUP.TXT", dos::kOk, "c/dup/DUP.txt"},
      {"C:\\dup\\dup.TXT", dos::kOk, "c/dup/dup.TXT"},
      {"C:\\dup\\Two.Txt", dos::kOk, "c/dup/TWO.TXT"},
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
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(ResolveDosPath(c.dosPath, host), c.error) << c.dosPath;
    if (c.error == dos::kOk) {
      EXPECT_EQ(host, drives_.Host(c.hostRelative)) << c.dosPath;
    }
  }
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
  testsupport::ScopedVariable missing("BREVLIN_DRIVE_M", drives_.Host("nowhere").c_str());
  std::string host;
  EXPECT_EQ(ResolveDosPath("M:\\X", host), dos::kInvalidDrive);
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
  {
    testsupport::ScopedVariable drive("BREVLIN_DRIVE_M", drives_.Host("two").c_str());
    ASSERT_EQ(ResolveDosPath("M:\\FILE.TXT", host), dos::kOk);
    EXPECT_EQ(host, drives_.Host("two/FILE.TXT"));
  }
  testsupport::ScopedVariable drive("BREVLIN_DRIVE_M", link.c_str());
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
