// The word wrapping of the stores' NextLine: the next line of a message's
// text, at most a given number of characters, broken after its last blank
// that fits. Each store hands over its text through WrappableText; what
// differs between the stores is where the characters come from and what a
// soft carriage return does.
//
// The wrapper is a template over the store's text, so that the few calls a
// line makes of it (is there more, the run ahead, take so many) compile to
// the store's own code in place: a store's text class is final, and the
// wrapper is made in the store's reading code for it.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "msgbase/line_stop.h"

namespace msgbase {

// The characters of a message's text from the reading position on.
class WrappableText {
 public:
  // No character is left for this line (the text, or the part of it that the
  // store reads for one line, is used up).
  virtual bool AtEnd() = 0;
  // The characters from the reading position on that lie side by side in
  // the store's buffer (at least one when not AtEnd), so that a line is
  // scanned in place rather than one call per character.
  virtual std::string_view Run() = 0;
  // Moves the reading position past `count` characters of the run.
  virtual void Take(std::size_t count) = 0;
  virtual std::int32_t Position() = 0;
  virtual void SetPosition(std::int32_t position) = 0;

 protected:
  ~WrappableText() = default;
};

// A soft carriage return (141) ends a line. The *.MSG and JAM readers keep
// the line open, as one cut by wrapping; the Squish reader closes it, as a
// carriage return does.
enum class SoftReturn { KeepsLineOpen, ClosesLine };

namespace wrapping {

void DropTrailingBlanks(std::string& line);
// Not a blank, a line end or a byte passed over.
bool IsWordCharacter(char c);

// The line at the start of `run` (the text from the reading position on, at
// least one character) when it ends with a carriage return or a soft one
// within the limit, as nearly every line does: handed back as it lies, with
// the number of characters to take for it (the line and its end). False for
// any other line, and for a line after a wrap that begins with the blank it
// was broken at. A store whose text lies in its own buffer calls this
// directly, so that taking such a line costs no call through WrappableText.
[[gnu::always_inline]] inline bool LineLyingWhole(std::string_view run, std::size_t limit,
                                                  SoftReturn softReturn, bool& lineOpen,
                                                  std::string_view& line, std::size_t& taken) {
  const std::string_view piece = run.substr(0, limit);
  if (lineOpen && piece.front() == ' ') return false;
  const std::size_t end = FindLineStop(piece);
  if (end == piece.size()) return false;
  const auto stop = static_cast<unsigned char>(piece[end]);
  if (stop != '\r' && stop != kSoftReturn) return false;
  std::size_t kept = end;
  while (kept > 0 && piece[kept - 1] == ' ') --kept;
  line = piece.substr(0, kept);
  lineOpen = stop == kSoftReturn && softReturn == SoftReturn::KeepsLineOpen;
  taken = end + 1;
  return true;
}

// The same through WrappableText, with the line taken.
template <typename Text>
[[gnu::always_inline]] inline bool TakeLineOfOneRun(Text& text, std::size_t limit,
                                                    SoftReturn softReturn, bool& lineOpen,
                                                    std::string_view& line) {
  std::size_t taken = 0;
  if (text.AtEnd() || !LineLyingWhole(text.Run(), limit, softReturn, lineOpen, line, taken)) {
    return false;
  }
  text.Take(taken);
  return true;
}

// The line when it ends within the limit (or with the text): the characters
// up to its end are copied as they lie, without looking at words. False when
// the line fills the limit and text follows, so that it must be broken; the
// reading position has moved on then.
template <typename Text>
bool TakeUnbrokenLine(Text& text, std::size_t limit, SoftReturn softReturn, bool dropBlank,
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
template <typename Text>
void BreakLine(Text& text, std::size_t limit, SoftReturn softReturn, bool afterWrap, bool& lineOpen,
               std::string& line) {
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

// A line that does not lie whole in one run, made in `buffer`. Kept out of
// line, so that the taking of a whole line stays a short call.
template <typename Text>
[[gnu::noinline]] std::string_view AssembleLine(Text& text, std::size_t limit,
                                                SoftReturn softReturn, bool afterWrap,
                                                bool& lineOpen, std::string& buffer) {
  const std::int32_t start = text.Position();
  if (!TakeUnbrokenLine(text, limit, softReturn, afterWrap, lineOpen, buffer)) {
    text.SetPosition(start);
    BreakLine(text, limit, softReturn, afterWrap, lineOpen, buffer);
  }
  return buffer;
}

}  // namespace wrapping

// The next line of at most `limit` characters (at least 1). A carriage return
// ends it and clears `lineOpen`; a soft carriage return ends it as
// `softReturn` says; otherwise the line is cut, `lineOpen` stays set, and the
// word that did not fit starts the next line; a word longer than the whole
// line is cut at `limit`, also right after a wrapped line, so that every call
// makes progress. After a line that was left open, one leading blank is
// dropped. Line feeds and zero bytes are passed over; trailing blanks are
// removed from the result.
//
// The line is handed back as a view, so that taking lines costs no copy and
// no allocation: most lines end within the limit and are viewed where they
// lie in the store's text; a line that has to be put together (it passes
// over a byte, spans two runs, or must be broken) is made in `buffer`, the
// store's own, and only such a line is read again from its start and, when
// it must be broken, scanned for its words.
template <std::derived_from<WrappableText> Text>
std::string_view NextWrappedLine(Text& text, std::size_t limit, SoftReturn softReturn,
                                 bool& lineOpen, std::string& buffer) {
  const bool afterWrap = lineOpen;
  std::string_view line;
  if (wrapping::TakeLineOfOneRun(text, limit, softReturn, lineOpen, line)) return line;
  return wrapping::AssembleLine(text, limit, softReturn, afterWrap, lineOpen, buffer);
}

// The next line of the text as stored, up to its carriage return (left
// off), for MessageArea::NextStoredLine: viewed where it lies in one run,
// else put together in `buffer`. A line the text's end ends has no
// carriage return; a zero byte that is the text's last is left off it.
template <std::derived_from<WrappableText> Text>
std::string_view NextStoredLineOf(Text& text, std::string& buffer, bool& endedByReturn) {
  endedByReturn = false;
  if (text.AtEnd()) return {};
  std::string_view run = text.Run();
  if (const void* cr = std::memchr(run.data(), '\r', run.size())) {
    const auto length = static_cast<std::size_t>(static_cast<const char*>(cr) - run.data());
    text.Take(length + 1);
    endedByReturn = true;
    return run.substr(0, length);
  }
  buffer.assign(run);
  text.Take(run.size());
  while (!text.AtEnd()) {
    run = text.Run();
    const void* cr = std::memchr(run.data(), '\r', run.size());
    const std::size_t length =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - run.data())
                      : run.size();
    buffer.append(run.data(), length);
    if (cr != nullptr) {
      text.Take(length + 1);
      endedByReturn = true;
      return buffer;
    }
    text.Take(length);
  }
  if (!buffer.empty() && buffer.back() == '\0') buffer.pop_back();
  return buffer;
}

}  // namespace msgbase
