/*
 * Runs CheckedFile through the mapped drive Q: and checks both sides of its contract: the bytes
 * that end up on disk, and the runtime error that ends the program when an operation fails. The
 * successful path is checked against the host file in the temporary tree. The failing paths come
 * either from real conditions, such as a missing directory or a short file, or from faults
 * injected into the platform environment. Both compare the error code and the printed line, which
 * RuntimeErrorLine builds as a pattern.
 */
#include "core/checked_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"
#include "platform/runtime_error.h"
#include "support/runtime_failure.h"

namespace core {
namespace {

namespace dos = platform::dos;
using testsupport::FaultInjectingEnv;
using testsupport::Op;

// The runtime error line as a regular expression matching it literally.
std::string RuntimeErrorLine(int code, const std::string& meaning, const std::string& rest) {
  std::string line =
      "brevlin: runtime error " + std::to_string(code) + " (" + meaning + ") " + rest;
  std::string pattern;
  for (char ch : line) {
    // Paths and parentheses would otherwise act as regex syntax: "(path not found) opening Q:\IM"
    // has to become "\(path not found\) opening Q:\\IM".
    if (std::string_view("\\.()[]{}*+?^$|").find(ch) != std::string_view::npos) pattern += '\\';
    pattern += ch;
  }
  return pattern;
}

class CheckedFileTest : public ::testing::Test {
 protected:
  // The name set here is the prefix that RuntimeErrorLine expects in front of each message.
  void SetUp() override { platform::SetProgramName("brevlin"); }

  testsupport::TempTree tree_;
  // Must stay declared after tree_, whose root it reads while being initialised.
  testsupport::ScopedVariable drive_{"BREVLIN_DRIVE_Q", tree_.Root().c_str()};
};

TEST_F(CheckedFileTest, CreatesWritesReadsAndUpdates) {
  {
    CheckedFile file = CheckedFile::Create("Q:\\BREVLIN.DAT");
    file.Write(std::string_view("Monday December 21, 2026\r\n"));
    file.Close();
  }
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Monday December 21, 2026\r\n");
  {
    CheckedFile file = CheckedFile::OpenForUpdate("Q:\\brevlin.dat");
    // Offset 7 is just past "Monday ", so the four bytes of "Tues" replace "Dece" and leave "mber"
    // standing.
    file.Seek(7);
    file.Write("Tues", 4);
  }
  CheckedFile file = CheckedFile::OpenForReading("Q:\\BREVLIN.DAT");
  EXPECT_EQ(file.Size(), 26);
  // Holds exactly six characters with no terminator, so the comparison below passes the length
  // explicitly.
  char word[6];
  file.ReadExact(word, 6);
  EXPECT_EQ(std::string(word, 6), "Monday");
  EXPECT_EQ(file.ReadAll(), " Tuesmber 21, 2026\r\n");  // updated in place, not cut
  // At the end of the file ReadSome returns 0, whereas ReadExact treats missing bytes as an error.
  EXPECT_EQ(file.ReadSome(word, 6), 0u);

  CheckedFile moved = std::move(file);
  moved.Seek(0);
  EXPECT_EQ(moved.ReadSome(word, 3), 3u);

  {
    CheckedFile cut = CheckedFile::OpenForUpdate("Q:\\BREVLIN.DAT");
    // Truncate cuts at the current position, so seeking to 6 keeps just "Monday".
    cut.Seek(6);
    cut.Truncate();
  }
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "Monday");

  CheckedFile::Create("Q:\\BREVLIN.DAT").Close();  // an old file is cut to nothing
  EXPECT_EQ(tree_.ReadFile("brevlin.dat"), "");
}

TEST_F(CheckedFileTest, EveryFailureEndsTheProgramNamingFileAndOperation) {
  tree_.WriteFile("FD.SYS", "short");
  tree_.WriteFile("PLAIN", "x");
  struct Case {
    std::string what;
    std::function<void()> run;
    int code;
    std::string expected;
  } cases[] = {
      {"missing directory", [] { CheckedFile::OpenForReading("Q:\\IM\\FD.SYS"); }, 3,
       RuntimeErrorLine(3, "path not found", "opening Q:\\IM\\FD.SYS")},
      {"missing file", [] { CheckedFile::OpenForUpdate("Q:\\LASTCALL.IM"); }, 2,
       RuntimeErrorLine(2, "file not found", "opening Q:\\LASTCALL.IM")},
      {"parent is a file", [] { CheckedFile::Create("Q:\\PLAIN\\BREVLIN.ANS"); }, 3,
       RuntimeErrorLine(3, "path not found", "creating Q:\\PLAIN\\BREVLIN.ANS")},
      {"short record",
       [] {
         // The file holds 5 bytes, so a request for 224 cannot be filled and ends as error 100.
         char record[224];
         CheckedFile::OpenForReading("Q:\\FD.SYS").ReadExact(record, sizeof record);
       },
       100, RuntimeErrorLine(100, "disk read error", "reading Q:\\FD.SYS")},
      {"closed file",
       [] {
         CheckedFile file = CheckedFile::OpenForReading("Q:\\FD.SYS");
         file.Close();
         // The message still names the path, so the name has to outlive Close.
         file.Seek(0);
       },
       103, RuntimeErrorLine(103, "file not open", "seeking Q:\\FD.SYS")},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure([&] { c.run(); }, c.code, c.expected))
        << c.what;
  }
}

TEST_F(CheckedFileTest, HostFailuresOfAnOpenFileEndTheProgram) {
  struct Case {
    Op op;
    platform::DosError code;
    std::string expected;
  } cases[] = {
      {Op::Write, dos::kDiskWrite,
       RuntimeErrorLine(101, "disk write error", "writing Q:\\BREVLIN.ASC")},
      {Op::Seek, dos::kInvalidHandle,
       RuntimeErrorLine(6, "invalid file handle", "seeking Q:\\BREVLIN.ASC")},
      {Op::Read, dos::kAccessDenied,
       RuntimeErrorLine(5, "access denied", "reading Q:\\BREVLIN.ASC")},
      {Op::Truncate, dos::kWriteProtected,
       RuntimeErrorLine(150, "disk write-protected", "writing Q:\\BREVLIN.ASC")},
      {Op::Close, dos::kDiskWrite,
       RuntimeErrorLine(101, "disk write error", "closing Q:\\BREVLIN.ASC")},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
        [&] {
          // Declared before the scope that installs it, so it is destroyed only after that scope
          // has ended.
          FaultInjectingEnv env(platform::CurrentEnv());
          platform::ScopedEnv scoped(env);
          // Armed before the file is created; the steps ahead of the failing operation succeed,
          // and a failed Truncate is reported as "writing".
          env.FailFrom(c.op, 1, c.code);
          CheckedFile file = CheckedFile::Create("Q:\\BREVLIN.ASC");
          file.Seek(0);
          file.Write(std::string_view("\x1b[2J"));
          file.Truncate();
          char buffer[4];
          file.ReadSome(buffer, 4);
          file.Close();
        },
        c.code, c.expected));
  }
}

}  // namespace
}  // namespace core
