// The centred boxes of the setup program: a timed message, a Yes/No question,
// and the colour-code prompt of the field editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/field_editor.h"

namespace screen {

// Shows the text in a centred box for the given time; no key is needed.
void ShowMessage(std::string_view text, std::uint32_t milliseconds);

// Asks the question in a centred box: Y or Enter is Yes, N or Esc is No, in
// either case; every other key is ignored.
bool AskYesNo(std::string_view question);

// Asks for the three digits of a colour code; empty after Esc. `field` is the
// options of the field being edited: its bounds, ForceUpper and ShowCodes
// apply to the prompt too. Leaves the text window, cursor and colours as they
// were.
std::string AskColourCode(const FieldOptions& field);

}  // namespace screen
