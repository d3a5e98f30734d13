/*
 * Cuts one fuzz input into the contents of several files, joins such contents back together, and
 * cuts a text into lines.
 */
#include "fuzz/input_parts.h"

namespace fuzzing {

std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size,
                                    std::size_t partCount) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(partCount);
  for (std::size_t i = 0; i < partCount; ++i) {
    // The last part is not searched for the marker: with two parts, "a", marker, "b", marker, "c"
    // gives "a" and then "b", marker, "c".
    const std::size_t end = i + 1 < partCount ? rest.find(kPartMarker) : std::string_view::npos;
    parts[i] = std::string(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kPartMarker.size());
  }
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += kPartMarker;
    joined += parts[i];
  }
  return joined;
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // An empty text has no lines, and "a\n\n" has two, "a" and an empty one.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace fuzzing
