// Where a line of a message's text stops: the first carriage return, soft
// carriage return, line feed or zero byte. Every line a reader takes is
// searched so, so the search is inline in the stores' line reading and looks
// at many bytes at a time: in plain text only the line's end is a byte that
// may stop it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace msgbase::wrapping {

inline constexpr unsigned char kSoftReturn = 141;

// A byte that ends a line or is passed over.
inline bool IsLineStop(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == kSoftReturn;
}

// Bit i set where byte i of the 16 at `bytes` is plain: neither a line stop
// nor a byte that may be one. Every byte that ends a line or is passed over
// lies below 14 or above 127, which one signed comparison of the compiler's
// vector extension tells (SSE2 on x86-64, NEON on ARM).
inline std::uint64_t PlainIn16(const char* bytes) {
  using SignedBytes16 = signed char __attribute__((vector_size(16)));
  SignedBytes16 block;
  std::memcpy(&block, bytes, 16);
  const SignedBytes16 plain = block > 13;
#if defined(__SSE2__)
  return static_cast<std::uint16_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(plain)));
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= (plain[i] != 0 ? 1u : 0u) << i;
  return bits;
#endif
}

// Bit i set where byte i of the 16 at `bytes` may stop a line.
inline std::uint64_t MayStopIn16(const char* bytes) { return ~PlainIn16(bytes) & 0xFFFFu; }

// Bit i set where byte i of the 64 at `bytes` may stop a line.
inline std::uint64_t MayStopIn64(const char* bytes) {
  return ~(PlainIn16(bytes) | PlainIn16(bytes + 16) << 16 | PlainIn16(bytes + 32) << 32 |
           PlainIn16(bytes + 48) << 48);
}

// The first of the bytes marked in `marked` (bit i for bytes[i]) that stops
// the line, as the index into `bytes`; false when none does.
inline bool FirstStopAmong(const char* bytes, std::uint64_t marked, std::size_t& at) {
  for (; marked != 0; marked &= marked - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(marked));
    if (IsLineStop(static_cast<unsigned char>(bytes[i]))) {
      at = i;
      return true;
    }
  }
  return false;
}

// The index of the first line stop in `text`; text.size() when there is
// none. The first 64 bytes are looked at in one step, as most lines of a
// message end within them; what follows, or a text shorter than that, 16
// bytes at a time, the last 16 reaching back over bytes already looked at
// (their bits dropped); a text shorter than 16 bytes byte by byte. A text
// of up to 80 bytes (a line cut at a reader's width of 79) has its last 16
// looked at together with the first 64, not after them, as a line of 64
// characters or more then needs no second step. Only the bytes a block
// marks are tested for the four stops themselves.
[[gnu::always_inline]] inline std::size_t FindLineStop(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
  std::size_t next = 0;
  if (size >= 64) {
    const std::uint64_t head = MayStopIn64(bytes);
    if (size <= 80) {
      const std::size_t tail = size - 16;
      const auto seen = static_cast<unsigned>(64 - tail);
      const std::uint64_t rest = MayStopIn16(bytes + tail) >> seen << seen;
      if (FirstStopAmong(bytes, head, at)) return at;
      if (FirstStopAmong(bytes + tail, rest, at)) return tail + at;
      return size;
    }
    if (FirstStopAmong(bytes, head, at)) return at;
    next = 64;
  } else if (size < 16) {
    for (; at < size; ++at) {
      if (IsLineStop(static_cast<unsigned char>(bytes[at]))) return at;
    }
    return size;
  }
  while (next < size) {
    const std::size_t start = next + 16 <= size ? next : size - 16;
    const auto seen = static_cast<unsigned>(next - start);
    if (FirstStopAmong(bytes + start, MayStopIn16(bytes + start) >> seen << seen, at)) {
      return start + at;
    }
    next = start + 16;
  }
  return size;
}

}  // namespace msgbase::wrapping
