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

TEST(RuntimeError, PrintsProgramNumberMeaningOperationAndFileThenExitsWithTheNumber) {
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
    const auto result = RunInChild([&] {
      platform::SetProgramName(c.program);
      platform::RuntimeError(c.code, c.operation, c.file);
    });
    EXPECT_EQ(result.exitCode, c.code) << c.message;
    EXPECT_EQ(result.err, c.message);
  }
}

TEST(RuntimeError, UnmappedDriveTellsWhichVariableToSet) {
  platformtest::DriveTree drives;  // maps C: and J: only
  // What the Env says counts, not the process's environment.
  testsupport::ScopedVariable hidden("BREVLIN_DRIVE_K", drives.Host("").c_str());
  const auto result = RunInChild([] {
    std::string host;
    const platform::DosError code = platform::ResolveDosPath("k:\\JAM\\PRIVATE.JHR", host);
    platform::RuntimeError(code, "opening", "k:\\JAM\\PRIVATE.JHR");
  });
  EXPECT_EQ(result.exitCode, dos::kInvalidDrive);
  EXPECT_EQ(result.err,
            "brevlin: runtime error 15 (invalid drive) opening k:\\JAM\\PRIVATE.JHR\n"
            "brevlin: drive K: is not mapped; set BREVLIN_DRIVE_K to the host directory of drive "
            "K:\n");
}

void FirstCleanup() { (void)!write(STDERR_FILENO, "[first]", 7); }
void SecondCleanup() { (void)!write(STDERR_FILENO, "[second]", 8); }

TEST(RuntimeError, RunsTheCleanupsLastRegisteredFirstBeforeTheMessage) {
  const auto result = RunInChild([] {
    platform::AtRuntimeError(FirstCleanup);
    platform::AtRuntimeError(SecondCleanup);
    platform::RuntimeError(dos::kDiskWrite, "writing", "BREVLIN.ASC");
  });
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_EQ(result.err,
            "[second][first]brevlin: runtime error 101 (disk write error) writing BREVLIN.ASC\n");
}

struct Ended {
  platform::DosError code;
  std::string message;
};

[[noreturn]] void ThrowEnded(platform::DosError code, const std::string& message) {
  throw Ended{code, message};
}

// A harness that runs the programs in-process takes the end over: it gets the
// number and the message the program would have printed, after the cleanups,
// and nothing is printed. Without it the program ends as before.
TEST(RuntimeError, AnEndPutInPlaceGetsTheMessageInsteadOfTheExit) {
  const auto result = RunInChild([] {
    platform::SetRuntimeErrorEnd(ThrowEnded);
    platform::AtRuntimeError(FirstCleanup);
    try {
      platform::RuntimeError(dos::kDiskRead, "reading", "C:\\IM\\FD.SYS");
    } catch (const Ended& ended) {
      const std::string caught = "[caught " + std::to_string(ended.code) + "]" + ended.message;
      (void)!write(STDERR_FILENO, caught.data(), caught.size());
      platform::SetRuntimeErrorEnd(nullptr);
      platform::RuntimeError(dos::kFileNotFound, "opening", "X");
    }
  });
  EXPECT_EQ(result.err,
            "[first][caught 100]brevlin: runtime error 100 (disk read error) reading "
            "C:\\IM\\FD.SYS\n"
            "brevlin: runtime error 2 (file not found) opening X\n");
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace

// An extra's failure ends the extra only: the program goes on with its
// terminal untouched (no cleanup ran), and a second catch works as the first.
TEST(RuntimeError, ACaughtErrorEndsOnlyTheWorkAroundIt) {
  const auto result = RunInChild([] {
    platform::AtRuntimeError(FirstCleanup);
    for (int round = 0; round < 2; ++round) {
      const auto caught = platform::CatchRuntimeError(
          [] { platform::RuntimeError(dos::kAccessDenied, "opening", "brevlin-history.csv"); });
      if (caught) std::fprintf(stderr, "caught %u: %s", caught->code, caught->message.c_str());
    }
    if (!platform::CatchRuntimeError([] {})) std::fputs("nothing to catch\n", stderr);
    platform::RuntimeError(dos::kDiskWrite, "writing", "BREVLIN.ASC");
  });
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_EQ(result.err,
            "caught 5: brevlin: runtime error 5 (access denied) opening brevlin-history.csv\n"
            "caught 5: brevlin: runtime error 5 (access denied) opening brevlin-history.csv\n"
            "nothing to catch\n"
            "[first]brevlin: runtime error 101 (disk write error) writing BREVLIN.ASC\n");
}
