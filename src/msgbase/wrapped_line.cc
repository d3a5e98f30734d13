#include "msgbase/wrapped_line.h"

#include <algorithm>
#include <bit>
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

// Sixteen bytes compared at once through the compiler's vector extension
// (SSE2 on x86-64, NEON on ARM), as most of a text is neither a line end nor
// a byte passed over.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The index, in memory order, of the first byte marked 0xFF in `marks`.
std::size_t FirstMarkedByte(std::uint64_t marks) {
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                             : std::countl_zero(marks);
  return static_cast<std::size_t>(bit) / 8;
}

// The index of the first of the 16 bytes at `bytes` that ends a line or is
// passed over; 16 when there is none.
std::size_t FirstStopIn(const char* bytes) {
  Bytes16 block;
  std::memcpy(&block, bytes, 16);
  const auto stops = (block == '\r') | (block == '\n') | (block == 0) | (block == kSoftReturn);
  std::uint64_t marks[2];
  std::memcpy(marks, &stops, 16);
  if (marks[0] != 0) return FirstMarkedByte(marks[0]);
  if (marks[1] != 0) return 8 + FirstMarkedByte(marks[1]);
  return 16;
}

// The index of the first line end or passed-over byte in `s`; s.size() when
// there is none. A text of 16 bytes or more is tested in blocks of 16, the
// last block reaching back over bytes already found plain.
std::size_t FindLineStop(std::string_view s) {
  if (s.size() < 16) {
    std::size_t i = 0;
    while (i < s.size() && !IsLineStop(static_cast<unsigned char>(s[i]))) ++i;
    return i;
  }
  std::size_t i = 0;
  for (; i + 16 <= s.size(); i += 16) {
    if (const std::size_t stop = FirstStopIn(s.data() + i); stop < 16) return i + stop;
  }
  if (i == s.size()) return i;
  const std::size_t last = s.size() - 16;
  return last + FirstStopIn(s.data() + last);
}

void DropTrailingBlanks(std::string& line) {
  std::size_t kept = line.size();
  while (kept > 0 && line[kept - 1] == ' ') --kept;
  line.resize(kept);
}

// The line when it ends with a carriage return or a soft one within the
// limit and within the run at the reading position, as nearly every line
// does: found, copied and taken in one step. False, with nothing taken, for
// any other line, and for a line after a wrap that begins with the blank it
// was broken at.
bool TakeLineOfOneRun(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool afterWrap,
                      bool& lineOpen, std::string& line) {
  if (text.AtEnd()) return false;
  const std::string_view piece = text.Run().substr(0, limit);
  if (afterWrap && piece.front() == ' ') return false;
  const std::size_t end = FindLineStop(piece);
  if (end == piece.size()) return false;
  const auto stop = static_cast<unsigned char>(piece[end]);
  if (stop != '\r' && stop != kSoftReturn) return false;
  std::size_t kept = end;
  while (kept > 0 && piece[kept - 1] == ' ') --kept;
  line.assign(piece.data(), kept);
  lineOpen = stop == kSoftReturn && softReturn == SoftReturn::KeepsLineOpen;
  text.Take(end + 1);
  return true;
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

// Most lines end within the limit and are taken whole, nearly all of them
// from one run; only a line that must be broken is read again from its start
// and scanned for its words.
void NextWrappedLine(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool& lineOpen,
                     std::string& line) {
  const bool afterWrap = lineOpen;
  if (TakeLineOfOneRun(text, limit, softReturn, afterWrap, lineOpen, line)) return;
  const std::int32_t start = text.Position();
  if (TakeUnbrokenLine(text, limit, softReturn, afterWrap, lineOpen, line)) return;
  text.SetPosition(start);
  BreakLine(text, limit, softReturn, afterWrap, lineOpen, line);
}

}  // namespace msgbase
