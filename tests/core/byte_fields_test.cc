/*
 * Checks that 16-bit and 32-bit fields are read and written low byte first at unaligned offsets
 * too.
 */
#include "core/byte_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace core {
namespace {

TEST(ByteFieldsTest, LittleEndianAtTheOffset) {
  std::uint8_t record[8] = {0xEE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xEE};
  EXPECT_EQ(GetU16(record, 1), 0x1234);
  EXPECT_EQ(GetU32(record, 3), 0x12345678u);
  EXPECT_EQ(GetU32(record, 4), 0xEE123456u);  // the high byte is the last one

  // The two writes cover bytes 0 to 5; the last two must keep their old values.
  PutU16(record, 0, 0xBEEF);
  PutU32(record, 2, 0xCAFEF00Du);
  const std::uint8_t expected[8] = {0xEF, 0xBE, 0x0D, 0xF0, 0xFE, 0xCA, 0x12, 0xEE};
  EXPECT_EQ(std::vector<std::uint8_t>(record, record + 8),
            std::vector<std::uint8_t>(expected, expected + 8));
}

}  // namespace
}  // namespace core
