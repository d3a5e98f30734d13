#include "reader/display_text.h"

#include <gtest/gtest.h>

namespace {

// The input is a std::string so that it can hold a NUL, given with an explicit length.
struct TextCase {
  const char* name;
  std::string cp437;
  std::string terminal;
  std::string json;
};

TEST(DisplayTextTest, MakesTextsSafeForTheTerminalAndForJson) {
  const TextCase cases[] = {
      {"plain", "Today's Stats", "Today's Stats", "\"Today's Stats\""},
      {"code page 437 letters and boxes", "Caf\x82 \xC4\xBF",
       "Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x90", "\"Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x90\""},
      {"escape sequence", "\x1B[2J", "\xE2\x90\x9B[2J", "\"\\u001b[2J\""},
      {"bell, tab, SOH and DEL", std::string("\x07\t\x01\x7F", 4),
       "\xE2\x90\x87\xE2\x90\x89\xE2\x90\x81\xE2\x90\xA1", "\"\\u0007\\u0009\\u0001\\u007f\""},
      {"NUL", std::string("a\0b", 3),
       "a\xE2\x90\x80"
       "b",
       "\"a\\u0000b\""},
      {"quotes and backslashes", "say \"C:\\IM\"", "say \"C:\\IM\"", "\"say \\\"C:\\\\IM\\\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reader::TerminalText(c.cp437), c.terminal) << c.name;
    EXPECT_EQ(reader::JsonString(c.cp437), c.json) << c.name;
  }
}

TEST(DisplayTextTest, NoByteThatActsOnATerminalSurvives) {
  std::string every;
  // The counter is an int because an unsigned char would never reach 256.
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (const std::string& out : {reader::TerminalText(every), reader::JsonString(every)}) {
    for (char c : out) {
      auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "raw control byte " << int(byte);
    }
  }
}

}  // namespace

namespace {

// Decoded text (LATIN-1 gives them) can hold the C1 controls, which some
// terminals obey as escape sequences.
TEST(DisplayTextTest, C1ControlsOfDecodedTextAreNeitherPrintedNorPassedToJson) {
  const std::u32string text =
      U"a\x9B"
      U"2Jb\x85";
  // The terminal gets U+FFFD for a C1 control, while JSON keeps its value as an escape.
  EXPECT_EQ(reader::TerminalText(text),
            "a\xEF\xBF\xBD"
            "2Jb\xEF\xBF\xBD");
  EXPECT_EQ(reader::JsonString(text), "\"a\\u009b2Jb\\u0085\"");
  EXPECT_EQ(reader::JsonString(std::u32string(U"Grüße")),
            "\"Gr\xC3\xBC\xC3\x9F"
            "e\"");
}

}  // namespace
