// Several programs saving into one Squish base at the same time: the lock
// on the data file's first byte keeps every message whole and both chains
// and the index consistent.
#include <gtest/gtest.h>

#include <map>

#include "../support/child_processes.h"
#include "../support/fault_env.h"
#include "msgbase/squish_area.h"
#include "squish_test_fixture.h"

namespace msgbase::squishtest {
namespace {

class SquishConcurrencyTest : public SquishTest {};

// Texts of different lengths, so that frames of every size meet.
std::string WriterText(int writer, int message) {
  return "writer " + std::to_string(writer) + " message " + std::to_string(message) + "\r" +
         std::string(static_cast<std::size_t>((writer * 37 + message * 11) % 300), 'a' + writer) +
         "\r";
}

TEST_F(SquishConcurrencyTest, FourWritersLeaveEveryMessageWhole) {
  constexpr int kWriters = 4;
  constexpr int kEach = 200;
  Create(0);  // no maximum: nothing is purged
  testsupport::ScopedRetries patient({60000, 1});

  testsupport::ChildProcesses writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    ASSERT_TRUE(writers.Start([this, writer] {
      SquishArea area;
      area.AssignPath(BasePath());
      if (area.OpenArea() != 0) return 2;
      int failures = 0;
      for (int message = 0; message < kEach; ++message) {
        if (Save(area, "Sysop", WriterText(writer, message)) != 0) ++failures;
      }
      return failures == 0 ? 0 : 1;
    }));
  }
  ASSERT_TRUE(writers.AllEndWell()) << "exit code 2: the base did not open; 1: a save failed";

  const std::string sqd = Sqd();
  EXPECT_EQ(U32(sqd, 4), 800u);   // num_msg
  EXPECT_EQ(U32(sqd, 8), 800u);   // high_msg
  EXPECT_EQ(U32(sqd, 20), 801u);  // uid
  const Chains chains = WalkChains(sqd);
  ASSERT_EQ(chains.problem, "");
  ASSERT_EQ(chains.messages.size(), 800u);
  EXPECT_TRUE(chains.free.empty());
  const auto index = IndexRecords(Sqi());
  ASSERT_EQ(index.size(), 800u);
  for (std::size_t i = 0; i < index.size(); ++i) {
    EXPECT_EQ(index[i].umsgid, i + 1);
    EXPECT_EQ(index[i].ofs, chains.messages[i]);
  }

  // Every text whole, each writer's messages all there, in its own order.
  std::map<std::string, int> seen;
  std::map<int, int> nextOfWriter;
  auto area = Open();
  for (area->FindFrom(1); area->FindOk(); area->FindNext()) {
    area->ReadHeader();
    area->RewindText();
    std::string text;
    for (char c; (c = area->NextChar()) != '\0';) text += c;
    const int writer = text.size() > 7 ? text[7] - '0' : -1;
    ASSERT_GE(writer, 0);
    ASSERT_LT(writer, kWriters);
    EXPECT_EQ(text, WriterText(writer, nextOfWriter[writer]++));
    ++seen[text];
  }
  EXPECT_EQ(seen.size(), 800u);
  for (int writer = 0; writer < kWriters; ++writer) EXPECT_EQ(nextOfWriter[writer], kEach);
}

}  // namespace
}  // namespace msgbase::squishtest
