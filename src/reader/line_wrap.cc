#include "reader/line_wrap.h"

namespace reader {

std::vector<std::u32string> WrapLine(std::u32string_view line, std::size_t width) {
  if (width == 0) width = 1;
  std::u32string_view rest = line.substr(0, line.find_last_not_of(U' ') + 1);
  if (line.find_last_not_of(U' ') == std::u32string_view::npos) rest = {};
  std::vector<std::u32string> pieces;
  while (rest.size() > width) {
    // A blank just past the width still breaks the line there.
    std::size_t blank = rest.find_last_of(U' ', width);
    std::size_t end = blank == std::u32string_view::npos ? 0 : blank;
    while (end > 0 && rest[end - 1] == U' ') --end;
    if (end == 0 && blank != std::u32string_view::npos) {
      // Only the line's indentation fits: the first word starts the line,
      // rather than being cut behind blanks or leaving a piece of blanks.
      rest.remove_prefix(rest.find_first_not_of(U' '));
      continue;
    }
    if (end == 0) {  // no blank after the first word: cut it
      pieces.emplace_back(rest.substr(0, width));
      rest.remove_prefix(width);
      continue;
    }
    pieces.emplace_back(rest.substr(0, end));
    rest.remove_prefix(blank);
    rest.remove_prefix(std::min(rest.find_first_not_of(U' '), rest.size()));
  }
  if (!rest.empty() || pieces.empty()) pieces.emplace_back(rest);
  return pieces;
}

}  // namespace reader
