#include "platform/gunzip.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "support/temp_tree.h"

namespace platform {
namespace {

// `bytes` packed by the host's gzip, as logrotate packs a log.
std::string Packed(const std::string& bytes) {
  testsupport::TempTree tree;
  tree.WriteFile("log", bytes);
  const std::string path = (tree / "log").string();
  EXPECT_EQ(std::system(("gzip -n '" + path + "'").c_str()), 0);
  return tree.ReadFile("log.gz");
}

std::string Unpacked(const std::string& packed, DosError& code) {
  std::string out;
  code = Gunzip(packed, [&](std::string_view piece) { out.append(piece); });
  return out;
}

TEST(Gunzip, UnpacksAWholeFileFarLargerThanAPipeHolds) {
  std::string log;
  for (int i = 0; log.size() < 3'000'000; ++i) {
    log += "+ 02 Jan 10:00:00 [" + std::to_string(i * 7919 % 100000) +
           "] rcvd: " + std::to_string(i) + ".pkt (" + std::to_string(i % 977) +
           ", 1.00 CPS, 2:5020/1)\n";
  }
  const std::string packed = Packed(log);
  ASSERT_LT(packed.size(), log.size());
  DosError code = 1;
  EXPECT_EQ(Unpacked(packed, code), log);
  EXPECT_EQ(code, dos::kOk);
}

TEST(Gunzip, DamagedOrCutShortDataIsADiskReadError) {
  std::string text(200000, 'x');
  for (std::size_t i = 0; i < text.size(); i += 13) text[i] = static_cast<char>('a' + i % 26);
  const std::string packed = Packed(text);
  std::string damaged = packed;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  for (const std::string& input :
       {packed.substr(0, packed.size() / 2), damaged, std::string("plain text\n"), std::string()}) {
    DosError code = dos::kOk;
    Unpacked(input, code);
    EXPECT_EQ(code, dos::kDiskRead) << input.size();
  }
  // Cut short, what came is the start of the data.
  DosError code = dos::kOk;
  const std::string start = Unpacked(packed.substr(0, packed.size() / 2), code);
  EXPECT_TRUE(text.starts_with(start));
  // A write to a gzip that stopped reading ends nothing: the program's own
  // SIGPIPE disposition is back afterwards.
  struct sigaction now = {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace platform
