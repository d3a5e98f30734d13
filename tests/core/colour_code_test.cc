#include "core/colour_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core {
namespace {

TEST(ColourCodeTest, StrippingLeavesOutExactlyTheCompleteCodes) {
  struct Case {
    std::string text, plain;
  };
  const std::vector<Case> cases = {
      {"%141%Test BBS", "Test BBS"},
      {"Test %070%BBS%151%", "Test BBS"},
      {"%141%%070%", ""},
      {"100% sure", "100% sure"},
      {"%14%", "%14%"},               // two digits only
      {"%1a1%x", "%1a1%x"},           // not digits
      {"%141", "%141"},               // cut short at the end
      {"%%141%x", "%x"},              // the code starts at the second %
      {"50%141%%", "50%"},            // a % after a code is text
      {"\xC4%999%\xC4", "\xC4\xC4"},  // any three digits, other bytes kept
  };
  for (const Case& c : cases) EXPECT_EQ(StripColourCodes(c.text), c.plain) << c.text;
}

}  // namespace
}  // namespace core
