#include "stats/html_text.h"

#include "platform/cp437.h"

namespace stats {

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The control bytes become their PC glyphs (0x01 a smiling face), byte 0 a
// blank, so nothing of a name reaches the page as a control character.
std::string HtmlText(std::string_view cp437) { return HtmlEscaped(platform::Cp437ToUtf8(cp437)); }

}  // namespace stats
