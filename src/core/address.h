// FidoNet addresses and their text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct FidoAddress {
  std::uint16_t Zone = 0;
  std::uint16_t Net = 0;
  std::uint16_t Node = 0;
  std::uint16_t Point = 0;
  bool operator==(const FidoAddress&) const = default;
};

std::string AddressText(const FidoAddress& address);    // 1:2/3, 1:2/3.4
std::string AddressText4D(const FidoAddress& address);  // always with the point
std::string AddressText3D(const FidoAddress& address);  // never with the point
// Fills missing parts from `defaults`; true when every number present was read.
bool ParseAddress(std::string_view text, const FidoAddress& defaults, FidoAddress& result);

}  // namespace core
