// Word wrapping of one decoded text line to the width of the output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// The line in pieces of at most `width` characters, broken after the last
// blank that fits; a word longer than the width is cut. Trailing blanks are
// dropped (they never make a piece of their own), as are the blanks a piece
// was broken at and an indentation that leaves no room for the first word;
// an empty line stays one empty piece.
std::vector<std::u32string> WrapLine(std::u32string_view line, std::size_t width);

}  // namespace reader
