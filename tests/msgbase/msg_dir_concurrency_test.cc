// Several programs saving into one *.MSG directory at the same time, as a
// tosser, an editor and the generator may: every message arrives complete
// under a number of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../support/child_processes.h"
#include "msg_dir_fixture.h"

namespace {

constexpr int kWriters = 4;
constexpr int kMessagesEach = 100;

std::string TextOf(int writer, int message) {
  return "writer " + std::to_string(writer) + " message " + std::to_string(message) + " " +
         std::string(200, '=');
}

// The child's whole life: its messages, then an exit code telling whether
// every save succeeded.
int SaveAll(const std::string& id, int writer) {
  std::unique_ptr<msgbase::MessageArea> area;
  int failures = msgbase::OpenAreaById(area, id) ? 0 : 1;
  for (int i = 0; area && i < kMessagesEach; ++i) {
    area->BeginNewMessage();
    area->AppendLine(TextOf(writer, i));
    area->PutFromName("Writer " + std::to_string(writer));
    area->PutToName("Sysop");
    area->PutDateText("03-07-96");
    area->PutTimeText("14:05:32");
    if (area->SaveMessage() != 0) ++failures;
  }
  area.reset();
  return failures == 0 ? 0 : 1;
}

TEST(MsgDirConcurrency, FourProgramsSavingAtOnceLoseNoMessage) {
  msgtest::AreaDir dir;
  testsupport::ChildProcesses writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    ASSERT_TRUE(writers.Start([&dir, writer] { return SaveAll(dir.Id(), writer); }));
  }
  EXPECT_TRUE(writers.AllEndWell()) << "exit code 1: a save failed";

  // Only numbered messages, no temporary files; each complete and each once.
  const std::vector<std::string> names = dir.Names();
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters * kMessagesEach));
  std::set<std::string> texts;
  std::set<int> numbers;
  for (const std::string& name : names) {
    const std::size_t dot = name.find('.');
    ASSERT_NE(dot, std::string::npos) << name;
    ASSERT_EQ(name.substr(dot), ".msg") << name;
    numbers.insert(std::stoi(name.substr(0, dot)));

    const std::string bytes = dir.Read(name);
    ASSERT_GT(bytes.size(), 191u) << name;
    ASSERT_EQ(bytes.back(), '\0') << name;
    const std::string text = bytes.substr(190, bytes.size() - 190 - 2);  // less CR and NUL
    const std::string writer = text.substr(7, text.find(' ', 7) - 7);
    EXPECT_EQ(bytes.substr(0, 8 + writer.size()), "Writer " + writer + '\0') << name;
    EXPECT_EQ(bytes.substr(144, 20), std::string("07 Mar 96  14:05:32") + '\0') << name;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\r") + '\0') << name;
    texts.insert(text);
  }
  std::set<std::string> expected;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kMessagesEach; ++i) expected.insert(TextOf(writer, i));
  }
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(numbers.size(), names.size());
  EXPECT_EQ(numbers.count(1), 0u);
}

}  // namespace
