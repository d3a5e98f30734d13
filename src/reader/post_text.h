// The text of a message brevmsg posts, from what the user gives: bytes in
// UTF-8 or in the character set of their locale, made into the lines of a
// FidoNet message in code page 437 (what every reader shows) or in UTF-8.
// A character the message cannot hold is refused with the line it is on,
// so that nothing half-right is posted; --lossy writes '?' for it instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reader {

enum class PostCharset { kCp437, kUtf8 };

struct TextRules {
  std::string localeCodeset = "UTF-8";  // what text that is not UTF-8 is read as
  PostCharset target = PostCharset::kCp437;
  bool lossy = false;  // '?' for a character code page 437 has not
};

struct EncodedText {
  std::vector<std::string> lines;  // without line ends
  std::string problem;             // when refused: which line and why
};

// The lines of `input`: CR LF, LF and CR each end a line, and a last line
// end makes no empty line after it. Refused: a NUL, an SOH (it would make
// the line a control line), bytes that are neither UTF-8 nor of the locale's
// set, and without `lossy` a character the target has not.
EncodedText EncodeText(std::string_view input, const TextRules& rules);

// One header field (a name, a subject): the same rules, and no line end.
// `what` names it in the problem ("the --subject text").
EncodedText EncodeField(std::string_view value, std::string_view what, const TextRules& rules);

}  // namespace reader
