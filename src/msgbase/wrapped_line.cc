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
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using SignedBytes16 = signed char __attribute__((vector_size(16)));

// Bit i set where byte i of `marks` is 0xFF.
unsigned MarkedBytes(SignedBytes16 marks) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= (marks[i] != 0 ? 1u : 0u) << i;
  return bits;
#endif
}

Bytes16 BlockAt(const char* bytes) {
  Bytes16 block;
  std::memcpy(&block, bytes, 16);
  return block;
}

// Every byte that ends a line or is passed over lies below 14 or above 127,
// which one signed comparison tells; in plain text only the line's end does.
SignedBytes16 MayStop(Bytes16 block) { return reinterpret_cast<SignedBytes16>(block) < 14; }

// Bit i set when byte i of `block` ends a line or is passed over.
unsigned StopsIn(Bytes16 block) {
  return MarkedBytes((block == '\r') | (block == '\n') | (block == 0) | (block == kSoftReturn));
}

}  // namespace

bool IsWordCharacter(char c) { return c != ' ' && !IsLineStop(static_cast<unsigned char>(c)); }

// A text of 16 bytes or more is looked at 32 bytes at a time, then in
// blocks of 16, the last block reaching back over bytes already found plain.
// Only a block that may hold a stop is tested for the four bytes themselves.
std::size_t FindLineStop(std::string_view s) {
  const char* bytes = s.data();
  const std::size_t size = s.size();
  if (size < 16) {
    std::size_t i = 0;
    while (i < size && !IsLineStop(static_cast<unsigned char>(bytes[i]))) ++i;
    return i;
  }
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const Bytes16 first = BlockAt(bytes + i);
    const Bytes16 second = BlockAt(bytes + i + 16);
    if (MarkedBytes(MayStop(first) | MayStop(second)) == 0) continue;
    if (const unsigned stops = StopsIn(first)) return i + std::countr_zero(stops);
    if (const unsigned stops = StopsIn(second)) return i + 16 + std::countr_zero(stops);
  }
  for (;; i += 16) {
    const std::size_t at = std::min(i, size - 16);
    const Bytes16 block = BlockAt(bytes + at);
    if (MarkedBytes(MayStop(block)) != 0) {
      if (const unsigned stops = StopsIn(block)) return at + std::countr_zero(stops);
    }
    if (at + 16 == size) return size;
  }
}

void DropTrailingBlanks(std::string& line) {
  std::size_t kept = line.size();
  while (kept > 0 && line[kept - 1] == ' ') --kept;
  line.resize(kept);
}

}  // namespace msgbase::wrapping
