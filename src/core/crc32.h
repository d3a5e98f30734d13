// The CRC-32 that JAM bases keep of names and message identifiers.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

std::uint32_t Crc32Update(std::uint8_t ch, std::uint32_t crc);
// Lower-cased (A-Z only), register starts at 0xFFFFFFFF, no final inversion.
std::uint32_t NameCrc(std::string_view text);

}  // namespace core
