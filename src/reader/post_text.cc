#include "reader/post_text.h"

#include <cstdio>
#include <functional>

#include "platform/cp437.h"
#include "reader/charset.h"

namespace reader {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// `bytes` read as UTF-8; false at the first malformed sequence (a U+FFFD
// written as such is a character like any other).
bool DecodeUtf8(std::string_view bytes, std::u32string& text) {
  text.clear();
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t at = pos;
    const char32_t ch = platform::NextUtf8(bytes, pos);
    if (ch == kReplacement && bytes.substr(at, 3) != kReplacementUtf8) return false;
    text += ch;
  }
  return true;
}

// `bytes` in the locale's character set; false where a byte has no
// character in it (under LANG=C, every byte above 127).
bool DecodeLocal(std::string_view bytes, const MessageCharset& local, std::u32string& text) {
  text = local.Decode(bytes);
  return text.find(kReplacement) == std::u32string::npos;
}

std::string CodePoint(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

// The characters of one line in the target's bytes; false with the problem
// (after `where`) for the first that cannot go into a message.
bool EncodeLine(std::u32string_view line, const TextRules& rules, const std::string& where,
                std::string& out, std::string& problem) {
  out.clear();
  for (const char32_t ch : line) {
    if (ch == 0) {
      problem = where + " holds a NUL byte, which no message text can hold";
      return false;
    }
    if (ch == 1) {
      problem = where + " holds an SOH byte (01), which would make it a control line";
      return false;
    }
    if (rules.target == PostCharset::kUtf8) {
      platform::AppendUtf8(ch, out);
      continue;
    }
    std::uint8_t byte = 0;
    // Code page 437 shows glyphs for the control bytes too, but in a
    // message those bytes are controls: only the printable ones count.
    const bool printable = ch < 0x80 || (platform::UnicodeToCp437(ch, byte) && byte >= 0x80);
    if (ch < 0x80) byte = static_cast<std::uint8_t>(ch);
    if (!printable && !rules.lossy) {
      std::string shown;
      platform::AppendUtf8(ch, shown);
      problem = where + ": " + shown + " (" + CodePoint(ch) +
                ") has no character in code page 437; give --charset utf-8 to post in UTF-8, "
                "or --lossy to write ? for it";
      return false;
    }
    out += printable ? static_cast<char>(byte) : '?';
  }
  return true;
}

// Whether every piece reads as UTF-8: then the text is taken as UTF-8,
// else as the locale's set.
bool AllUtf8(const std::vector<std::string_view>& pieces) {
  std::u32string ignored;
  for (const std::string_view piece : pieces) {
    if (!DecodeUtf8(piece, ignored)) return false;
  }
  return true;
}

EncodedText EncodePieces(const std::vector<std::string_view>& pieces, const TextRules& rules,
                         const std::function<std::string(std::size_t)>& where) {
  EncodedText result;
  const bool utf8 = rules.localeCodeset == "UTF-8" || AllUtf8(pieces);
  const MessageCharset local = MessageCharset::Named(rules.localeCodeset);
  std::u32string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool decoded = utf8 ? DecodeUtf8(pieces[i], text) : DecodeLocal(pieces[i], local, text);
    if (!decoded) {
      result.problem = where(i) + " is not UTF-8" +
                       (utf8 ? std::string() : " nor " + rules.localeCodeset) +
                       "; convert it (iconv -t UTF-8) or set the locale it is written in";
      result.lines.clear();
      return result;
    }
    std::string encoded;
    if (!EncodeLine(text, rules, where(i), encoded, result.problem)) {
      result.lines.clear();
      return result;
    }
    result.lines.push_back(std::move(encoded));
  }
  return result;
}

}  // namespace

EncodedText EncodeText(std::string_view input, const TextRules& rules) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < input.size()) {
    const std::size_t end = input.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(input.substr(start));
      break;
    }
    lines.push_back(input.substr(start, end - start));
    start = end + (input.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return EncodePieces(lines, rules, [](std::size_t i) { return "line " + std::to_string(i + 1); });
}

EncodedText EncodeField(std::string_view value, std::string_view what, const TextRules& rules) {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return {{}, std::string(what) + " holds a line end; it is one line"};
  }
  return EncodePieces({value}, rules, [&](std::size_t) { return std::string(what); });
}

}  // namespace reader
