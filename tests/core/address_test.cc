/*
 * Checks the text forms of an address and the parser that reads them back. The parsing table pairs
 * each text with a default address, and compares both the returned flag and the address left
 * behind, also when parsing fails.
 */
#include "core/address.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(AddressTextTest, ThreeForms) {
  const FidoAddress node{1, 2, 3, 0};
  const FidoAddress point{1, 2, 3, 4};
  EXPECT_EQ(AddressText(node), "1:2/3");
  EXPECT_EQ(AddressText(point), "1:2/3.4");
  // The 4D form prints the point even when it is 0; the plain form drops it.
  EXPECT_EQ(AddressText4D(node), "1:2/3.0");
  EXPECT_EQ(AddressText4D(point), "1:2/3.4");
  EXPECT_EQ(AddressText3D(point), "1:2/3");
  EXPECT_EQ(AddressText({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
}

TEST(ParseAddressTest, FillsMissingPartsFromTheDefault) {
  struct Case {
    std::string text;
    FidoAddress defaults;
    bool ok;
    FidoAddress expected;
  } cases[] = {
      {"2:345/6.7@fidonet", {9, 9, 9, 9}, true, {2, 345, 6, 7}},
      {"  2:345/6.7  ", {}, true, {2, 345, 6, 7}},
      {"2 : 345 / 6 . 7", {}, true, {2, 345, 6, 7}},
      {"45", {1, 2, 3, 4}, true, {1, 2, 45, 0}},  // the point is never the default's
      {"9/45", {1, 2, 3, 0}, true, {1, 9, 45, 0}},
      {"", {1, 2, 3, 4}, true, {1, 2, 3, 0}},
      {"2:5/", {1, 2, 3, 4}, true, {2, 5, 3, 0}},
      {".5", {1, 2, 3, 4}, true, {1, 2, 3, 5}},
      {"1:x/3", {7, 7, 7, 7}, false, {1, 0, 3, 0}},
      {"x:2/3", {}, false, {0, 2, 3, 0}},
      {"1:2/x", {}, false, {1, 2, 0, 0}},
      {"1:2/3.x", {}, true, {1, 2, 3, 0}},  // a bad point is 0, not an error
      {":2/3", {}, false, {0, 2, 3, 0}},
      {"1:65537/-1", {}, true, {1, 1, 65535, 0}},  // low 16 bits of the number
      {"$10:$20/$30", {}, true, {16, 32, 48, 0}},
  };
  for (const Case& c : cases) {
    // Starting from 8:8/8.8 makes a part that the parser left unset show up as an 8.
    FidoAddress result{8, 8, 8, 8};
    EXPECT_EQ(ParseAddress(c.text, c.defaults, result), c.ok) << c.text;
    EXPECT_EQ(AddressText4D(result), AddressText4D(c.expected)) << c.text;
  }
}

TEST(ParseAddressTest, DefaultMayBeTheResultRecord) {
  FidoAddress address{1, 2, 3, 4};
  // Source and target are one object here, so zone 1 and net 2 must survive while node 3 becomes
  // 45 and point 4 becomes 0.
  EXPECT_TRUE(ParseAddress("45", address, address));
  EXPECT_EQ(address, (FidoAddress{1, 2, 45, 0}));
}

}  // namespace
}  // namespace core
