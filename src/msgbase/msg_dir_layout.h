// The FidoNet stored message as the *.MSG store writes and reads it: a
// 190-byte header (16-bit numbers little-endian, texts NUL-terminated), then
// the text, its lines ended by a carriage return, control lines beginning
// with SOH (1), and one NUL after the last byte.
#pragma once

#include <cstdint>

namespace msgbase::msgfile {

inline constexpr std::int32_t kHeaderSize = 190;

inline constexpr std::int32_t kFromOffset = 0;      // 36 bytes: 35 characters and NUL
inline constexpr std::int32_t kToOffset = 36;       // 36 bytes
inline constexpr std::int32_t kSubjectOffset = 72;  // 72 bytes: 71 characters and NUL
inline constexpr std::int32_t kDateOffset = 144;    // 20 bytes: "DD Mon YY  HH:MM:SS" and NUL
inline constexpr std::int32_t kTimeOffset = 155;    // the HH:MM:SS part of it
inline constexpr std::int32_t kDestNodeOffset = 166;
inline constexpr std::int32_t kOrigNodeOffset = 168;
inline constexpr std::int32_t kCostOffset = 170;
inline constexpr std::int32_t kOrigNetOffset = 172;
inline constexpr std::int32_t kDestNetOffset = 174;
inline constexpr std::int32_t kDestZoneOffset = 176;
inline constexpr std::int32_t kOrigZoneOffset = 178;
inline constexpr std::int32_t kDestPointOffset = 180;
inline constexpr std::int32_t kOrigPointOffset = 182;
inline constexpr std::int32_t kReplyToOffset = 184;
inline constexpr std::int32_t kAttributeOffset = 186;
inline constexpr std::int32_t kFirstReplyOffset = 188;

// Where the words of an address go.
struct AddressWords {
  std::int32_t node;
  std::int32_t net;
  std::int32_t zone;
  std::int32_t point;
};
inline constexpr AddressWords kDestAddressWords = {kDestNodeOffset, kDestNetOffset, kDestZoneOffset,
                                                   kDestPointOffset};
inline constexpr AddressWords kOrigAddressWords = {kOrigNodeOffset, kOrigNetOffset, kOrigZoneOffset,
                                                   kOrigPointOffset};

inline constexpr std::int32_t kFromLength = 35;
inline constexpr std::int32_t kToLength = 35;
inline constexpr std::int32_t kSubjectLength = 71;

// Attribute word. Direct has no bit here: it is the FLAGS DIR control line.
inline constexpr std::uint16_t kPrivate = 0x0001;
inline constexpr std::uint16_t kCrash = 0x0002;
inline constexpr std::uint16_t kReceived = 0x0004;
inline constexpr std::uint16_t kSent = 0x0008;
inline constexpr std::uint16_t kFileAttach = 0x0010;
inline constexpr std::uint16_t kKillSent = 0x0080;
inline constexpr std::uint16_t kLocal = 0x0100;
inline constexpr std::uint16_t kHold = 0x0200;
inline constexpr std::uint16_t kFileRequest = 0x0800;
inline constexpr std::uint16_t kReceiptRequest = 0x1000;
inline constexpr std::uint16_t kIsReceipt = 0x2000;
inline constexpr std::uint16_t kAuditRequest = 0x4000;

inline constexpr char kSoh = '\x01';

}  // namespace msgbase::msgfile
