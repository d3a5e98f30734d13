// The word wrapping of the stores' NextLine: the next line of a message's
// text, at most a given number of characters, broken after its last blank
// that fits. Each store hands over its text through WrappableText; what
// differs between the stores is where the characters come from and what a
// soft carriage return does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// The next line of at most `limit` characters (at least 1). A carriage return
// ends it and clears `lineOpen`; a soft carriage return ends it as
// `softReturn` says; otherwise the line is cut, `lineOpen` stays set, and the
// word that did not fit starts the next line; a word longer than the whole
// line is cut at `limit`, also right after a wrapped line, so that every call
// makes progress. After a line that was left open, one leading blank is
// dropped. Line feeds and zero bytes are passed over; trailing blanks are
// removed from the result. The line is made in `line`, the caller's buffer,
// so that taking lines costs no allocation once it has grown.
void NextWrappedLine(WrappableText& text, std::size_t limit, SoftReturn softReturn, bool& lineOpen,
                     std::string& line);

}  // namespace msgbase
