// Several programs saving into one Squish base at the same time: the lock
// on the data file's first byte keeps every message whole and both chains
// and the index consistent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "../support/child_processes.h"
#include "../support/fault_env.h"
#include "msgbase/squish_area.h"
#include "platform/dos_error.h"
#include "platform/env.h"
#include "squish_peer_writer.h"
#include "squish_test_fixture.h"

namespace msgbase::squishtest {
namespace {

using testsupport::FaultInjectingEnv;
using testsupport::Op;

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

// A tosser writes its real index record after giving the lock back; saves
// made meanwhile must leave it in place, not the placeholder they read.
TEST_F(SquishConcurrencyTest, ATosserBesideOurSavesKeepsEveryIndexRecord) {
  constexpr int kTossed = 400;
  constexpr int kSavers = 3;
  constexpr int kEach = 40;
  Create(0);
  testsupport::ScopedRetries patient({60000, 1});

  testsupport::ChildProcesses programs;
  ASSERT_TRUE(programs.Start([this] {
    PeerWriter peer(BasePath());
    if (!peer.Opened()) return 2;
    std::minstd_rand pause(7);
    for (int i = 0; i < kTossed; ++i) {
      PeerWriter::Pending pending;
      if (!peer.Begin("tossed " + std::to_string(i) + "\r", pending)) return 3;
      ::usleep(static_cast<useconds_t>(pause() % 1500));
      if (!peer.Finish(pending)) return 4;
    }
    return 0;
  }));
  for (int saver = 0; saver < kSavers; ++saver) {
    ASSERT_TRUE(programs.Start([this, saver] {
      SquishArea area;
      area.AssignPath(BasePath());
      if (area.OpenArea() != 0) return 2;
      for (int i = 0; i < kEach; ++i) {
        if (Save(area, "All", WriterText(saver, i)) != 0) return 1;
        ::usleep(8000);  // spread over the whole toss
      }
      return 0;
    }));
  }
  ASSERT_TRUE(programs.AllEndWell());

  const std::string sqd = Sqd();
  const std::uint32_t total = kTossed + kSavers * kEach;
  EXPECT_EQ(U32(sqd, 4), total);
  const Chains chains = WalkChains(sqd);
  ASSERT_EQ(chains.problem, "");
  ASSERT_EQ(chains.messages.size(), total);
  const auto index = IndexRecords(Sqi());
  ASSERT_EQ(index.size(), total);
  std::set<std::uint32_t> indexed;
  for (const auto& record : index) indexed.insert(record.ofs);
  EXPECT_EQ(indexed, std::set<std::uint32_t>(chains.messages.begin(), chains.messages.end()));

  auto area = Open();
  const std::vector<std::string> read = AllTexts(*area);
  const std::multiset<std::string> texts(read.begin(), read.end());
  for (int i = 0; i < kTossed; ++i) {
    EXPECT_EQ(texts.count("tossed " + std::to_string(i) + "\r"), 1u) << i;
  }
  for (int saver = 0; saver < kSavers; ++saver) {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(texts.count(WriterText(saver, i)), 1u);
  }
}

// A purge would move the record another writer is still to fill in: it
// waits for a later save, which purges once that message is whole.
TEST_F(SquishConcurrencyTest, APurgeWaitsUntilAnotherWritersMessageIsWhole) {
  auto area = Create(3);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Save(*area, "All", "ours " + std::to_string(i)), 0);
  PeerWriter peer(BasePath());
  ASSERT_TRUE(peer.Opened());
  PeerWriter::Pending pending;
  ASSERT_TRUE(peer.Begin("tossed\r", pending));

  ASSERT_EQ(Save(*area, "All", "ours 3"), 0);
  EXPECT_EQ(area->SaveRepair().code, squish_error::kPurgePutOff);
  EXPECT_EQ(U32(Sqd(), 4), 5u);
  EXPECT_EQ(U32(Sqi(), pending.position * 12), 0u);  // still the other writer's placeholder

  ASSERT_TRUE(peer.Finish(pending));
  ASSERT_EQ(Save(*area, "All", "ours 4"), 0);
  EXPECT_EQ(area->SaveRepair().code, 0);
  EXPECT_EQ(AllTexts(*area), (std::vector<std::string>{"tossed\r", "ours 3", "ours 4"}));
  EXPECT_EQ(WalkChains(Sqd()).problem, "");
}

// A writer stopped after the base header and before the index: the next
// save indexes the message the chain holds, so index and chain agree.
TEST_F(SquishConcurrencyTest, ASaveStoppedBeforeTheIndexIsMendedByTheNext) {
  auto area = Create(0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Save(*area, "All", "before " + std::to_string(i)), 0);
  int writes = 0;
  {
    FaultInjectingEnv counting(platform::HostEnv());
    platform::ScopedEnv scoped(counting);
    ASSERT_EQ(Save(*area, "All", "counted"), 0);
    writes = counting.Calls(Op::Write);
  }
  {
    FaultInjectingEnv faults(platform::HostEnv());
    platform::ScopedEnv scoped(faults);
    faults.FailFrom(Op::Write, writes, platform::dos::kDiskWrite);  // the index's write
    EXPECT_NE(Save(*area, "All", "cut off"), 0);
  }
  area = Open();
  ASSERT_EQ(U32(Sqd(), 4), 4u);
  ASSERT_EQ(IndexRecords(Sqi()).size(), 3u);

  ASSERT_EQ(Save(*area, "All", "after"), 0);
  EXPECT_EQ(area->SaveRepair().code, squish_error::kIndexBehindCount);
  const Chains chains = WalkChains(Sqd());
  ASSERT_EQ(chains.problem, "");
  const auto index = IndexRecords(Sqi());
  ASSERT_EQ(index.size(), 5u);
  EXPECT_EQ(U32(Sqd(), 4), 5u);
  for (std::size_t i = 0; i < index.size(); ++i) {
    EXPECT_EQ(index[i].ofs, chains.messages.at(i));
    EXPECT_EQ(index[i].umsgid, i + 1);
  }
  EXPECT_EQ(AllTexts(*area),
            (std::vector<std::string>{"before 0", "before 1", "counted", "cut off", "after"}));
}

}  // namespace
}  // namespace msgbase::squishtest
