#include "stats/display_file.h"

#include <gtest/gtest.h>

namespace {

// A caller's system can put any bytes in its name; none of them may act on the
// terminals of the callers who later see the bulletin.
TEST(LastCallTextTest, ControlBytesOfRemoteSystemsShowAsBlanks) {
  stats::LastCallRecord node;
  node.InName = "Eve\x1B[2J";
  node.InSystem =
      "Evil\x07\x7F"
      "BBS";
  node.OutName = "Mallory\r\n";
  node.OutSystem = std::string("Hub\0X", 5);
  EXPECT_EQ(stats::LastInText(node, " - ", 20, ""), "Eve [2J - Evil  BBS ");
  EXPECT_EQ(stats::LastOutText(node, " - ", 20, ""), "Mallory   - Hub X   ");
  node.InName = "Caf\x82 \xC4";  // code page 437 letters and lines stay
  EXPECT_EQ(stats::LastInText(node, "/", 12, ""), "Caf\x82 \xC4/Evil ");
}

}  // namespace
