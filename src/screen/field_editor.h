// The single-line field editor of the setup screens: character masks, a
// maximum length, sideways scrolling, insert and overwrite mode, numeric
// bounds and inline colour codes.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

struct Colours {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
};

struct FieldOptions {
  Colours EditColours{15, 1};   // while editing
  Colours NormalColours{3, 0};  // the final display
  // 0: the field is as wide as its maximum length; otherwise it shows this
  // many characters and scrolls sideways over a longer text.
  int DisplayWidth = 0;
  bool ForceUpper = false;       // letters a to z become upper case
  bool Numeric = false;          // digits only, and a leading minus where allowed
  bool AddressChars = false;     // only . / 0-9 and :
  bool InsertMode = true;        // the mode editing starts in; Ins toggles it
  bool AppendBackslash = false;  // Enter on a text not ending in \ appends one
  bool ShowCodes = false;        // the final display interprets colour codes
  bool EscapeEmpties = false;    // Esc leaves the empty text
  std::int32_t MinValue = -1;    // numeric bounds, -1: not set
  std::int32_t MaxValue = -1;

  bool HasBounds() const { return MinValue != -1 && MaxValue != -1; }
};

enum class EditEnd { Entered, Escaped };

// Edits `text` at the cursor with at most `maxLength` typed characters. The
// cursor is shown during the edit and hidden afterwards; the cursor position
// and the text colour are left as they were at the call.
EditEnd EditField(std::string& text, int maxLength, const FieldOptions& options);

}  // namespace screen
