/*
 * Checks the text helpers against tables of inputs and expected results: the number at the start
 * of a text, a whole text as a 16-bit number, and small fixed texts.
 */
#include "screen/text_helpers.h"

#include <gtest/gtest.h>

namespace screen {
namespace {

TEST(LeadingNumberTest, ReadsTheValidStartOfTheText) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"-17", -17},
      {"12 ", 12},
      {"7x9", 7},
      {"", 0},
      {"-", 0},
      {"abc", 0},
      {" 5", 5},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
      // The digit that would overflow 32 bits is the first offending one.
      {"99999999999", 999999999},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// The result wraps at 16 bits: 999999 is 15 * 65536 + 16959, and -1 becomes 65535. One stray
// character makes the whole text 0, where LeadingNumber keeps the digits before it.
TEST(ToIntegerTest, WholeTextModulo65536OrZero) {
  const struct {
    const char* text;
    std::uint16_t value;
  } cases[] = {
      {"250", 250},  {"65535", 65535}, {"65536", 0}, {"999999", 16959},
      {"-1", 65535}, {"", 0},          {"12a", 0},   {"3.4", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInteger(c.text), c.value) << c.text;
}

TEST(TextHelpersTest, YesNoAndParts) {
  EXPECT_EQ(YesNoText(0), "No ");
  EXPECT_EQ(YesNoText(1), "Yes");
  EXPECT_EQ(YesNoText(7), "Yes");
  EXPECT_EQ(LeftPart("ABCDEF", 3), "ABC");
  EXPECT_EQ(LeftPart("AB", 3), "AB");
  EXPECT_EQ(NumberText(-5), "-5");
}

}  // namespace
}  // namespace screen
