/*
 * Checks how the mailer's task files and FD.SYS become counters, caller texts and a system path.
 * The first tests hand names, byte strings and counters straight to the functions; those on the
 * fixture write files into a temporary drive C: and let the readers find them by DOS path. The
 * bytes come from the builders in mailer_files.h, so a changed offset or record size must be
 * changed there as well as in the decoder. Besides the returned records, the tests hold the status
 * lines on stdout and the sleeps noted by the fixture's clock.
 */
#include "stats/intermail_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "bbs_fixture.h"
#include "mailer_files.h"
#include "platform/text_screen.h"
#include "support/runtime_failure.h"

namespace stats {
namespace {

using namespace testing_files;

// Task 1 has the extension IM, tasks 2 to 99 their number padded to three digits, and a number
// outside 1 to 99 has no name.
TEST(LastCallFileName, TaskNumbersToNames) {
  const std::vector<std::pair<int, std::optional<std::string>>> cases = {
      {1, "LASTCALL.IM"},   {2, "LASTCALL.002"}, {9, "LASTCALL.009"}, {10, "LASTCALL.010"},
      {99, "LASTCALL.099"}, {0, std::nullopt},   {100, std::nullopt}, {-1, std::nullopt},
  };
  for (const auto& [task, name] : cases) EXPECT_EQ(LastCallFileName(task), name) << task;
}

// One digit gets a leading zero, a longer text keeps its last two characters, and an empty text
// stays empty instead of turning into zeros.
TEST(LastCallFileName, TwoDigits) {
  EXPECT_EQ(TwoDigits("7"), "07");
  EXPECT_EQ(TwoDigits("42"), "42");
  EXPECT_EQ(TwoDigits("123"), "23");
  EXPECT_EQ(TwoDigits(""), "");
}

// The counters differ within each block and between the blocks, so a swapped field or block shows.
// 70000 does not fit in 16 bits and -1 needs a sign, which holds the byte counts to signed 32
// bits.
TEST(LastCallRecord, DecodesTextsAndBothCounterBlocks) {
  const std::string b = TaskFileBytes({"Ann",
                                       "Ann's Place",
                                       "Bob",
                                       "Bob's Board",
                                       {1, 2, 3, 4, 5, 6, 70000, -1},
                                       {10, 20, 30, 40, 50, 60, 7, 8}});
  const LastCallRecord r = DecodeLastCallRecord(reinterpret_cast<const std::uint8_t*>(b.data()));
  EXPECT_EQ(r.InName, "Ann");
  EXPECT_EQ(r.InSystem, "Ann's Place");
  EXPECT_EQ(r.OutName, "Bob");
  EXPECT_EQ(r.OutSystem, "Bob's Board");
  EXPECT_EQ(r.Today, (DayStats{1, 2, 3, 4, 5, 6, 70000, -1}));
  EXPECT_EQ(r.PreviousDay, (DayStats{10, 20, 30, 40, 50, 60, 7, 8}));
}

TEST(LastCallRecord, ALengthBeyondTheCapacityReadsAsTheCapacity) {
  std::string b = TaskFileBytes({"Ann", "", "", "", {7, 0, 0, 0, 0, 0, 0, 0}, {}});
  b[0] = '\xC8';  // InName, capacity 30, claims 200 characters
  const LastCallRecord r = DecodeLastCallRecord(reinterpret_cast<const std::uint8_t*>(b.data()));
  // The length is cut from 200 to 30: the three letters and the 27 zero bytes that fill the field.
  // InSystem starts right behind it at offset 31 and must not be drawn in.
  EXPECT_EQ(r.InName, "Ann" + std::string(27, '\0'));
  EXPECT_EQ(r.InSystem, "");
  EXPECT_EQ(r.Today.CallsIn, 7);
}

// The call counters wrap at 65536: 40000 + 40000 = 80000, less 65536, is 14464, and 65535 + 1 is
// 0. The byte counts are signed, so 100 + -50 gives 50.
TEST(LastCallRecord, SixteenBitCountersWrapAndByteCountsAddAs32Bits) {
  DayStats total{40000, 65535, 0, 0, 0, 1, 2147483647, 100};
  AddDayStats(total, DayStats{40000, 1, 0, 0, 0, 65535, 1, -50});
  EXPECT_EQ(total.CallsIn, 14464);
  EXPECT_EQ(total.CallsOut, 0);
  EXPECT_EQ(total.FilesRequested, 0);
  // The largest 32-bit value plus 1 wraps to the smallest. It is written as a subtraction because
  // 2147483648 is no int literal.
  EXPECT_EQ(total.BytesReceived, -2147483647 - 1);
  EXPECT_EQ(total.BytesSent, 50);
}

// A mailer tree on drive C: with FD.SYS in C:\IM\ naming C:\IM\ as the system
// directory.
class InterMailInputs : public BbsFixture {
 protected:
  InterMailInputs() { tree_.WriteFile("IM/FD.SYS", FdSysBytes("C:\\IM\\")); }
  void WriteTask(std::string_view name, const TaskFile& task) {
    tree_.WriteFile("IM/" + std::string(name), TaskFileBytes(task));
  }

  // Plain lines go to stdout, where the tests capture them.
  StatusScreen plain_{StatusScreen::Output::kPlainLines, true};
};

// The zero bytes are dropped and the text closes up around them. The cases holding them pass an
// explicit length, as std::string would otherwise stop at the first zero.
TEST_F(InterMailInputs, SystemPathSkipsZeroBytesWithoutEndingTheText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("C:\\IM\\"), "C:\\IM\\"},
      {std::string("C:\\IM\0X\\", 8), "C:\\IMX\\"},
      {std::string("\0\0D:\\MAIL\\", 10), "D:\\MAIL\\"},
      {std::string(71, 'a') + "bbb", std::string(71, 'a')},  // only 71 bytes count
  };
  for (const auto& [bytes, path] : cases) {
    tree_.WriteFile("IM/FD.SYS", FdSysBytes(bytes));
    EXPECT_EQ(ReadSystemPath("C:\\IM\\"), path);
  }
}

// Tasks 1 and 4 exist and the gaps between them are passed over without a status line. CallsIn
// wraps to 14464 as in AddDayStats, while the bytes add to 1023 + 1 = 1024. Task 4 is written in
// lower case and must still be found.
TEST_F(InterMailInputs, TaskFilesOneToEightAreSummedInOrderWithTheirTexts) {
  WriteTask("LASTCALL.IM",
            {"", "", "", "", {40000, 1, 2, 3, 4, 5, 1023, 2048}, {1, 1, 1, 1, 1, 1, 1, 1}});
  WriteTask("lastcall.004",
            {"", "", "", "", {40000, 10, 20, 30, 40, 50, 1, 2}, {2, 2, 2, 2, 2, 2, 2, 2}});
  WriteTask("LASTCALL.009", {"", "", "", "", {7, 7, 7, 7, 7, 7, 7, 7}, {}});  // never summed

  ::testing::internal::CaptureStdout();
  const LastCallRecord totals = SumTaskFiles(" C:\\IM\\ ", plain_);  // blanks are trimmed
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Reading LASTCALL.IM\nReading LASTCALL.004\n");
  EXPECT_EQ(totals.Today, (DayStats{14464, 11, 22, 33, 44, 55, 1024, 2050}));
  EXPECT_EQ(totals.PreviousDay, (DayStats{3, 3, 3, 3, 3, 3, 3, 3}));
  // One sleep of 700 for each file read; the absent tasks cost none.
  EXPECT_EQ(clock_.Sleeps(), (std::vector<std::uint32_t>{700, 700}));
}

TEST_F(InterMailInputs, NoTaskFilesGiveZeroTotalsAndNoTexts) {
  // Its counters are not zero, so zero totals show that this file was not reached.
  WriteTask("LASTCALL.IM", {"", "", "", "", {5, 5, 5, 5, 5, 5, 5, 5}, {}});
  ::testing::internal::CaptureStdout();
  // Without its trailing backslash the system path names C:\IMLASTCALL.IM.
  const LastCallRecord totals = SumTaskFiles("C:\\IM", plain_);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(totals.Today, DayStats{});
}

// Task 9 lies beyond the eight that are summed, yet can be selected for its texts.
TEST_F(InterMailInputs, TheSelectedTaskFileIsReadForItsTexts) {
  WriteTask("LASTCALL.009", {"Ann", "Ann's Place", "Bob", "Bob's Board", {}, {}});
  ::testing::internal::CaptureStdout();
  const LastCallRecord node = ReadNodeLastCall("C:\\IM\\", 9, plain_);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Reading LASTCALL.009\n");
  EXPECT_EQ(node.InName, "Ann");
  EXPECT_EQ(node.OutSystem, "Bob's Board");
  EXPECT_EQ(clock_.Sleeps(), std::vector<std::uint32_t>{700});
}

TEST_F(InterMailInputs, NoFileForTheSelectedTaskGivesAnEmptyRecordSilently) {
  WriteTask("LASTCALL.IM", {"Ann", "", "", "", {}, {}});
  // 0, 100 and 255 have no file name at all; 2 has one, but no such file exists. The "Ann" in
  // LASTCALL.IM would show up if the reader fell back to task 1.
  for (int task : {0, 2, 100, 255}) {
    ::testing::internal::CaptureStdout();
    const LastCallRecord node = ReadNodeLastCall("C:\\IM\\", task, plain_);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << task;
    EXPECT_EQ(node.InName, "") << task;
  }
}

TEST_F(InterMailInputs, StatusTextsOnTheScreenCarryTheirTrailingBlanks) {
  WriteTask("LASTCALL.003", {});
  StatusScreen screen(StatusScreen::Output::kScreen, false);
  // The screen is shared by the whole process, so it is reset to keep the output of earlier tests
  // out of the row.
  platform::Screen() = platform::TextScreen();
  ReadNodeLastCall("C:\\IM\\", 3, screen);
  std::string row;
  // Columns 11 to 36 are 26 cells: 20 characters of text and 6 trailing blanks.
  for (int x = 11; x <= 36; ++x) row += static_cast<char>(platform::Screen().At(x, 16).ch);
  EXPECT_EQ(row, "Reading LASTCALL.003      ");
}

using InterMailInputsFailureTest = InterMailInputs;

// 223 bytes is one less than a whole record. The expected message is a pattern: the parentheses
// are escaped, and a dot stands in for each backslash of the path.
TEST_F(InterMailInputsFailureTest, AShortTaskFileEndsTheRunWhereItIsRead) {
  tree_.WriteFile("IM/LASTCALL.IM", std::string(223, '\0'));
  EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
      [&] { SumTaskFiles("C:\\IM\\", plain_); }, 100,
      "runtime error 100 \\(disk read error\\) reading C:.IM.LASTCALL.IM"));
  EXPECT_TRUE(testsupport::EndsWithRuntimeFailure([&] { ReadNodeLastCall("C:\\IM\\", 1, plain_); },
                                                  100, "reading C:.IM.LASTCALL.IM"));
}

// One byte short of the 14699 the test builder writes. The path field ends at 9406 + 71 = 9477,
// well inside the file, so the reader must insist on the whole length and not just on the part it
// uses.
TEST_F(InterMailInputsFailureTest, AShortFdSysEndsTheRunWhereItIsRead) {
  tree_.WriteFile("IM/FD.SYS", std::string(14698, '\0'));
  EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
      [&] { ReadSystemPath("C:\\IM\\"); }, 100,
      "runtime error 100 \\(disk read error\\) reading C:.IM.FD.SYS"));
}

}  // namespace
}  // namespace stats
