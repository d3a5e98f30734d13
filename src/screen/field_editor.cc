/*
 * Edits one string in place within a row of screen cells, key by key, until Enter or Esc.
 * EditField builds a FieldEdit for a single call; Run draws the field, then repeatedly reads a
 * key, lets Act change the text, cursor or mode, and lets PlaceCursor scroll if needed and put the
 * screen cursor where cursor_ says. Both endings go through Finish, which checks the bounds,
 * repaints in the final colours and restores the position and attribute found at the call.
 */
#include "screen/field_editor.h"

#include <algorithm>

#include "platform/console_info.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "screen/coded_text.h"
#include "screen/key_input.h"
#include "screen/prompts.h"
#include "screen/text_helpers.h"

namespace screen {

namespace {

constexpr char kEmptyCell = '\xB0';  // light shade: a cell of the field past the text

bool IsWordSeparator(char ch) { return ch == ' ' || ch == '.' || ch == '\\'; }

// One edit. Positions in the text count from 1, as the cursor position P and
// the first visible character S do.
class FieldEdit {
 public:
  // The cursor position and attribute are captured before anything is drawn: x_ and y_ anchor the
  // field, and Finish returns to them. A DisplayWidth of 10 scrolls with maxLength 30 but not with
  // maxLength 8, where the field still fills 10 cells.
  FieldEdit(std::string& text, int maxLength, const FieldOptions& options)
      : text_(text),
        start_(text),
        max_(maxLength),
        options_(options),
        screen_(platform::Screen()),
        x_(screen_.WhereX()),
        y_(screen_.WhereY()),
        callAttr_(screen_.TextAttr()),
        width_(options.DisplayWidth),
        scrolling_(width_ != 0 && width_ < maxLength),
        visibleWidth_(width_ != 0 ? width_ : maxLength) {}

  EditEnd Run() {
    platform::ShowCursor(true);
    UseModeCursor();
    SetColours(options_.EditColours);
    screen_.GotoXY(x_, y_);
    // The whole width is shaded first and the text written over it, which leaves the shade
    // standing past the end of the text.
    screen_.Write(std::string(visibleWidth_, kEmptyCell));
    screen_.GotoXY(x_, y_);
    screen_.Write(width_ != 0 ? LeftPart(text_, width_) : text_);
    PlaceCursor();
    EditEnd end;
    while (true) {
      const KeyPress key = ReadKeyPress();
      if (key.Is(platform::key::kEnter)) {
        end = EditEnd::Entered;
        break;
      }
      if (key.Is(platform::key::kEscape)) {
        // text_ is the caller's own string and has been changed key by key, so undoing the edit
        // means copying start_ back.
        text_ = options_.EscapeEmpties ? std::string() : start_;
        end = EditEnd::Escaped;
        break;
      }
      Act(key);
      PlaceCursor();
    }
    Finish(end);
    return end;
  }

 private:
  int Length() const { return static_cast<int>(text_.size()); }
  char At(int position) const { return text_[static_cast<std::size_t>(position - 1)]; }

  // Screen column (window-relative) of a text position.
  int ColumnOf(int position) const {
    // With x_ = 5 and first_ = 4, position 6 stands in column 5 + 6 - 4 = 7, the third cell of the
    // field.
    return scrolling_ ? x_ + position - first_ : x_ + position - 1;
  }
  // The last position the field shows.
  int LastVisible() const { return scrolling_ ? first_ + width_ - 1 : visibleWidth_; }

  void SetColours(Colours colours) {
    screen_.TextColor(colours.fg);
    screen_.TextBackground(colours.bg);
  }

  void UseModeCursor() {
    if (insertMode_) {
      platform::UseInsertCursor();
    } else {
      platform::UseNormalCursor();
    }
  }

  // Writes the text from `position` to the end of the visible part, the light
  // shade in the cells past the end of the text.
  void RedrawFrom(int position) {
    // Positions left of first_ are scrolled out of view, so the start is pulled up to the first
    // visible one.
    position = std::max(position, scrolling_ ? first_ : 1);
    const int last = LastVisible();
    if (position > last) return;
    std::string cells;
    for (int i = position; i <= last; ++i) cells += i <= Length() ? At(i) : kEmptyCell;
    screen_.GotoXY(ColumnOf(position), y_);
    screen_.Write(cells);
  }

  void PlaceCursor() {
    if (!scrolling_) {
      screen_.GotoXY(x_ + cursor_ - 1, y_);
      return;
    }
    if (cursor_ < first_) {
      first_ = cursor_;
      RedrawFrom(first_);
      screen_.GotoXY(x_, y_);
    } else if (cursor_ >= first_ + width_ - 1) {
      // Keeps the cursor in the last cell. With width_ 10, moving to cursor_ 11 gives first_ = 11
      // - 10 + 1 = 2, and the cursor stands in the tenth cell.
      first_ = cursor_ - width_ + 1;
      RedrawFrom(first_);
      screen_.GotoXY(x_ + width_ - 1, y_);
    } else {
      screen_.GotoXY(x_ + cursor_ - first_, y_);
    }
  }

  void Act(const KeyPress& key) {
    namespace k = platform::key;
    if (!key.extended) {
      if (key.code >= 32) {
        Type(static_cast<char>(key.code));
      } else if (key.code == k::kBackspace) {
        Backspace();
      } else if (key.code == k::kCtrlP) {
        InsertColourCode();
      }
      return;
    }
    switch (key.code) {
      case k::kHome:
        cursor_ = 1;
        break;
      case k::kEnd:
        // One past the last character is a valid cursor position: typing there appends.
        cursor_ = Length() + 1;
        break;
      case k::kLeft:
        if (cursor_ > 1) --cursor_;
        break;
      case k::kRight:
        if (cursor_ <= Length()) ++cursor_;
        break;
      case k::kIns:
        insertMode_ = !insertMode_;
        UseModeCursor();
        break;
      case k::kDel:
        if (cursor_ <= Length()) {
          text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
          RedrawFrom(cursor_);
        }
        break;
      case k::kCtrlLeft:
        if (cursor_ > 1) WordLeft();
        break;
      case k::kCtrlRight:
        if (cursor_ <= max_) WordRight();
        break;
      case k::kCtrlEnd:
        if (cursor_ <= max_ && cursor_ <= Length()) {
          // The rest is overwritten with spaces, not cut off, so the length is unchanged and End
          // still goes past the blanks.
          std::fill(text_.begin() + (cursor_ - 1), text_.end(), ' ');
          RedrawFrom(cursor_);
        }
        break;
      default:
        break;
    }
  }

  // Needs a position from 2 to Length(), because it also reads the character before it; both
  // callers keep to that range.
  bool StartsWord(int position) const {
    return !IsWordSeparator(At(position)) && IsWordSeparator(At(position - 1));
  }

  void WordLeft() {
    // Starting one to the left lets a cursor already on a word start reach the word before.
    // Position 1 ends the search whatever stands there.
    int i = cursor_ - 1;
    while (i > 1 && !StartsWord(i)) --i;
    cursor_ = i;
  }

  void WordRight() {
    // In "C:\NET\BIN" the search from position 1 tries 2 and 3 and stops at 4, the N. From the
    // last word it runs off the end, and the minimum below puts the cursor just past the text.
    int i = cursor_ + 1;
    while (i <= Length() && !StartsWord(i)) ++i;
    cursor_ = std::min(i, Length() + 1);
  }

  bool Accepts(char ch) const {
    const auto code = static_cast<std::uint8_t>(ch);
    if (options_.Numeric) {
      if (ch >= '0' && ch <= '9') return true;
      // A minus is taken only at the front, and only where a negative value is possible: MinValue
      // below 0, or no bounds set.
      return ch == '-' && cursor_ == 1 && (options_.MinValue < 0 || !options_.HasBounds());
    }
    if (options_.AddressChars) return code >= 46 && code <= 58;
    return true;
  }

  void Type(char ch) {
    if (cursor_ > max_ || !Accepts(ch)) return;
    if (options_.ForceUpper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const auto at = static_cast<std::size_t>(cursor_ - 1);
    // At max_ there is nothing to shift right, so the key overwrites or appends even in insert
    // mode. Elsewhere, typing X at cursor_ 2 in "abc" with max_ 3 gives "ab", then "aXb".
    if (insertMode_ && cursor_ != max_) {
      // Make room: a full field loses its last character.
      if (Length() >= max_) text_.pop_back();
      text_.insert(at, 1, ch);
      RedrawFrom(cursor_ + 1);
    } else if (cursor_ <= Length()) {
      text_[at] = ch;
    } else {
      text_.push_back(ch);
    }
    screen_.GotoXY(ColumnOf(cursor_), y_);
    screen_.Write(std::string(1, ch));
    ++cursor_;
  }

  void Backspace() {
    if (cursor_ <= 1) return;
    --cursor_;
    // cursor_ already stands on the character to delete, so erase and redraw use the same
    // position.
    text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
    RedrawFrom(cursor_);
    if (scrolling_ && cursor_ == first_ + 1 && cursor_ > 2) {
      // Keep a little of the text left of the cursor in view.
      first_ -= 2;
      RedrawFrom(first_);
    }
  }

  void InsertColourCode() {
    const std::string digits = AskColourCode(options_);
    // The prompt runs an edit of its own, which hides the cursor at its end and sets the overwrite
    // cursor shape, so both are set again for this field.
    platform::ShowCursor(true);
    UseModeCursor();
    SetColours(options_.EditColours);
    if (digits.empty() || cursor_ == max_) return;
    text_.insert(static_cast<std::size_t>(cursor_ - 1), "%" + digits + "%");
    RedrawFrom(cursor_);
    cursor_ += 5;
  }

  void Finish(EditEnd end) {
    // The added backslash is not counted against max_, so the text can come out one character
    // longer.
    if (options_.AppendBackslash && end == EditEnd::Entered && !text_.empty() &&
        text_.back() != '\\') {
      text_ += '\\';
    }
    if (options_.Numeric && options_.HasBounds()) {
      // An out-of-range number is replaced by the starting text without a message: with bounds 1
      // to 255, typing 300 brings the old value back. An empty text counts as 0.
      const std::int32_t value = LeadingNumber(text_);
      if (value < options_.MinValue || value > options_.MaxValue) text_ = start_;
    }
    SetColours(options_.NormalColours);
    screen_.GotoXY(x_, y_);
    screen_.Write(std::string(visibleWidth_, ' '));
    screen_.GotoXY(x_, y_);
    if (options_.ShowCodes) {
      WriteCoded(FitText(text_, visibleWidth_));
    } else if (width_ != 0) {
      screen_.Write(LeftPart(text_, width_));
    } else {
      screen_.Write(FitText(text_, visibleWidth_));
    }
    screen_.GotoXY(x_, y_);
    screen_.SetTextAttr(callAttr_);
    platform::ShowCursor(false);
  }

  std::string& text_;
  const std::string start_;
  const int max_;
  const FieldOptions options_;
  platform::TextScreen& screen_;
  const int x_, y_;
  const std::uint8_t callAttr_;
  const int width_;
  const bool scrolling_;
  const int visibleWidth_;
  // Initialised from options_, which must stay declared above it. Ins changes only this member, so
  // the caller's options keep their mode.
  bool insertMode_ = options_.InsertMode;
  int cursor_ = 1;  // P
  int first_ = 1;   // S
};

}  // namespace

EditEnd EditField(std::string& text, int maxLength, const FieldOptions& options) {
  return FieldEdit(text, maxLength, options).Run();
}

}  // namespace screen
