#include "settings/bbs_types.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

// The converter reads the code of the earlier text configuration; the setup
// program shows the name of the type stored.
TEST(BbsTypesTest, CodeGivesTheTypeWhoseNameIsShown) {
  const struct {
    const char* code;
    std::uint8_t type;
    const char* name;
  } cases[] = {
      {"NX", 1, "Nexus        "},   {"pcb", 5, "PCboard      "},  // compared in upper case
      {"Ra", 10, "Remote Access"},  {"NONE", 0, "UNLISTED     "}, {"", 0, "UNLISTED     "},
      {"PCB ", 0, "UNLISTED     "},  // the code as a whole, blanks included
      {"P", 0, "UNLISTED     "},    {"XYZ", 0, "UNLISTED     "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BbsTypeFromCode(c.code), c.type) << c.code;
    EXPECT_EQ(BbsTypeName(BbsTypeFromCode(c.code)), c.name) << c.code;
  }
}

TEST(BbsTypesTest, NoNameBeyondTheLastType) {
  EXPECT_EQ(BbsTypeName(10), "Remote Access");
  EXPECT_EQ(BbsTypeName(11), "");
  EXPECT_EQ(BbsTypeName(255), "");
}

}  // namespace
}  // namespace settings
