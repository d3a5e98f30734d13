#include "msgbase/wrapped_line.h"

#include <algorithm>

namespace msgbase {

namespace {

constexpr unsigned char kSoftReturn = 141;

// Not a blank, a line end or a byte passed over.
bool IsWordCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte != ' ' && byte != '\r' && byte != '\n' && byte != 0 && byte != kSoftReturn;
}

}  // namespace

void NextWrappedLine(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool& lineOpen,
                     std::string& line) {
  bool afterWrap = lineOpen;
  lineOpen = true;
  line.clear();
  std::size_t throughLastBlank = 0;  // characters up to and including the last blank taken
  std::int32_t afterLastBlank = 0;   // the reading position behind it
  bool finished = false;
  while (!finished && line.size() < limit && !text.AtEnd()) {
    const std::string_view run = text.Run();
    std::size_t used = 0;
    std::size_t blankEnd = 0;  // how much of the run the last blank taken ends
    while (used < run.size() && !finished && line.size() < limit) {
      // Characters of a word are taken in one piece, as far as the line has room.
      const std::size_t stop = std::min(run.size(), used + (limit - line.size()));
      std::size_t wordEnd = used;
      while (wordEnd < stop && IsWordCharacter(run[wordEnd])) ++wordEnd;
      if (wordEnd > used) {
        line.append(run.data() + used, wordEnd - used);
        used = wordEnd;
        continue;
      }
      const auto c = static_cast<unsigned char>(run[used++]);
      switch (c) {
        case 0:
        case '\n':
          break;
        case '\r':
          finished = true;
          lineOpen = false;
          break;
        case kSoftReturn:
          finished = true;
          lineOpen = softReturn == SoftReturn::KeepsLineOpen;
          break;
        case ' ':
          if (afterWrap && line.empty()) {
            afterWrap = false;  // the blank the line before was broken at
            break;
          }
          line += ' ';
          throughLastBlank = line.size();
          blankEnd = used;
          break;
      }
    }
    // The position behind the last blank is the store's to tell (the run may
    // end where the store's positions jump), so the run is taken up to it first.
    if (blankEnd > 0) {
      text.Take(blankEnd);
      afterLastBlank = text.Position();
    }
    text.Take(used - blankEnd);
  }
  if (!finished && !text.AtEnd() && throughLastBlank > 0) {
    line.resize(throughLastBlank);
    text.SetPosition(afterLastBlank);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace msgbase
