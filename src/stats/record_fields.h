// Fields of the fixed-layout records the generator reads and writes
// (BREVLIN.CFG, the mailer's FD.SYS and task files): little-endian numbers and
// length-prefixed strings at explicit offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_fields.h"

namespace stats {

using core::GetU16;
using core::PutU16;

inline std::int32_t GetI32(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::int32_t>(core::GetU32(bytes, offset));
}

inline void PutI32(std::uint8_t* bytes, std::size_t offset, std::int32_t value) {
  core::PutU32(bytes, offset, static_cast<std::uint32_t>(value));
}

// A string field: a length byte, then `capacity` character bytes of which only
// the first `length` count. A length byte beyond the capacity (a damaged
// record) is read as the capacity, so the text never runs into the next field.
inline std::string GetString(const std::uint8_t* bytes, std::size_t offset, std::size_t capacity) {
  std::size_t length = bytes[offset];
  if (length > capacity) length = capacity;
  return std::string(reinterpret_cast<const char*>(bytes + offset + 1), length);
}

// Writes the text cut to the capacity; the bytes behind it are left as they are.
inline void PutString(std::uint8_t* bytes, std::size_t offset, std::size_t capacity,
                      std::string_view text) {
  if (text.size() > capacity) text = text.substr(0, capacity);
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }
}

}  // namespace stats
