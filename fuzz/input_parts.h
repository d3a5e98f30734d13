// One fuzz input holds several files: the parts are separated by a marker
// line, so the fuzzer can grow, shrink and splice each file on its own. A
// missing part is an empty file; the last part takes the rest of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Also an entry of every dictionary of a harness that splits its input.
inline constexpr std::string_view kPartMarker = "\n#==brevlin-part==#\n";

std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size,
                                    std::size_t partCount);

// The inverse, for making seeds from real files.
std::string JoinParts(const std::vector<std::string>& parts);

// The lines of a text file's part, split at LF, as the history and binkd's
// log are read; a last line without its LF is a line too.
std::vector<std::string_view> TextLines(std::string_view text);

}  // namespace fuzzing
