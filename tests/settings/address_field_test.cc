#include "settings/address_field.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

TEST(AddressFieldTest, Parse) {
  const struct {
    const char* text;
    core::FidoAddress address;
  } cases[] = {
      {"2:250/100.5", {2, 250, 100, 5}},
      {"1:2/3", {1, 2, 3, 0}},
      {"2/3", {0, 0, 3, 0}},  // no zone: the screen keeps the old address
      {"", {0, 0, 0, 0}},
      {"1:/3", {1, 0, 3, 0}},
      {"1:2", {1, 0, 0, 0}},
      {"1/2:3", {0, 0, 0, 0}},      // the "/" before the ":" leaves the net empty
      {"1:2/3.4.5", {1, 2, 3, 0}},  // the point text "4.5" is no number
      {"65537:1/1", {1, 1, 1, 0}},  // modulo 65536
      // Parts are cut to six characters; without a "." the point text is the
      // whole text, here six digits.
      {"1234567:1/1", {57920, 1, 1, 57920}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAddressField(c.text), c.address) << c.text;
}

TEST(AddressFieldTest, Text) {
  EXPECT_EQ(AddressFieldText({1, 2, 3, 0}), "1:2/3");
  EXPECT_EQ(AddressFieldText({2, 250, 100, 5}), "2:250/100.5");
  EXPECT_EQ(AddressFieldText({0, 2, 3, 4}), "");
  EXPECT_EQ(AddressFieldText({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
}

}  // namespace
}  // namespace settings
