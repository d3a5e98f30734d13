#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Cp437ToUnicode;
using platform::UnicodeToCp437;

std::string AllBytesFrom(int first) {
  std::string bytes;
  for (int b = first; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The IBM PC glyphs, byte 0x01 to 0xFF, as UTF-8.
const std::string kGlyphs01To7F =
    "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~⌂";
const std::string kGlyphs80ToFF =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(Cp437, EveryByteShowsItsPcGlyph) {
  EXPECT_EQ(platform::Cp437ToUtf8(AllBytesFrom(1)), kGlyphs01To7F + kGlyphs80ToFF);
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');  // an empty cell shows blank
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'\u2502');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
}

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    std::uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)), back)) << b;
    EXPECT_EQ(back, b);
  }
  EXPECT_EQ(platform::Utf8ToCp437(kGlyphs01To7F + kGlyphs80ToFF), AllBytesFrom(1));
  // The control characters themselves are their own bytes too.
  std::uint8_t byte = 0xAA;
  ASSERT_TRUE(UnicodeToCp437(U'\0', byte));
  EXPECT_EQ(byte, 0);
  ASSERT_TRUE(UnicodeToCp437(U'\r', byte));
  EXPECT_EQ(byte, 13);
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC', byte));  // the euro sign is not in the code page
}

TEST(Cp437, Utf8WithoutACp437ByteBecomesQuestionMarks) {
  const struct {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr\x81\xE1"
       "e"},
      {"\xE2\x82\xAC 5", "? 5"},  // no euro sign
      {"a\xFF"
       "b",
       "a?b"},                      // not UTF-8
      {"\xC3", "?"},                // cut short
      {"\xE2\x94", "??"},           // cut short, then a stray continuation byte
      {"\xC0\xAF", "??"},           // overlong '/'
      {"\xED\xA0\x80", "???"},      // a surrogate
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the code page
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, FileNamesKeepAsciiAndCarryHighBytesAsUtf8) {
  const std::string all = std::string(1, '\0') + AllBytesFrom(1);
  const std::string host = platform::Cp437NameToHost(all);
  EXPECT_EQ(host, all.substr(0, 128) + kGlyphs80ToFF);
  EXPECT_EQ(platform::HostNameToCp437(host), all);
  // A host name character that has no byte above 127 cannot be spelled.
  EXPECT_EQ(platform::HostNameToCp437("smile\xE2\x98\xBA.txt"), "smile?.txt");
  EXPECT_EQ(platform::HostNameToCp437("K\xC3\xB6ln"), "K\x94ln");
  // A high byte wherever it stands, in the eight-byte words or the rest.
  for (const char* name :
       {"1234567\xC3\xB6.msg", "12345678.m\xC3\xB6", "abc\xC3\xB6", "\xC3\xB6"}) {
    EXPECT_FALSE(platform::IsPlainAscii(name)) << name;
    EXPECT_NE(platform::HostNameToCp437(name), name) << name;
  }
  for (const char* name : {"", "1.msg", "12345678", "12345678.msg"}) {
    EXPECT_TRUE(platform::IsPlainAscii(name)) << name;
  }
}

}  // namespace
