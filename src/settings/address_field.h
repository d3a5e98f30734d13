// The address text of the message base screen, "zone:net/node.point", as the
// setup program shows it and as it and the converter read it back.
#pragma once

#include <string>
#include <string_view>

#include "core/address.h"

namespace settings {

// Empty when Zone is 0; otherwise zone:net/node, with .point when Point is not 0.
std::string AddressFieldText(const core::FidoAddress& address);

// Reads the four numbers; a part that is missing, empty or not a number gives
// 0, and a zone text without ":" is the whole text.
core::FidoAddress ParseAddressField(std::string_view text);

}  // namespace settings
