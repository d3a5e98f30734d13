#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "child_process.h"
#include "drive_tree.h"
#include "platform/dos_path.h"

namespace {

namespace dos = platform::dos;
using platformtest::RunInChild;

TEST(RuntimeError, NamesProgramNumberMeaningOperationAndFileAndExitsWithTheNumber) {
  const struct {
    const char* program;
    platform::DosError code;
    const char* operation;
    std::string file;
    std::string message;
  } cases[] = {
      {"brevlin", 101, "writing", "H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS",
       "brevlin: runtime error 101 (disk write error) writing H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS\n"},
      {"brevset", 2, "opening", "BREVLIN.CFG",
       "brevset: runtime error 2 (file not found) opening BREVLIN.CFG\n"},
      {"brevconv", 100, "reading", "BREVLIN.NEW",
       "brevconv: runtime error 100 (disk read error) reading BREVLIN.NEW\n"},
      {"brevlin", 3, "creating", "C:\\NODIR\\X.ANS",
       "brevlin: runtime error 3 (path not found) creating C:\\NODIR\\X.ANS\n"},
      {"brevlin", 5, "opening", "C:\\IM\\LASTCALL.IM",
       "brevlin: runtime error 5 (access denied) opening C:\\IM\\LASTCALL.IM\n"},
      {"brevlin", 150, "writing", "A:\\STATS.ANS",
       "brevlin: runtime error 150 (disk write-protected) writing A:\\STATS.ANS\n"},
      {"brevlin", 103, "closing", "BREVLIN.CFG",
       "brevlin: runtime error 103 (file not open) closing BREVLIN.CFG\n"},
      // The file as the user named it, shown on the terminal in UTF-8.
      {"brevlin", 4, "opening", "C:\\M\x84RZ.DAT",
       "brevlin: runtime error 4 (too many open files) opening C:\\M\xC3\xA4RZ.DAT\n"},
      // A name holding an escape sequence or a bell is shown, not acted on.
      {"brevlin", 2, "opening", "C:\\\x1B[2J\x07.DAT",
       "brevlin: runtime error 2 (file not found) opening C:\\\xE2\x90\x9B[2J\xE2\x90\x87.DAT\n"},
  };
  for (const auto& c : cases) {
    platform::SetProgramName(c.program);
    const platform::RuntimeFailure failure(c.code, c.operation, c.file);
    EXPECT_EQ(failure.Code(), c.code);
    EXPECT_EQ(failure.Message(), c.message);
  }
  platform::SetProgramName("brevlin");
  // The program's main ends with it: the message on stderr, the number as
  // the exit code.
  const auto result = RunInChild([] {
    _exit(platform::RunMain([]() -> int {
      throw platform::RuntimeFailure(dos::kDiskWrite, "writing", "BREVLIN.ASC");
    }));
  });
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_EQ(result.err, "brevlin: runtime error 101 (disk write error) writing BREVLIN.ASC\n");
}

TEST(RuntimeError, UnmappedDriveTellsWhichVariableToSet) {
  platformtest::DriveTree drives;  // maps C: and J: only
  // What the Env says counts, not the process's environment.
  testsupport::ScopedVariable hidden("BREVLIN_DRIVE_K", drives.Host("").c_str());
  std::string host;
  const platform::DosError code = platform::ResolveDosPath("k:\\JAM\\PRIVATE.JHR", host);
  EXPECT_EQ(code, dos::kInvalidDrive);
  EXPECT_EQ(platform::RuntimeFailure(code, "opening", "k:\\JAM\\PRIVATE.JHR").Message(),
            "brevlin: runtime error 15 (invalid drive) opening k:\\JAM\\PRIVATE.JHR\n"
            "brevlin: drive K: is not mapped; set BREVLIN_DRIVE_K to the host directory of drive "
            "K:\n");
}

// Uses write rather than stdio, so nothing is buffered and the order of the text in result.err is
// the order in which the cleanups ran.
void FirstCleanup() { (void)!write(STDERR_FILENO, "[first]", 7); }
void SecondCleanup() { (void)!write(STDERR_FILENO, "[second]", 8); }

TEST(RuntimeError, RunsTheCleanupsLastRegisteredFirstBeforeTheMessage) {
  const auto result = RunInChild([] {
    platform::AtRuntimeError(FirstCleanup);
    platform::AtRuntimeError(SecondCleanup);
    _exit(platform::RunMain([]() -> int {
      throw platform::RuntimeFailure(dos::kDiskWrite, "writing", "BREVLIN.ASC");
    }));
  });
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_EQ(result.err,
            "[second][first]brevlin: runtime error 101 (disk write error) writing BREVLIN.ASC\n");
}

// A main that ends as it should gives its own code, and no cleanup runs; a
// key that quits the program ends it with 0.
TEST(RuntimeError, AMainThatEndsItselfOrIsQuitRunsNoCleanup) {
  const auto result = RunInChild([] {
    platform::AtRuntimeError(FirstCleanup);
    if (platform::RunMain([] { return 75; }) != 75) _exit(1);
    _exit(platform::RunMain([]() -> int { throw platform::QuitRequested{}; }));
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

}  // namespace
