// brevmsg's decoding of a message by the character set its CHRS or CHARSET
// line names, on any name and any text: the input's first byte is the width
// of the output, then the control line (without its SOH) and the text as
// two parts. Whatever the name and the bytes, the text decodes to Unicode
// characters, a few at most for each byte, the same on every decoding; what
// brevmsg prints of it (on a terminal, as JSON, wrapped to the width) is
// UTF-8 with no character that acts on a terminal, and wrapping loses or
// adds no character but the blanks it breaks at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/input_parts.h"
#include "fuzz/sandbox.h"
#include "fuzz/utf8_check.h"
#include "platform/cp437.h"
#include "platform/printable_text.h"
#include "reader/charset.h"
#include "reader/display_text.h"
#include "reader/line_wrap.h"

namespace {

using fuzzing::Finding;

// Some character sets give a letter and its combining marks for one byte;
// none gives more than this.
constexpr std::size_t kMostCharsPerByte = 4;

std::string Quoted(std::string_view text) {
  return "'" + platform::PrintableCp437(text.substr(0, 80)) + "'";
}

// The JSON string literal read back; a literal that is not one is a finding.
std::u32string JsonStringValue(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') {
    Finding("a JSON string without its quotes");
  }
  std::u32string value;
  const std::string_view inner = json.substr(1, json.size() - 2);
  for (std::size_t pos = 0; pos < inner.size();) {
    const char c = inner[pos];
    if (c == '"') Finding("a JSON string with a bare quote inside");
    if (c != '\\') {
      value += platform::NextUtf8(inner, pos);
      continue;
    }
    if (pos + 1 >= inner.size()) Finding("a JSON string ending in a backslash");
    const char escaped = inner[pos + 1];
    if (escaped == '"' || escaped == '\\') {
      value += static_cast<char32_t>(escaped);
      pos += 2;
    } else if (escaped == 'u' && pos + 6 <= inner.size()) {
      const std::string hex(inner.substr(pos + 2, 4));
      if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        Finding("a JSON \\u escape that is not four hex digits");
      }
      value += static_cast<char32_t>(std::stoul(hex, nullptr, 16));
      pos += 6;
    } else {
      Finding("a JSON string with an escape brevmsg never writes");
    }
  }
  return value;
}

std::u32string WithoutBlanks(std::u32string_view text) {
  std::u32string kept;
  for (const char32_t ch : text) {
    if (ch != U' ') kept += ch;
  }
  return kept;
}

void CheckWrapped(const std::u32string& line, std::size_t width) {
  std::u32string joined;
  for (const std::u32string& piece : reader::WrapLine(line, width)) {
    if (piece.size() > width) Finding("a wrapped piece longer than the width");
    if (!piece.empty() && piece.back() == U' ') Finding("a wrapped piece ending in a blank");
    joined += piece;
    fuzzing::CheckPrintable(reader::TerminalText(piece), "a wrapped piece");
  }
  if (WithoutBlanks(joined) != WithoutBlanks(line)) {
    Finding("wrapping lost or added characters");
  }
}

void CheckDecoded(const reader::MessageCharset& charset, std::string_view text, std::size_t width) {
  const std::u32string decoded = charset.Decode(text);
  const std::string what = charset.Name() + " text " + Quoted(text);
  for (const char32_t ch : decoded) {
    if (!fuzzing::IsScalarValue(ch)) Finding(what + " decodes to a value that is no character");
  }
  if (decoded.size() > kMostCharsPerByte * text.size()) {
    Finding(what + " decodes to " + std::to_string(decoded.size()) + " characters");
  }
  if (charset.Name() == "CP437" && decoded.size() != text.size()) {
    Finding(what + " is not one character per byte");
  }
  // Each text starts afresh, whatever state the one before left the converter in.
  if (charset.Decode(text) != decoded) Finding(what + " decodes differently a second time");
  fuzzing::CheckPrintable(reader::TerminalText(decoded), "the terminal text of " + what);
  const std::string json = reader::JsonString(decoded);
  fuzzing::CheckPrintable(json, "the JSON of " + what);
  if (JsonStringValue(json) != decoded) Finding("the JSON of " + what + " reads back otherwise");
  CheckWrapped(decoded, width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t width = data[0] % 200 + 1;
  const std::vector<std::string> parts = fuzzing::SplitInput(data + 1, size - 1, 2);
  const std::string& controlLine = parts[0];
  const std::string& text = parts[1];

  std::string value;
  if (reader::CharsetControlValue(controlLine, value)) {
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) {
      Finding("the CHRS value of " + Quoted(controlLine) + " keeps its blanks");
    }
  } else {
    value = controlLine;  // any name at all
  }
  const reader::MessageCharset charset = reader::MessageCharset::Named(value);
  if (charset.Name() == "UTF-8" && charset.SoftCrEndsLines()) {
    Finding("a soft carriage return ends lines in UTF-8");
  }
  CheckDecoded(charset, text, width);
  // A copy shares the converter and decodes the same.
  const reader::MessageCharset copy = charset;
  if (copy.Decode(text) != charset.Decode(text)) Finding("a copy of the charset decodes otherwise");
  // Command-line arguments are UTF-8.
  CheckDecoded(reader::MessageCharset::Utf8(), text, width);
  return 0;
}
