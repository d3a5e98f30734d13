// NextStoredLine of every store gives the lines that reading the same text
// with NextChar a character at a time gives: split at carriage returns only,
// every other byte kept (line feeds, zeros, soft carriage returns, trailing
// blanks, lines of any length), whatever the store's buffers and windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "jam_fixture.h"
#include "msgbase/message_area.h"

namespace msgbase {
namespace {

struct Line {
  std::string text;
  bool endedByReturn;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os) {
  *os << testing::PrintToString(line.text) << (line.endedByReturn ? " CR" : " end");
}

// What a reader taking one character at a time sees: a line ends at a
// carriage return, the text at AtTextEnd, where a last zero is no character.
std::vector<Line> LinesByCharacter(MessageArea& area) {
  std::vector<Line> lines;
  area.RewindText();
  std::string line;
  while (!area.AtTextEnd()) {
    const char c = area.NextChar();
    if (area.AtTextEnd() && c == 0) break;
    if (c == '\r') {
      lines.push_back({line, true});
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back({line, false});
  return lines;
}

std::vector<Line> LinesAsStored(MessageArea& area) {
  std::vector<Line> lines;
  area.RewindText();
  while (!area.AtTextEnd()) {
    Line line;
    line.text = area.NextStoredLine(line.endedByReturn);
    if (line.text.empty() && !line.endedByReturn) {
      EXPECT_TRUE(area.AtTextEnd()) << "a line neither ended nor at the text's end";
      break;
    }
    lines.push_back(line);
    if (!line.endedByReturn) {
      EXPECT_TRUE(area.AtTextEnd()) << "the last line ends the text";
    }
  }
  return lines;
}

// Texts as a writer may have stored them.
const std::vector<std::string>& Texts() {
  using namespace std::string_literals;
  static const std::vector<std::string> texts = {
      "",
      "one line\r",
      "no carriage return at the end",
      "crlf\r\nline\r\n",
      "lone\nfeeds\n\rinside\r",
      "trailing blanks   \r   leading\r",
      "soft\x8Dreturn\x8D\rand empty\r\r\r",
      "zero\0inside\rafter\r"s,
      "ends with a zero\r\0"s,
      "zeros\0\0"s,
      "\x01"
      "KLUDGE: in the text\rbody\r",
      std::string(300, 'w') + "\r" + std::string(1000, 'x') + " y\r",
      // Longer than a read window of 64 KiB, so a line spans two.
      std::string(70000, 'a') + "\rshort\r" + std::string(140000, 'b') + "\rlast",
  };
  return texts;
}

// A store, and whether its base is written by another program, byte for
// byte, instead of through the store (which may end a last line for it).
struct StoreCase {
  const char* name;
  char letter;
  bool raw;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoredLineTest : public testing::TestWithParam<StoreCase> {
 protected:
  std::string AreaId() const {
    const char letter = GetParam().letter;
    return std::string(1, letter) +
           (letter == 'F' ? (tree_ / "msgs").string() + "/" : (tree_ / "base").string());
  }

  void WriteBase() {
    if (GetParam().raw) {
      std::vector<jamtest::RawMessage> messages;
      for (const std::string& text : Texts()) {
        jamtest::RawMessage message;
        message.subfields = {{4, "1:2/3 12345678"}, {2, "Writer"}};
        message.text = text;
        messages.push_back(message);
      }
      const jamtest::RawBase files = jamtest::BuildRawBase(messages);
      tree_.WriteFile("base.jhr", files.jhr);
      tree_.WriteFile("base.jdt", files.jdt);
      tree_.WriteFile("base.jdx", files.jdx);
      tree_.WriteFile("base.jlr", "");
      return;
    }
    std::unique_ptr<MessageArea> area;
    ASSERT_TRUE(CreateAreaObject(area, AreaId()));
    ASSERT_EQ(area->CreateArea(0, 0), 0);
    DestroyAreaObject(area);
    ASSERT_TRUE(OpenAreaById(area, AreaId()));
    for (const std::string& text : Texts()) {
      area->BeginNewMessage();
      area->AppendControlLine("\x01MSGID: 1:2/3 12345678");
      area->AppendText(text);
      area->PutFromName("Writer");
      area->PutToName("All");
      area->PutSubject("Lines");
      ASSERT_EQ(area->SaveMessage(), 0);
    }
    ASSERT_TRUE(CloseAreaById(area));
  }

  testsupport::TempTree tree_;
};

TEST_P(StoredLineTest, GivesTheLinesOfTheCharacters) {
  ASSERT_NO_FATAL_FAILURE(WriteBase());
  std::unique_ptr<MessageArea> area;
  ASSERT_TRUE(OpenAreaById(area, AreaId(), AreaAccess::kReadOnly));
  std::size_t messages = 0;
  for (area->FindFrom(1); area->FindOk(); area->FindNext(), ++messages) {
    area->ReadHeader();
    const std::vector<Line> expected = LinesByCharacter(*area);
    EXPECT_EQ(LinesAsStored(*area), expected) << "message " << messages + 1;
    // Read again from the start, the lines are the same.
    EXPECT_EQ(LinesAsStored(*area), expected) << "message " << messages + 1 << ", again";
  }
  EXPECT_EQ(messages, Texts().size());
  CloseAreaById(area);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStore, StoredLineTest,
    testing::Values(StoreCase{"MsgDir", 'F', false}, StoreCase{"Jam", 'J', false},
                    StoreCase{"JamOfAnotherProgram", 'J', true}, StoreCase{"Squish", 'S', false}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace msgbase
