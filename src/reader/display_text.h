// Texts of messages from other systems, made safe to print: code page 437 as
// UTF-8, with every byte that would act on a terminal (ESC, the other control
// bytes, DEL) shown as its visible control picture (U+2400 block).
#pragma once

#include <string>
#include <string_view>

namespace reader {

// For the terminal and plain output.
std::string TerminalText(std::string_view cp437);

// The text as a JSON string literal, quotes included: code page 437 decoded
// to Unicode, control bytes as \u escapes.
std::string JsonString(std::string_view cp437);

}  // namespace reader
