// Inline colour codes: "%FFB%" inside a text switches the colour when the text
// is written with WriteCoded (FF the foreground 00..31, 16 and up blinking;
// B the background 0..7). A code takes no screen cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The attribute of the colour code starting at `index`, if one starts there:
// "%", three digits, "%".
std::optional<std::uint8_t> ColourCodeAt(std::string_view text, std::size_t index);

// Writes the text at the cursor in the current colour, switching the colour at
// every colour code and leaving the codes themselves out.
void WriteCoded(std::string_view text);

// The number of characters the text occupies on screen.
std::size_t VisibleLength(std::string_view text);

// Pads with blanks to `width` visible characters, or cuts after the
// width-th visible character (codes before that point kept whole).
std::string FitText(std::string_view text, std::size_t width);

}  // namespace screen
