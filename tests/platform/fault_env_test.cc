/*
 * Checks the wrappers that other platform tests use to provoke disk errors and to control time.
 * Each test puts a wrapper around an environment, arms faults by operation and call number or sets
 * a clock, then makes ordinary file calls through the wrapper. The outcome is checked from two
 * sides: the codes and counters the wrapper gives back, and the real files in the temporary drive
 * tree. Faults must be armed before the calls they are meant to hit.
 */
#include "../support/fault_env.h"

#include <gtest/gtest.h>

#include <string>

#include "drive_tree.h"
#include "platform/env.h"

namespace {

namespace dos = platform::dos;
using platform::DosError;
using platform::FileHandle;
using testsupport::FakeClockEnv;
using testsupport::FaultInjectingEnv;
using testsupport::Op;

class FaultEnvTest : public ::testing::Test {
 protected:
  platformtest::DriveTree drives_;
};

TEST_F(FaultEnvTest, FailsExactlyTheNthCallOfItsKind) {
  FaultInjectingEnv env(platform::HostEnv());
  // Calls are counted per operation, so the Create below does not use up one of the three; the
  // write of "c" is the one that fails.
  env.FailNth(Op::Write, 3, dos::kDiskWrite);
  FileHandle h = platform::kNoHandle;
  ASSERT_EQ(env.Create("OUT.TXT", h), dos::kOk);
  std::size_t written = 0;
  std::string results;
  for (const char* piece : {"a", "b", "c", "d"}) {
    const DosError error = env.Write(h, piece, 1, written);
    // `written` still holds 1 from the second write when the third fails, so "101/0" also shows
    // that a failed call sets it to 0.
    results += std::to_string(error) + "/" + std::to_string(written) + " ";
  }
  ASSERT_EQ(env.Close(h), dos::kOk);
  EXPECT_EQ(results, "0/1 0/1 101/0 0/1 ");
  EXPECT_EQ(drives_.Tree().ReadFile("c/IM/out.txt"), "abd");  // the failed write wrote nothing
  EXPECT_EQ(env.Calls(Op::Write), 4);
  EXPECT_EQ(env.Calls(Op::Create), 1);
  EXPECT_EQ(env.Calls(Op::Read), 0);
  EXPECT_EQ(env.FaultsInjected(), 1);
}

TEST_F(FaultEnvTest, FailFromFailsThatCallAndEveryLaterOne) {
  drives_.Tree().WriteFile("c/IM/in.txt", "x");
  FaultInjectingEnv env(platform::HostEnv());
  env.FailFrom(Op::Open, 2, dos::kAccessDenied);
  std::string results;
  for (int i = 0; i < 4; ++i) {
    FileHandle h = platform::kNoHandle;
    results += std::to_string(env.Open("IN.TXT", 0x40, h)) + " ";
    // Only the first pass gets a handle; the refused opens leave nothing to close.
    if (h != platform::kNoHandle) env.Close(h);
  }
  EXPECT_EQ(results, "0 5 5 5 ");
  EXPECT_EQ(env.FaultsInjected(), 3);

  env.ClearFaults();
  FileHandle h = platform::kNoHandle;
  EXPECT_EQ(env.Open("IN.TXT", 0x40, h), dos::kOk);
  EXPECT_EQ(env.Close(h), dos::kOk);
}

TEST_F(FaultEnvTest, FailedCallsLeaveTheFilesAlone) {
  drives_.Tree().WriteFile("c/IM/a.txt", "a");
  FaultInjectingEnv env(platform::HostEnv());
  for (Op op : {Op::Rename, Op::Erase, Op::MakeDir, Op::CreateNew, Op::CreateTemp}) {
    env.FailNth(op, 1, dos::kAccessDenied);
  }
  // Starts as something other than kNoHandle, so the check after CreateNew proves that the failing
  // call overwrote it.
  FileHandle h = 7;
  std::string name;
  EXPECT_EQ(env.Rename("A.TXT", "B.TXT"), dos::kAccessDenied);
  EXPECT_EQ(env.Erase("A.TXT"), dos::kAccessDenied);
  EXPECT_EQ(env.MakeDir("SUB"), dos::kAccessDenied);
  EXPECT_EQ(env.CreateNew("C.TXT", h), dos::kAccessDenied);
  EXPECT_EQ(h, platform::kNoHandle);
  EXPECT_EQ(env.CreateTempFile("", name, h), dos::kAccessDenied);
  EXPECT_EQ(drives_.Tree().ReadFile("c/IM/a.txt"), "a");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(drives_.Host("c/IM"))) {
    ++files;
  }
  // The one entry is a.txt; a SUB, C.TXT or temporary file made despite its error would raise the
  // count.
  EXPECT_EQ(files, 1u);
}

TEST_F(FaultEnvTest, AFailedCloseStillReleasesTheHandle) {
  FaultInjectingEnv env(platform::HostEnv());
  env.FailNth(Op::Close, 1, dos::kDiskWrite);
  FileHandle h = platform::kNoHandle;
  ASSERT_EQ(env.Create("OUT.TXT", h), dos::kOk);
  EXPECT_EQ(env.Close(h), dos::kDiskWrite);
  std::int64_t size = 0;
  // Asks the host environment directly, past the wrapper, so the answer shows the real handle is
  // gone although Close reported an error.
  EXPECT_EQ(platform::HostEnv().FileSize(h, size), dos::kInvalidHandle);
}

TEST_F(FaultEnvTest, ScopedEnvPutsTheWrapperInForceForItsScope) {
  platform::Env& before = platform::CurrentEnv();
  FaultInjectingEnv env(before);
  env.FailNth(Op::MakeDir, 1, dos::kWriteProtected);
  {
    platform::ScopedEnv scoped(env);
    EXPECT_EQ(&platform::CurrentEnv(), &env);
    EXPECT_EQ(platform::CurrentEnv().MakeDir("SUB"), dos::kWriteProtected);
  }
  EXPECT_EQ(&platform::CurrentEnv(), &before);
}

TEST_F(FaultEnvTest, FakeClockAnswersTheTimeSetAndOnlyRecordsSleeps) {
  FakeClockEnv env(platform::HostEnv());
  platform::LocalDateTime when;
  when.year = 1996;
  when.month = 2;
  when.day = 29;
  when.weekday = 4;
  when.hour = 23;
  when.minute = 59;
  when.second = 58;
  when.hundredths = 99;
  env.SetNow(when);
  const auto now = env.Now();
  // The eight values all differ, so two fields swapped on the way would show.
  EXPECT_EQ(std::vector<int>({now.year, now.month, now.day, now.weekday, now.hour, now.minute,
                              now.second, now.hundredths}),
            std::vector<int>({1996, 2, 29, 4, 23, 59, 58, 99}));

  env.SleepMs(100);
  env.SleepMs(3600u * 1000u);  // an hour: the test would hang if it really slept
  EXPECT_EQ(env.Sleeps(), (std::vector<std::uint32_t>{100, 3600000}));

  // Everything else reaches the wrapped environment.
  FileHandle h = platform::kNoHandle;
  ASSERT_EQ(env.Create("CLOCK.TXT", h), dos::kOk);
  EXPECT_EQ(env.Close(h), dos::kOk);
  EXPECT_TRUE(drives_.Tree().Exists("c/IM/clock.txt"));
}

}  // namespace
