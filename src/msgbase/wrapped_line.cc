#include "msgbase/wrapped_line.h"

#include <algorithm>
#include <cstring>

namespace msgbase {

namespace {

constexpr unsigned char kSoftReturn = 141;

// A byte that ends a line or is passed over.
bool IsLineStop(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == kSoftReturn;
}

// Not a blank, a line end or a byte passed over.
bool IsWordCharacter(char c) { return c != ' ' && !IsLineStop(static_cast<unsigned char>(c)); }

// Whether any of the eight bytes of `word` is `byte`.
constexpr bool HasByte(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const std::uint64_t x = word ^ (kOnes * byte);
  return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

// The index of the first line end or passed-over byte in `s`; s.size() when
// there is none. Eight bytes are tested at a time, as most of a text is
// neither.
std::size_t FindLineStop(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (HasByte(word, '\r') || HasByte(word, '\n') || HasByte(word, 0) ||
        HasByte(word, kSoftReturn)) {
      break;
    }
  }
  for (; i < s.size(); ++i) {
    if (IsLineStop(static_cast<unsigned char>(s[i]))) return i;
  }
  return i;
}

void DropTrailingBlanks(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

// The line when it ends within the limit (or with the text): the characters
// up to its end are copied as they lie, without looking at words. False when
// the line fills the limit and text follows, so that it must be broken; the
// reading position has moved on then.
bool TakeUnbrokenLine(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool dropBlank,
                      bool& lineOpen, std::string& line) {
  lineOpen = true;
  line.clear();
  while (line.size() < limit && !text.AtEnd()) {
    const std::string_view run = text.Run();
    std::size_t used = 0;
    while (used < run.size() && line.size() < limit) {
      if (dropBlank && line.empty() && run[used] == ' ') {
        dropBlank = false;  // the blank the line before was broken at
        ++used;
        continue;
      }
      const std::string_view piece = run.substr(used, limit - line.size());
      const std::size_t plain = FindLineStop(piece);
      line.append(piece.data(), plain);
      used += plain;
      if (plain == piece.size()) continue;
      const auto stop = static_cast<unsigned char>(run[used++]);
      if (stop == '\r' || stop == kSoftReturn) {
        lineOpen = stop == kSoftReturn && softReturn == SoftReturn::KeepsLineOpen;
        text.Take(used);
        DropTrailingBlanks(line);
        return true;
      }
      // A line feed or a zero byte is passed over.
    }
    text.Take(used);
  }
  if (line.size() == limit && !text.AtEnd()) return false;
  DropTrailingBlanks(line);
  return true;
}

// A line that fills the limit with text following: scanned word by word so
// that it breaks after its last blank that fits.
void BreakLine(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool afterWrap,
               bool& lineOpen, std::string& line) {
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
  DropTrailingBlanks(line);
}

}  // namespace

// Most lines end within the limit and are taken whole; only a line that must
// be broken is read again from its start and scanned for its words.
void NextWrappedLine(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool& lineOpen,
                     std::string& line) {
  const bool afterWrap = lineOpen;
  const std::int32_t start = text.Position();
  if (TakeUnbrokenLine(text, limit, softReturn, afterWrap, lineOpen, line)) return;
  text.SetPosition(start);
  BreakLine(text, limit, softReturn, afterWrap, lineOpen, line);
}

}  // namespace msgbase
