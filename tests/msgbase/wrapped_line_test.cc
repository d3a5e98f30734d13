// Word wrapping of the stores' lines, through a text handed over in runs of
// a chosen size whose positions jump between runs (as JAM's do from its
// control lines to its text): the lines must not depend on where runs end.
#include "msgbase/wrapped_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace msgbase {
namespace {

// The text in runs of `runSize` characters; run k's positions start at
// k * 1000, so a position taken across a run's end must come from Position.
class RunsText final : public WrappableText {
 public:
  RunsText(std::string text, std::size_t runSize) : text_(std::move(text)), runSize_(runSize) {}
  bool AtEnd() override { return next_ >= text_.size(); }
  std::string_view Run() override {
    return std::string_view(text_).substr(next_, runSize_ - next_ % runSize_);
  }
  void Take(std::size_t count) override {
    ASSERT_LE(count, Run().size());
    next_ += count;
  }
  std::int32_t Position() override {
    return static_cast<std::int32_t>(next_ / runSize_ * 1000 + next_ % runSize_);
  }
  void SetPosition(std::int32_t position) override {
    next_ = static_cast<std::size_t>(position / 1000) * runSize_ +
            static_cast<std::size_t>(position % 1000);
  }

 private:
  std::string text_;
  std::size_t runSize_;
  std::size_t next_ = 0;
};

struct Line {
  std::string text;
  bool open;  // whether the line was left open (cut by wrapping)
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os) {
  *os << '"' << line.text << '"' << (line.open ? " open" : " closed");
}

struct WrapCase {
  const char* name;
  std::string text;
  std::size_t limit;
  SoftReturn softReturn;
  bool openBefore;  // the line before this text was left open
  std::vector<Line> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kKeeps = SoftReturn::KeepsLineOpen;
constexpr auto kCloses = SoftReturn::ClosesLine;

const WrapCase kCases[] = {
    {"WordsBrokenAfterTheirBlank",
     "Hello world again",
     10,
     kKeeps,
     false,
     {{"Hello", true}, {"world", true}, {"again", true}}},
    {"LineShorterThanTheLimit",
     "abcdefghi\rnext\r",
     10,
     kKeeps,
     false,
     {{"abcdefghi", false}, {"next", false}}},
    // A line that fills the limit is cut before its carriage return is seen.
    {"LineOfExactlyTheLimitWithoutBlank",
     "abcdefghij\rnext\r",
     10,
     kKeeps,
     false,
     {{"abcdefghij", true}, {"", false}, {"next", false}}},
    {"LineOfExactlyTheLimitWithBlank",
     "abcd fghij\rnext\r",
     10,
     kKeeps,
     false,
     {{"abcd", true}, {"fghij", false}, {"next", false}}},
    {"LineEndingWithTheTextAtTheLimit", "abcd", 4, kKeeps, false, {{"abcd", true}}},
    {"BlankAtTheLimit", "abcd efg\r", 5, kKeeps, false, {{"abcd", true}, {"efg", false}}},
    {"SoftReturnKeepsTheLineOpen",
     "one\x8Dtwo\r",
     79,
     kKeeps,
     false,
     {{"one", true}, {"two", false}}},
    {"SoftReturnClosesTheLine",
     "one\x8Dtwo\r",
     79,
     kCloses,
     false,
     {{"one", false}, {"two", false}}},
    // After a wrapped line exactly one leading blank is dropped.
    {"OneBlankDroppedAfterAWrap",
     "aaaa   bb\r",
     5,
     kKeeps,
     false,
     {{"aaaa", true}, {" bb", false}}},
    {"BlankDroppedAfterAnOpenLine", "  ab\r", 79, kKeeps, true, {{" ab", false}}},
    {"BlankKeptAfterAClosedLine", "  ab\r", 79, kKeeps, false, {{"  ab", false}}},
    {"BlankDroppedBehindPassedOverBytes",
     std::string("\n\0 ab\r", 6),
     79,
     kKeeps,
     true,
     {{"ab", false}}},
    {"LineFeedsAndZerosPassedOver",
     std::string("a\nb\0c\r\n", 7),
     79,
     kKeeps,
     false,
     {{"abc", false}, {"", true}}},
    {"PassedOverBytesTakeNoRoom", "ab\ncd", 3, kKeeps, false, {{"abc", true}, {"d", true}}},
    {"TrailingBlanksRemoved", "abc   \rx  ", 79, kKeeps, false, {{"abc", false}, {"x", true}}},
    {"EmptyLines", "\r\r", 79, kKeeps, false, {{"", false}, {"", false}}},
    // A word longer than the line is cut hard, also right after a wrap.
    {"LongWordCutHard",
     "ab cdefghijkl",
     4,
     kKeeps,
     false,
     {{"ab", true}, {"cdef", true}, {"ghij", true}, {"kl", true}}},
    {"OnlyLeadingBlanksBeforeALongWord",
     "  abcdefgh\r",
     5,
     kKeeps,
     false,
     {{"", true}, {"abcde", true}, {"fgh", false}}},
    {"LimitOfOne", "a b\r", 1, kKeeps, false, {{"a", true}, {"b", true}, {"", false}}},
};

class WrappedLineTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrappedLineTest, SameLinesWhereverTheRunsEnd) {
  const WrapCase& c = GetParam();
  for (std::size_t runSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.text.size()}) {
    SCOPED_TRACE("runs of " + std::to_string(runSize));
    RunsText text(c.text, std::max<std::size_t>(runSize, 1));
    bool lineOpen = c.openBefore;
    std::string buffer;
    std::vector<Line> lines;
    while (!text.AtEnd() && lines.size() <= c.lines.size()) {
      const std::string_view line = NextWrappedLine(text, c.limit, c.softReturn, lineOpen, buffer);
      lines.push_back({std::string(line), lineOpen});
    }
    EXPECT_EQ(lines, c.lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, WrappedLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WrapCase>& info) {
                           return std::string(info.param.name);
                         });

// Line ends and passed-over bytes are looked for many bytes at a time: each
// must be seen at any place in a long line, whatever its neighbours.
TEST(WrappedLineStopsTest, SeenAtEveryPlaceOfALongLine) {
  struct Stop {
    char byte;
    std::vector<Line> (*lines)(const std::string& before);
  };
  const Stop stops[] = {
      {'\r',
       [](const std::string& before) {
         return std::vector<Line>{{before, false}, {"tail", false}};
       }},
      {'\x8D',
       [](const std::string& before) {
         return std::vector<Line>{{before, true}, {"tail", false}};
       }},
      {'\n',
       [](const std::string& before) {
         return std::vector<Line>{{before + "tail", false}};
       }},
      {'\0',
       [](const std::string& before) {
         return std::vector<Line>{{before + "tail", false}};
       }},
  };
  for (const Stop& stop : stops) {
    for (std::size_t at = 0; at <= 72; ++at) {
      SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(stop.byte)) + " after " +
                   std::to_string(at));
      std::string before;
      for (std::size_t i = 0; i < at; ++i) before += static_cast<char>('a' + i % 26);
      RunsText text(before + stop.byte + "tail\r", 1000);
      bool lineOpen = false;
      std::string buffer;
      std::vector<Line> lines;
      while (!text.AtEnd() && lines.size() < 3) {
        const std::string_view line = NextWrappedLine(text, 79, kKeeps, lineOpen, buffer);
        lines.push_back({std::string(line), lineOpen});
      }
      EXPECT_EQ(lines, stop.lines(before));
    }
  }
}

}  // namespace
}  // namespace msgbase
