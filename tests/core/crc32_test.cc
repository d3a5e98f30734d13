#include "core/crc32.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// The reflected CRC-32 register step of polynomial 0xEDB88320, bit by bit.
std::uint32_t BitwiseStep(std::uint32_t reg) {
  for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320 : reg >> 1;
  return reg;
}

TEST(Crc32Test, EveryTableEntryIsTheReflectedPolynomialStep) {
  EXPECT_EQ(Crc32Update(1, 0), 0x77073096u);
  EXPECT_EQ(Crc32Update(255, 0), 0x2D02EF8Du);
  for (std::uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(Crc32Update(static_cast<std::uint8_t>(i), 0), BitwiseStep(i)) << "entry " << i;
  }
}

TEST(Crc32Test, UpdateShiftsTheRegisterAfterTheLookUp) {
  // 0x12345678 xor 0x78 gives index 0: table[0] is 0, so only the shift is left.
  EXPECT_EQ(Crc32Update(0x78, 0x12345678), 0x00123456u);
}

TEST(NameCrcTest, LowerCasedWithoutFinalInversion) {
  EXPECT_EQ(NameCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(NameCrc("abc"), 0xCADBBE3Du);
  EXPECT_EQ(NameCrc("ABC"), 0xCADBBE3Du);
  // The complement of the common CRC-32 check value 0xCBF43926.
  EXPECT_EQ(NameCrc("123456789"), 0x340BC6D9u);
  // Only A-Z are folded: C-cedilla (0x80) and c-cedilla (0x87) stay apart.
  EXPECT_NE(NameCrc("\x80"), NameCrc("\x87"));
  EXPECT_NE(NameCrc("Fran\x87ois"), NameCrc("FRAN\x80OIS"));
}

}  // namespace
}  // namespace core
