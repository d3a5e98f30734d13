/*
 * A table of lines and widths is run through WrapLine, and the list of pieces it returns has to
 * match in number, order and content.
 */
#include "reader/line_wrap.h"

#include <gtest/gtest.h>

namespace {

TEST(LineWrapTest, BreaksAtBlanksCutsLongWordsAndDropsTrailingBlanks) {
  const struct {
    const char* name;
    std::u32string line;
    // The width counts UTF-32 characters. With 8, the first eight of "one two three" end in a
    // blank, which is the break and is dropped; with 7, the blank comes just after the seventh, so
    // "one two" still stays whole.
    std::size_t width;
    // A line without words still gives one empty piece, not an empty list.
    std::vector<std::u32string> pieces;
  } cases[] = {
      {"fits", U"one two", 10, {U"one two"}},
      {"empty", U"", 10, {U""}},
      {"blanks only", U"     ", 10, {U""}},
      {"exactly the width, then blanks", U"abcde     ", 5, {U"abcde"}},
      {"broken at the last blank that fits", U"one two three", 8, {U"one two", U"three"}},
      {"a blank just past the width", U"one two three", 7, {U"one two", U"three"}},
      {"several blanks at the break", U"one   two", 4, {U"one", U"two"}},
      {"a word longer than the width", U"abcdefghij kl", 4, {U"abcd", U"efgh", U"ij", U"kl"}},
      {"indentation kept", U"  quoted text", 20, {U"  quoted text"}},
      {"indentation kept with the first word that fits",
       U"  ab cdefgh",
       5,
       {U"  ab", U"cdefg", U"h"}},
      {"indentation with no room for the first word",
       U"        hello world",
       10,
       {U"hello", U"world"}},
      {"indentation as wide as the line", U"          title", 10, {U"title"}},
      {"a leading blank at width one", U" ab", 1, {U"a", U"b"}},
      {"characters, not bytes", U"ÄÖÜ äöü", 3, {U"ÄÖÜ", U"äöü"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reader::WrapLine(c.line, c.width), c.pieces) << c.name;
  }
}

}  // namespace
