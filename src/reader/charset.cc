#include "reader/charset.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/text.h"
#include "platform/cp437.h"

namespace reader {

namespace {

// The FidoNet names for the ISO sets; every other name (CP850, CP866,
// ISO-8859-5, KOI8-R, UTF-8) is the C library's own.
std::string LibraryName(std::string_view fidoName) {
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"LATIN-1", "ISO-8859-1"},  {"LATIN-2", "ISO-8859-2"}, {"LATIN-5", "ISO-8859-9"},
      {"LATIN-9", "ISO-8859-15"}, {"UTF8", "UTF-8"},
  };
  std::string upper = core::UpperCase(fidoName);
  for (const auto& [alias, name] : kAliases) {
    if (upper == alias) return std::string(name);
  }
  return upper;
}

constexpr std::string_view kAsciiProbe = "\001CHRS: AZaz09 -.\r\n";
constexpr std::u32string_view kAsciiProbeText = U"\001CHRS: AZaz09 -.\r\n";

bool IsCp437Name(std::string_view name) {
  // IBMPC is the FidoNet name of the PC's own code page; plain ASCII is a
  // part of it.
  for (std::string_view cp437 : {"CP437", "IBMPC", "IBM437", "PC-8", "ASCII", "US-ASCII"}) {
    if (name == cp437) return true;
  }
  return false;
}

std::u32string DecodeCp437(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    out += byte < 0x20 || byte == 0x7F ? char32_t{byte} : platform::Cp437ToUnicode(byte);
  }
  return out;
}

void AppendUtf32Le(const char* bytes, std::size_t size, std::u32string& out) {
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const auto b = [&](std::size_t k) { return char32_t{static_cast<std::uint8_t>(bytes[i + k])}; };
    out += static_cast<char32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
  }
}

}  // namespace

MessageCharset::MessageCharset() = default;

MessageCharset MessageCharset::Named(std::string_view chrsValue) {
  MessageCharset charset;
  const std::string name = LibraryName(core::ExtractWord(chrsValue, 1));
  if (name.empty() || IsCp437Name(name)) return charset;
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open fails with (iconv_t)-1
  if (cd == reinterpret_cast<iconv_t>(-1)) return charset;
  charset.converter_ = std::shared_ptr<void>(cd, [](void* d) { iconv_close(d); });
  // A message is lines of bytes ended by CR, its control lines in ASCII: a
  // set that spells ASCII otherwise (UTF-16, UTF-32, EBCDIC) cannot be what
  // the text is written in, and its decoder would carry a byte order found
  // in one text over into the next.
  if (charset.Decode(kAsciiProbe) != kAsciiProbeText) return {};
  charset.name_ = name;
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) printable += c;
  const std::u32string decoded = charset.Decode(printable);
  charset.keepsPrintableAscii_ =
      std::equal(printable.begin(), printable.end(), decoded.begin(), decoded.end(),
                 [](char byte, char32_t ch) { return static_cast<char32_t>(byte) == ch; });
  charset.softCrEndsLines_ =
      name != "UTF-8" && name != "CP866" && name != "IBM866" && !name.starts_with("KOI8");
  return charset;
}

MessageCharset MessageCharset::Utf8() { return Named("UTF-8"); }

std::u32string MessageCharset::Decode(std::string_view bytes) const {
  if (!converter_) return DecodeCp437(bytes);
  auto cd = static_cast<iconv_t>(converter_.get());
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start for every text
  std::u32string out;
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::array<char, 1024> chunk;
  while (inLeft > 0) {
    char* outPtr = chunk.data();
    std::size_t outLeft = chunk.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    AppendUtf32Le(chunk.data(), chunk.size() - outLeft, out);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // A byte that starts no character (or a sequence cut off at the end):
    // one replacement character, and on with the next byte.
    out += U'\uFFFD';
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

bool CharsetControlValue(std::string_view controlLine, std::string& value) {
  for (std::string_view keyword : {"CHRS:", "CHARSET:"}) {
    if (controlLine.size() >= keyword.size() &&
        core::UpperCase(controlLine.substr(0, keyword.size())) == keyword) {
      value = core::TrimChar(controlLine.substr(keyword.size()), ' ');
      return true;
    }
  }
  return false;
}

}  // namespace reader
