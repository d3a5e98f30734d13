#include "msgbase/wrapped_line.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace msgbase::wrapping {

namespace {

// A byte that ends a line or is passed over.
bool IsLineStop(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == kSoftReturn;
}

// Sixteen bytes tested at once through the compiler's vector extension
// (SSE2 on x86-64, NEON on ARM), as most of a text is neither a line end nor
// a byte passed over.
using SignedBytes16 = signed char __attribute__((vector_size(16)));

// Bit i set where byte i of `marks` is 0xFF.
std::uint32_t MarkedBytes(SignedBytes16 marks) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
  std::uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= (marks[i] != 0 ? 1u : 0u) << i;
  return bits;
#endif
}

// Bit i set where byte i of the 16 at `bytes` cannot stop a line. Every byte
// that ends a line or is passed over lies below 14 or above 127, which one
// signed comparison tells; in plain text only the line's end does.
std::uint32_t PlainIn16(const char* bytes) {
  SignedBytes16 block;
  std::memcpy(&block, bytes, 16);
  return MarkedBytes(block > 13);
}

// Bit i set where byte i of the 32 at `bytes` may stop a line.
std::uint32_t MayStopIn32(const char* bytes) {
  return ~(PlainIn16(bytes) | PlainIn16(bytes + 16) << 16);
}

// The first of the bytes that may stop (bit i of `candidates` for the byte at
// `base` + i) that does stop the line.
bool FirstStopAmong(const char* bytes, std::size_t base, std::uint32_t candidates,
                    std::size_t& at) {
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t i = base + static_cast<std::size_t>(std::countr_zero(candidates));
    if (IsLineStop(static_cast<unsigned char>(bytes[i]))) {
      at = i;
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsWordCharacter(char c) { return c != ' ' && !IsLineStop(static_cast<unsigned char>(c)); }

// A text is looked at 32 bytes at a time, the last 32 reaching back over
// bytes already looked at (their candidates dropped); a text shorter than
// that in two blocks of 16 that overlap, and one shorter than 16 byte by byte.
// Only the candidates a look gives are tested for the four bytes themselves.
std::size_t FindLineStop(std::string_view s) {
  const char* bytes = s.data();
  const std::size_t size = s.size();
  std::size_t at = size;
  if (size < 16) {
    for (std::size_t i = 0; i < size; ++i) {
      if (IsLineStop(static_cast<unsigned char>(bytes[i]))) return i;
    }
    return size;
  }
  if (size < 32) {
    const std::size_t second = size - 16;
    const auto mayStopIn16 = [](const char* block) { return ~PlainIn16(block) & 0xFFFFu; };
    FirstStopAmong(bytes, 0, mayStopIn16(bytes) | mayStopIn16(bytes + second) << second, at);
    return at;
  }
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    if (FirstStopAmong(bytes, i, MayStopIn32(bytes + i), at)) return at;
  }
  if (i < size) {
    const std::size_t last = size - 32;
    const std::size_t seen = i - last;
    FirstStopAmong(bytes, last, MayStopIn32(bytes + last) >> seen << seen, at);
  }
  return at;
}

void DropTrailingBlanks(std::string& line) {
  std::size_t kept = line.size();
  while (kept > 0 && line[kept - 1] == ' ') --kept;
  line.resize(kept);
}

}  // namespace msgbase::wrapping
