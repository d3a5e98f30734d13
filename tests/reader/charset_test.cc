#include "reader/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using reader::MessageCharset;

TEST(MessageCharsetTest, NamesOfFidoNetAndOfTheCLibrary) {
  const struct {
    const char* chrs;
    const char* name;
    bool softCr;
  } cases[] = {
      {"LATIN-1 2", "ISO-8859-1", true},
      {"latin-2 2", "ISO-8859-2", true},
      {"ISO-8859-5 2", "ISO-8859-5", true},
      {"CP850 2", "CP850", true},
      {"CP866 2", "CP866", false},
      {"KOI8-R 2", "KOI8-R", false},
      {"UTF-8 4", "UTF-8", false},
      {"IBMPC 2", "CP437", true},
      {"CP437 2", "CP437", true},
      {"NO-SUCH-SET 2", "CP437", true},
      {"SHIFT_JIS 2", "SHIFT_JIS", true},
      // Sets that do not spell ASCII as ASCII cannot hold a message's lines.
      {"UTF-16 2", "CP437", true},
      {"UTF-32 4", "CP437", true},
      {"UCS-2 2", "CP437", true},
      {"IBM037 2", "CP437", true},
      {"", "CP437", true},
  };
  for (const auto& c : cases) {
    MessageCharset charset = MessageCharset::Named(c.chrs);
    EXPECT_EQ(charset.Name(), c.name) << c.chrs;
    EXPECT_EQ(charset.SoftCrEndsLines(), c.softCr) << c.chrs;
  }
}

TEST(MessageCharsetTest, DecodesEveryByteAndKeepsControlsControls) {
  const struct {
    const char* chrs;
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"LATIN-1",
       "Gr\xFC\xDF"
       "e",
       U"Grüße"},
      {"CP866", "\x8F\xE0\xA8\xA2\xA5\xE2", U"Привет"},
      {"", "\xC9\xCD\xBB \x82", U"╔═╗ é"},
      {"", "a\x1B[2J\x07", U"a\x1B[2J\x07"},
      {"LATIN-1", "\x1B\x9B", U"\x1B\x9B"},  // a C1 control stays one, for the output to show
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       U"Grüße"},
      // Bytes that start no UTF-8 character, and a sequence cut off at the end.
      {"UTF-8",
       "a\xFF"
       "b\xE2\x82",
       U"a\uFFFDb\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageCharset::Named(c.chrs).Decode(c.bytes), c.text) << c.chrs << " " << c.bytes;
  }
  // Longer than one conversion chunk: nothing lost at the seams.
  std::string many(5000, '\xFC');
  EXPECT_EQ(MessageCharset::Named("LATIN-1").Decode(many), std::u32string(5000, U'ü'));
}

TEST(MessageCharsetTest, EachTextDecodesAfreshWhateverCameBefore) {
  // A text that leaves the decoder shifted (or mid-character) is followed
  // by one that must read as if it came first.
  const struct {
    const char* chrs;
    std::string before;
  } cases[] = {
      {"ISO-2022-JP 2", "\x1b$B"},
      {"UTF-8 4", "\xe2\x82"},
      {"UTF-32 4", std::string("\x00\x00\xfe\xff\x00\x00", 6)},
  };
  for (const auto& c : cases) {
    const MessageCharset charset = MessageCharset::Named(c.chrs);
    const std::u32string fresh = charset.Decode("Hello\r");
    charset.Decode(c.before);
    EXPECT_EQ(charset.Decode("Hello\r"), fresh) << c.chrs;
    EXPECT_EQ(fresh, U"Hello\r") << c.chrs;
  }
}

TEST(MessageCharsetTest, RecognisesChrsAndCharsetLines) {
  const struct {
    const char* line;
    bool isCharset;
    const char* value;
  } cases[] = {
      {"CHRS: LATIN-1 2", true, "LATIN-1 2"}, {"chrs: CP866 2", true, "CP866 2"},
      {"CHARSET: LATIN1", true, "LATIN1"},    {"CODEPAGE: 437", false, ""},
      {"MSGID: 1:2/3 abc", false, ""},        {"CHR", false, ""},
  };
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(reader::CharsetControlValue(c.line, value), c.isCharset) << c.line;
    if (c.isCharset) {
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

}  // namespace
