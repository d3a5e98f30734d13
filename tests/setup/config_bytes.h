// BREVLIN.CFG records for tests, written byte by byte at the field offsets of
// the 665-byte layout, independent of the code that encodes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace setuptest {

namespace cfg {
inline constexpr std::size_t kBbsType = 0, kBbsName = 1, kMsgFormat = 47, kMsgBaseKind = 48,
                             kLastCallNode = 49, kMsgPrivate = 50, kSendMessage = 51,
                             kCreateFiles = 52, kMsgTo = 53, kMsgBasePath = 104,
                             kAnsiFileName = 255, kAsciiFileName = 406, kZone = 557, kNet = 559,
                             kNode = 561, kPoint = 563, kSize = 665;
}  // namespace cfg

class RecordBytes {
 public:
  RecordBytes& Byte(std::size_t at, std::uint8_t value) {
    bytes_[at] = static_cast<char>(value);
    return *this;
  }
  RecordBytes& Word(std::size_t at, std::uint16_t value) {
    bytes_[at] = static_cast<char>(value & 0xFF);
    bytes_[at + 1] = static_cast<char>(value >> 8);
    return *this;
  }
  // A string field: the length byte, then the characters.
  RecordBytes& Text(std::size_t at, std::string_view text) {
    bytes_[at] = static_cast<char>(text.size());
    bytes_.replace(at + 1, text.size(), text);
    return *this;
  }
  RecordBytes& Address(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                       std::uint16_t point) {
    return Word(cfg::kZone, zone)
        .Word(cfg::kNet, net)
        .Word(cfg::kNode, node)
        .Word(cfg::kPoint, point);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_ = std::string(cfg::kSize, '\0');
};

// The record the setup program creates.
inline std::string SetupDefaultBytes() {
  return RecordBytes()
      .Byte(cfg::kBbsType, 1)
      .Text(cfg::kBbsName, "A new Brevlin BBS")
      .Byte(cfg::kMsgFormat, 2)
      .Byte(cfg::kMsgBaseKind, 1)
      .Byte(cfg::kLastCallNode, 1)
      .Byte(cfg::kCreateFiles, 1)
      .Text(cfg::kAnsiFileName, "C:\\NEXUS\\GRAPHICS\\BREVLIN.ANS")
      .Text(cfg::kAsciiFileName, "C:\\NEXUS\\GRAPHICS\\BREVLIN.TXT")
      .bytes();
}

}  // namespace setuptest
