// Texts of the system (code page 437, as the mailer and the configuration
// hold them) on a web page: every byte as the glyph the PC shows for it, in
// UTF-8, with the characters that mean something to HTML escaped, so a
// remote system's name is always shown as text.
#pragma once

#include <string>
#include <string_view>

namespace stats {

std::string HtmlText(std::string_view cp437);

// Plain ASCII of our own (labels, numbers, dates), escaped.
std::string HtmlEscaped(std::string_view text);

}  // namespace stats
