// The BBS's inline colour codes: "%FFB%" inside a text (two digits of
// foreground, one of background) switches the colour where the text is shown
// on the BBS's own screens. Texts that leave the BBS are sent without them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::size_t kColourCodeLength = 5;

// A colour code starts at `index`: "%", three digits, "%". Anything else that
// starts with "%" is ordinary text.
bool IsColourCodeAt(std::string_view text, std::size_t index);

// The text with every colour code left out.
std::string StripColourCodes(std::string_view text);

}  // namespace core
