/*
 * Converts single characters and whole texts between code page 437, Unicode and UTF-8. Two
 * constant glyph tables serve both directions: Cp437ToUnicode indexes them by byte, and
 * UnicodeToCp437 searches them for the glyph. NextUtf8 and AppendUtf8 read and write the UTF-8
 * side, so a text is converted one character at a time with a table lookup in between. The text
 * pair shows control bytes as glyphs, while the file name pair keeps bytes below 128 unchanged, so
 * the two pairs are not interchangeable. Nothing is remembered between calls.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

// clang-format off
// The IBM PC glyphs of the bytes 0x00-0x1F (byte 0 shows blank) and
// 0x80-0xFF; the bytes 0x20-0x7E are ASCII.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// The glyph of 0x7F, which lies between the two tables, so both directions handle it separately.
constexpr char32_t kDeleteGlyph = U'\u2302';

// Indexed by byte - 0x80; the position of an entry is its mapping, so the order must not change.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

}  // namespace

// The size of the code point picks one to four bytes, six bits to each continuation byte: U+2592
// becomes E2 96 92.
void AppendUtf8(char32_t ch, std::string& out) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// `pos` must be below text.size(), since the lead byte is read without a check. It always moves on
// by at least one, which is what ends the callers' loops.
char32_t NextUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  std::size_t length = 0;
  char32_t ch = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    ch = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    ch = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    ch = lead & 0x07;
  } else {
    ++pos;
    return U'\uFFFD';
  }
  // A sequence cut off by the end of the text; tested before the loop below reads the continuation
  // bytes.
  if (pos + length > text.size()) {
    ++pos;
    return U'\uFFFD';
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3 41
    // gives U+FFFD and then 'A'.
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return U'\uFFFD';
    }
    ch = (ch << 6) | (byte(pos + i) & 0x3F);
  }
  // Smallest code point that needs each length, indexed by length. It rejects overlong forms: C0
  // AF decodes to 0x2F, below the 0x80 required of two bytes. Surrogates and values above U+10FFFF
  // are refused too.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++pos;
    return U'\uFFFD';
  }
  pos += length;
  return ch;
}

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return kDeleteGlyph;
  return kHighGlyphs[byte - 0x80];
}

// `byte` is left untouched when the result is false.
bool UnicodeToCp437(char32_t ch, std::uint8_t& byte) {
  if (ch < 0x80) {
    byte = static_cast<std::uint8_t>(ch);
    return true;
  }
  if (ch == kDeleteGlyph) {
    byte = 0x7F;
    return true;
  }
  // Entry 0 is a blank, which the ASCII branch has already answered as 0x20, so the search starts
  // at 1.
  for (std::size_t i = 1; i < kLowGlyphs.size(); ++i) {
    if (kLowGlyphs[i] == ch) {
      byte = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  for (std::size_t i = 0; i < kHighGlyphs.size(); ++i) {
    if (kHighGlyphs[i] == ch) {
      byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(c)), out);
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint8_t byte = 0;
    // U+FFFD is in neither table, so malformed input becomes '?' once per byte skipped: a lone E2
    // 96 at the end gives two.
    out += UnicodeToCp437(NextUtf8(text, pos), byte) ? static_cast<char>(byte) : '?';
  }
  return out;
}

std::string Cp437NameToHost(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      AppendUtf8(kHighGlyphs[byte - 0x80], out);
    }
  }
  return out;
}

// Whole words at a time, the last one reaching back over bytes already
// looked at: a listing asks it of thousands of short names.
bool IsPlainAscii(std::string_view text) {
  // The type of `word` sets how many bytes are read; memcpy allows any alignment, and the result
  // is widened to 64 bits.
  const auto load = [&text](std::size_t at, auto word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    return std::uint64_t{word};
  };
  const std::size_t size = text.size();
  std::uint64_t bits = 0;
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) bits |= load(at, std::uint64_t{});
    // Covers the tail that the loop leaves: with 13 bytes the loop reads 0 to 7 and this reads 5
    // to 12.
    bits |= load(size - 8, std::uint64_t{});
  } else if (size >= 4) {
    // Two overlapping halves cover 4 to 7 bytes: for 6 bytes, 0 to 3 and 2 to 5.
    bits = load(0, std::uint32_t{}) | load(size - 4, std::uint32_t{});
  } else {
    for (const char c : text) bits |= static_cast<unsigned char>(c);
  }
  // The mask picks the top bit of each byte, set exactly for values of 128 and up, whatever the
  // byte order. An empty text counts as plain.
  return (bits & 0x8080808080808080u) == 0;
}

std::string HostNameToCp437(std::string_view name) {
  // Nearly every name on a BBS is plain ASCII, which stays as it is; a
  // directory listing turns thousands of names at a time.
  if (IsPlainAscii(name)) return std::string(name);
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t ch = NextUtf8(name, pos);
    std::uint8_t byte = 0;
    // ASCII is copied before the table search, and a match below 0x80 is refused, because it would
    // put a control byte into the name: U+00A7 is found as 0x15 and so becomes '?'.
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (UnicodeToCp437(ch, byte) && byte >= 0x80) {
      out += static_cast<char>(byte);
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace platform
