/*
 * Exercises the text helpers: padding, hex, numbers, trimming, letter case, words, zero-ended
 * fields, and dates in packed and readable form. Most tests walk a table of cases and print the
 * input when one fails. Only the last needs an environment, a fake clock that it sets anew for
 * each case.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "../support/fault_env.h"

namespace core {
namespace {

// Text that is too long loses its end on either side of padding: "12345" at width 3 gives "123"
// from both functions. A width of zero or less gives an empty text.
TEST(PaddingTest, CutsAndFillsToTheWidth) {
  struct Case {
    std::string text;
    char fill;
    int width;
    std::string left;
    std::string right;
  } cases[] = {
      {"12345", ' ', 3, "123", "123"}, {"7", ' ', 3, "  7", "7  "}, {"7", '0', 2, "07", "70"},
      {"1996", '0', 2, "19", "19"},  // a longer number keeps its first digits
      {"", '*', 2, "**", "**"},        {"abc", ' ', 0, "", ""},     {"abc", ' ', -1, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(c.text, c.fill, c.width), c.left) << c.text << " " << c.width;
    EXPECT_EQ(PadRight(c.text, c.fill, c.width), c.right) << c.text << " " << c.width;
  }
}

TEST(HexTest, UpperCaseDigitsHighFirst) {
  EXPECT_EQ(HexByte(0x0F), "0F");
  EXPECT_EQ(HexByte(0xA0), "A0");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(HexLong(0x1A2B3C4D), "1A2B3C4D");
  EXPECT_EQ(HexLong(0), "00000000");
  EXPECT_EQ(LowerCase(HexLong(0x1A2B3C4D)), "1a2b3c4d");
}

TEST(NumberTextTest, LongToStrHasNoPadding) {
  EXPECT_EQ(LongToStr(0), "0");
  EXPECT_EQ(LongToStr(-5), "-5");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
  // overflow here.
  EXPECT_EQ(LongToStr(INT32_MIN), "-2147483648");
}

// The sign stands before the $ of a hex number, so "-$FF" is -255. The range is checked with the
// sign: 2147483648 fails while -2147483648 passes, and $80000000 is refused rather than wrapped to
// a negative number.
TEST(NumberTextTest, TextToNumberRule) {
  struct Case {
    std::string text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"42", true, 42},
      {"  42", true, 42},  // leading blanks are skipped
      {"42 ", false, 0},   // but the text must end with the number
      {"+7", true, 7},
      {"-7", true, -7},
      {"$10", true, 16},
      {"$ff", true, 255},
      {"-$FF", true, -255},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$80000000", false, 0},
      {"4x", false, 0},
      {"1 2", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"\t1", false, 0},
  };
  for (const Case& c : cases) {
    // Starting from 99 shows that a failed conversion sets the value to 0 instead of leaving it
    // alone.
    std::int32_t value = 99;
    EXPECT_EQ(TextToLong(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// Blanks after the number, which TextToLong refuses, are accepted here. A result of 0 can
// therefore mean either the number zero or a failure.
TEST(NumberTextTest, StrToLongTrimsBlanksAndGivesZeroOnFailure) {
  EXPECT_EQ(StrToLong(" 42 "), 42);
  EXPECT_EQ(StrToLong("4x"), 0);
  EXPECT_EQ(StrToLong("$10"), 16);
  EXPECT_EQ(StrToLong(""), 0);
}

TEST(TrimTest, RemovesRunsOfOneCharacter) {
  EXPECT_EQ(TrimChar("", ' '), "");
  EXPECT_EQ(TrimChar("    ", ' '), "");
  EXPECT_EQ(TrimChar("  a b  ", ' '), "a b");
  EXPECT_EQ(TrimLeftChar("::x:", ':'), "x:");
  EXPECT_EQ(TrimRightChar("::x::", ':'), "::x");
  EXPECT_EQ(TrimChar("\tx\t", ' '), "\tx\t");
}

// The characters {, `, @ and [ sit directly beside the letter ranges in ASCII, so a bound that is
// off by one would change them.
TEST(CaseTest, OnlyAsciiLettersChange) {
  // Code page 437 letters above 127 (0x84 a-umlaut, 0x8E A-umlaut) stay.
  EXPECT_EQ(UpperCase("abc\x84z{`"), "ABC\x84Z{`");
  EXPECT_EQ(LowerCase("ABC\x8E@[Z"), "abc\x8E@[z");
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('\x80'), '\x80');
}

// Anything that is not an ASCII letter starts a new word, including an apostrophe, a digit or a
// byte above 127: "3com" becomes "3Com".
TEST(CaseTest, ProperCaseStartsEveryWordWithACapital) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"SYSOP", "Sysop"}, {"o'neil", "O'Neil"},     {"3com", "3Com"},
      {"", ""},           {"jOHN dOE", "John Doe"}, {"x\x81yz", "X\x81Yz"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProperCase(c.text), c.expected) << c.text;
}

// Words count from 1, and a number outside the text gives an empty result. Only one semicolon
// stays with the word: ";;x" gives ";x".
TEST(ExtractWordTest, WordsBetweenBlanksTabsAndSemicolons) {
  struct Case {
    std::string text;
    int n;
    std::string expected;
  } cases[] = {
      {"INTL 1:2/3 4:5/6", 2, "1:2/3"},
      {"INTL 1:2/3 4:5/6", 3, "4:5/6"},
      {"A;B", 1, "A"},
      {"A;B", 2, ";B"},  // the semicolon before a word comes with it
      {";;x", 1, ";x"},
      {"  a\t b", 2, "b"},
      {"a b", 3, ""},
      {"a b", 0, ""},
      {"a b", -1, ""},
      {"", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtractWord(c.text, c.n), c.expected) << c.text << " " << c.n;
}

TEST(PathTextTest, AddBackslashAndLastCharPos) {
  // The pair is copied because AddBackslash changes its argument in place. An empty text stays
  // empty, and an existing final backslash is not doubled.
  for (auto [text, expected] :
       {std::pair<std::string, std::string>{"", ""}, {"C:\\IM", "C:\\IM\\"}, {"C:\\", "C:\\"}}) {
    AddBackslash(text);
    EXPECT_EQ(text, expected);
  }
  // The backslashes are at positions 3 and 5, and the last one counts. Position 0 is left to mean
  // not found.
  EXPECT_EQ(LastCharPos('\\', "C:\\A\\B"), 5);  // counted from 1
  EXPECT_EQ(LastCharPos('x', "abc"), 0);
}

// Reading stops at the first zero or at the given size, so a full field needs no zero at its end.
TEST(AsciizTest, FieldToText) {
  const std::uint8_t withZero[8] = {'A', 'B', 'C', 0, 'D', 'E', 'F', 'G'};
  const std::uint8_t full[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  EXPECT_EQ(AsciizToStr(withZero, 8), "ABC");
  EXPECT_EQ(AsciizToStr(full, 8), "ABCDEFGH");
  EXPECT_EQ(AsciizToStr(full, 0), "");
}

// The size includes the closing zero: a field of 4 takes three characters, so "ABCD" is stored as
// "ABC".
TEST(AsciizTest, TextToFieldEndsWithZeroAndLeavesTheRest) {
  struct Case {
    std::string text;
    std::size_t size;
    std::string expected;  // the 8 bytes of the field after the call
  } cases[] = {
      {"ABCDEFGHIJ", 4, std::string("ABC\0\xEE\xEE\xEE\xEE", 8)},
      {"ABCD", 4, std::string("ABC\0\xEE\xEE\xEE\xEE", 8)},
      {"AB", 8, std::string("AB\0\xEE\xEE\xEE\xEE\xEE", 8)},
      {"", 8, std::string("\0\xEE\xEE\xEE\xEE\xEE\xEE\xEE", 8)},
      {"AB", 0, std::string(8, '\xEE')},  // no room even for the zero
  };
  for (const Case& c : cases) {
    std::uint8_t field[8];
    // The filler makes every byte that the call leaves alone recognizable in the comparison.
    std::memset(field, 0xEE, sizeof field);
    StrToAsciiz(c.text, c.size, field);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 8), c.expected)
        << c.text << " " << c.size;
  }
}

TEST(PackedDateTest, PacksAndUnpacksDosDateAndTime) {
  // 2001-01-09 13:05:07: date (21 << 9) + (1 << 5) + 9, time (13 << 11) + (5 << 5) + 3.
  const std::uint32_t packed = 0x2A2968A3;
  // The date fills the high 16 bits, 0x2A29, and the time the low 16, 0x68A3. Years count from
  // 1980, and 7 seconds are stored as 3, which unpacks as 6.
  EXPECT_EQ(PackDateTime({2001, 1, 9, 13, 5, 7}), packed);
  EXPECT_EQ(UnpackDateTime(packed), (DateTimeFields{2001, 1, 9, 13, 5, 6}));
  EXPECT_EQ(PackedDateText(packed), "01-09-01");
  EXPECT_EQ(PackedTimeText(packed), "13:05:06");  // two-second resolution
  EXPECT_EQ(PackedDateText(PackDateTime({1999, 12, 31, 0, 0, 0})), "12-31-99");
  EXPECT_EQ(PackedTimeText(PackDateTime({1999, 12, 31, 23, 59, 59})), "23:59:58");
}

TEST(MonthAbbrevTest, OutsideOneToTwelveIsQuestionMarks) {
  EXPECT_EQ(MonthAbbrev(1), "Jan");
  EXPECT_EQ(MonthAbbrev(5), "May");
  EXPECT_EQ(MonthAbbrev(12), "Dec");
  EXPECT_EQ(MonthAbbrev(0), "???");
  EXPECT_EQ(MonthAbbrev(13), "???");
}

// YYYY has to be taken as a whole: replacing YY first would turn it into "96YY", since only the
// first occurrence of a token is replaced. Minutes are II, which leaves MM to the month.
TEST(FormatDateTimeTest, ReplacesTokensInPlace) {
  const DateTimeFields march7{1996, 3, 7, 9, 5, 42};
  struct Case {
    std::string pattern;
    DateTimeFields fields;
    std::string expected;
  } cases[] = {
      {"MM-DD-YY", march7, "03-07-96"},
      {"DD NNN YY  ", march7, "07 Mar 96  "},
      {"HH:II", march7, "09:05"},
      {"HH:II:SS", march7, "09:05:42"},
      {"YYYY.MM.DD", march7, "1996.03.07"},
      {"yyyy.mm.dd", march7, "1996.03.07"},  // tokens in any letter case
      {"Day dd", march7, "Day 07"},          // other characters keep their case
      {"Date:", march7, "Date:"},            // no tokens
      {"DD/DD", march7, "07/DD"},            // only the first occurrence
      {"NNN", {1996, 13, 1, 0, 0, 0}, "???"},
      {"YY", {2005, 1, 1, 0, 0, 0}, "05"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTime(c.pattern, c.fields), c.expected) << c.pattern;
}

TEST(ClockTextTest, TodayFromTheClock) {
  testsupport::FakeClockEnv clock(platform::CurrentEnv());
  // Declared after the clock, so it is destroyed first, while the clock it refers to still exists.
  platform::ScopedEnv scoped(clock);
  struct Case {
    // The fourth number is the weekday, with 0 for Sunday: 1 goes with Monday and 6 with Saturday.
    platform::LocalDateTime now;
    std::string longDate;
    // Packing rounds odd seconds down, so 59 comes back as 58.
    DateTimeFields packed;
  } cases[] = {
      {{2026, 12, 21, 1, 13, 5, 7, 99}, "Monday December 21, 2026", {2026, 12, 21, 13, 5, 6}},
      {{2001, 1, 9, 2, 0, 0, 59, 0}, "Tuesday January 9, 2001", {2001, 1, 9, 0, 0, 58}},
      {{1999, 5, 1, 6, 23, 59, 0, 0}, "Saturday May 1, 1999", {1999, 5, 1, 23, 59, 0}},
      {{2000, 2, 27, 0, 12, 0, 0, 0}, "Sunday February 27, 2000", {2000, 2, 27, 12, 0, 0}},
  };
  for (const Case& c : cases) {
    clock.SetNow(c.now);
    EXPECT_EQ(LongDateText(), c.longDate);
    EXPECT_EQ(UnpackDateTime(PackedNow()), c.packed) << c.longDate;
  }
}

}  // namespace
}  // namespace core
