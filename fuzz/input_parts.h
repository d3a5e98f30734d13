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

}  // namespace fuzzing
