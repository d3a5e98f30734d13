// Strict checks of text the programs print: well-formed UTF-8 (no overlong
// form, no surrogate, nothing beyond U+10FFFF, no sequence cut short) and
// well-formed Unicode.
#pragma once

#include <string>
#include <string_view>

namespace fuzzing {

// True when `text` is well-formed UTF-8; else false with the byte offset of
// the first fault in `where`.
bool IsWellFormedUtf8(std::string_view text, std::size_t& where);

// A Unicode scalar value: at most U+10FFFF and not a surrogate.
bool IsScalarValue(char32_t ch);

// Ends the run as a finding unless `text` is UTF-8 in which no character
// would act on a terminal (C0 controls, DEL, C1 controls); `what` names the
// text in the finding.
void CheckPrintable(std::string_view text, const std::string& what);

}  // namespace fuzzing
