/*
 * Checks the decoder that turns a terminal's input bytes into DOS key codes, in which an extended
 * key is a 0 followed by a scan code. Bytes go in through Feed, and codes come out through NextKey
 * while HasKey is true. The two table tests go through Decode, which takes a fresh decoder and
 * does not flush it, so a case has to be complete from its bytes alone. The other tests keep one
 * decoder across several Feed calls, because what it holds between them is what they check.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace {

using platform::KeyDecoder;
namespace key = platform::key;

// Asks HasKey before each NextKey, so bytes held back as a possible sequence stay in the decoder
// and are missing from the result.
std::vector<int> Keys(KeyDecoder& decoder) {
  std::vector<int> codes;
  while (decoder.HasKey()) codes.push_back(decoder.NextKey());
  return codes;
}

std::vector<int> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  return Keys(decoder);
}

std::vector<int> Ext(int scan) { return {0, scan}; }

TEST(KeyDecoderTest, TerminalSequencesBecomeDosExtendedKeys) {
  struct Case {
    const char* terminal;
    std::string bytes;
    int scan;
  };
  // The number after the semicolon is xterm's modifier: 2 is Shift, 5 Ctrl and 6 Ctrl+Shift. Shift
  // makes no difference, so 1;2D gives plain kLeft and 1;6C the same kCtrlRight as 1;5C. Function
  // keys count up from kF1, but the terminal's numbers skip 16: 15~ is kF1 + 4 and 17~ is kF1 + 5.
  const Case cases[] = {
      {"xterm", "\x1b[A", key::kUp},
      {"xterm application mode", "\x1bOA", key::kUp},
      {"xterm", "\x1b[B", key::kDown},
      {"xterm application mode", "\x1bOB", key::kDown},
      {"xterm", "\x1b[D", key::kLeft},
      {"xterm application mode", "\x1bOD", key::kLeft},
      {"xterm", "\x1b[C", key::kRight},
      {"xterm application mode", "\x1bOC", key::kRight},
      {"xterm", "\x1b[H", key::kHome},
      {"xterm application mode", "\x1bOH", key::kHome},
      {"linux, VT220, tmux, screen", "\x1b[1~", key::kHome},
      {"rxvt", "\x1b[7~", key::kHome},
      {"xterm", "\x1b[F", key::kEnd},
      {"xterm application mode", "\x1bOF", key::kEnd},
      {"linux, VT220, tmux, screen", "\x1b[4~", key::kEnd},
      {"rxvt", "\x1b[8~", key::kEnd},
      {"xterm, linux", "\x1b[5~", key::kPgUp},
      {"xterm, linux", "\x1b[6~", key::kPgDn},
      {"xterm, linux", "\x1b[2~", key::kIns},
      {"xterm, linux", "\x1b[3~", key::kDel},
      {"xterm, tmux", "\x1b[1;5D", key::kCtrlLeft},
      {"xterm, tmux", "\x1b[1;5C", key::kCtrlRight},
      {"xterm, tmux", "\x1b[1;5F", key::kCtrlEnd},
      {"tmux, VT220 with modifiers", "\x1b[4;5~", key::kCtrlEnd},
      {"old xterm", "\x1bO5D", key::kCtrlLeft},
      {"xterm Ctrl+Home, which has a DOS code of its own", "\x1b[1;5H", 119},
      {"xterm Ctrl+Shift", "\x1b[1;6C", key::kCtrlRight},
      {"xterm Shift", "\x1b[1;2D", key::kLeft},
      {"xterm", "\x1bOP", key::kF1},
      {"xterm", "\x1bOQ", key::kF1 + 1},
      {"xterm", "\x1bOR", key::kF1 + 2},
      {"xterm", "\x1bOS", key::kF1 + 3},
      {"xterm Shift", "\x1b[1;2P", key::kF1},
      {"VT220", "\x1b[11~", key::kF1},
      {"VT220", "\x1b[12~", key::kF1 + 1},
      {"VT220", "\x1b[13~", key::kF1 + 2},
      {"VT220", "\x1b[14~", key::kF1 + 3},
      {"linux console", "\x1b[[A", key::kF1},
      {"linux console", "\x1b[[B", key::kF1 + 1},
      {"linux console", "\x1b[[C", key::kF1 + 2},
      {"linux console", "\x1b[[D", key::kF1 + 3},
      {"linux console", "\x1b[[E", key::kF1 + 4},
      {"xterm, linux", "\x1b[15~", key::kF1 + 4},
      {"xterm, linux", "\x1b[17~", key::kF1 + 5},
      {"xterm, linux", "\x1b[18~", key::kF1 + 6},
      {"xterm, linux", "\x1b[19~", key::kF1 + 7},
      {"xterm, linux", "\x1b[20~", key::kF1 + 8},
      {"xterm, linux", "\x1b[21~", key::kF10},
  };
  for (const Case& c : cases) {
    // The message leaves out the leading ESC, or the terminal showing it would act on the
    // sequence.
    EXPECT_EQ(Decode(c.bytes), Ext(c.scan)) << c.terminal << ": " << c.bytes.substr(1);
  }
}

TEST(KeyDecoderTest, CharactersAndControlKeysBecomeTheirDosCodes) {
  struct Case {
    const char* what;
    // Not a C string, because the Ctrl+2 case is a single NUL byte, at which a C string would end.
    std::string bytes;
    std::vector<int> codes;
  };
  // A malformed byte costs one '?', and the byte after it is still read as a key. The literals are
  // split before "A" because A is a hex digit and would become part of the escape.
  const Case cases[] = {
      {"letters and digits", "aZ9", {'a', 'Z', '9'}},
      {"Enter as CR", "\r", {key::kEnter}},
      {"Enter as LF", "\n", {key::kEnter}},
      {"Backspace as DEL", "\x7f", {key::kBackspace}},
      {"Backspace as BS", "\b", {key::kBackspace}},
      {"Ctrl+P", "\x10", {key::kCtrlP}},
      {"Tab", "\t", {key::kTab}},
      {"Ctrl+2", std::string(1, '\0'), {0, 3}},
      {"UTF-8 e acute", "\xc3\xa9", {0x82}},
      {"UTF-8 light shade", "\xe2\x96\x91", {0xB0}},
      {"UTF-8 without a code page 437 byte", "\xe2\x82\xac", {'?'}},
      {"malformed UTF-8",
       "\xc3"
       "A",
       {'?', 'A'}},
      {"a stray continuation byte",
       "\x80"
       "A",
       {'?', 'A'}},
      {"keys in a row", "a\x1b[Ab", {'a', 0, key::kUp, 'b'}},
      {"unknown sequences are swallowed whole", "\x1b[99~\x1b[?1;2c\x1b[200~x", {'x'}},
      {"Alt+key is Esc, then the key", "\x1bx", {key::kEscape, 'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.codes) << c.what;
}

TEST(KeyDecoderTest, ALoneEscIsTheEscKeyOnceNothingFollows) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey()) << "it may still be the start of a sequence";
  EXPECT_TRUE(decoder.Holding());
  // Flush says that nothing more is coming for now, which settles the held ESC as a key of its
  // own.
  decoder.Flush();
  EXPECT_EQ(Keys(decoder), std::vector<int>{key::kEscape});
  EXPECT_FALSE(decoder.Holding());

  // The second ESC proves that the first began no sequence, so one Esc comes out at once and the
  // other is held until the flush.
  decoder.Feed("\x1b\x1b");
  EXPECT_EQ(Keys(decoder), std::vector<int>{key::kEscape});
  decoder.Flush();
  EXPECT_EQ(Keys(decoder), std::vector<int>{key::kEscape});

  // Esc then '[' typed by hand, too slowly to be a sequence.
  decoder.Feed("\x1b[");
  decoder.Flush();
  EXPECT_EQ(Keys(decoder), (std::vector<int>{key::kEscape, '['}));
}

TEST(KeyDecoderTest, SequencesAndCharactersSplitAcrossReadsAreWaitedFor) {
  for (const std::string bytes : {"\x1b[1;5D", "\x1b[[C", "\x1bOP", "\x1b[21~", "\xe2\x96\x91"}) {
    KeyDecoder decoder;
    // Feeds all but the last byte singly. For the six bytes of "\x1b[1;5D" that makes five reads,
    // and no key may be ready after any of them.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      decoder.Feed(bytes.substr(i, 1));
      EXPECT_FALSE(decoder.HasKey()) << bytes.substr(1) << " after " << i + 1 << " bytes";
    }
    decoder.Feed(bytes.substr(bytes.size() - 1));
    // An escape sequence gives two codes, 0 and the scan code; the UTF-8 character gives one code
    // page 437 byte.
    EXPECT_EQ(Keys(decoder).size(), bytes[0] == '\x1b' ? 2u : 1u) << bytes.substr(1);
    EXPECT_FALSE(decoder.Holding());
  }
}

TEST(KeyDecoderTest, ARunawaySequenceIsDroppedNotHeldForever) {
  KeyDecoder decoder;
  // These are parameter digits without a final letter. The decoder gives up on them without a
  // Flush, and neither the digits nor a stray Esc come out: the later 'a' is read as a plain key,
  // not as the end of the sequence.
  decoder.Feed("\x1b[" + std::string(200, '1'));
  EXPECT_FALSE(decoder.Holding());
  decoder.Feed("a");
  EXPECT_EQ(Keys(decoder), std::vector<int>{'a'});
}

}  // namespace
