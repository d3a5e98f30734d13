/*
 * Finds how far a user has read in an area, given a user number or a name. A number goes to the
 * open area's own lookup, whatever its store; a name works only for JAM, where the .JLR file is
 * searched by CRC. A failure and a missing pointer both carry the number 0, so the separate text
 * fields tell them apart.
 */
#include "reader/last_read.h"

#include <charconv>
#include <limits>

#include "core/byte_fields.h"
#include "core/crc32.h"
#include "core/file_head.h"
#include "core/file_layer.h"
#include "msgbase/jam_layout.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"

namespace reader {

namespace {

// The whole text must be a non-negative 32-bit number: "12" passes, while "", "12a", "-1" and
// "3000000000" fail and are then taken as a name.
bool ParseUserNumber(std::string_view text, std::int32_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= 0;
}

// The HighReadMsg of the record whose UserCRC is the name's.
LastRead JamLastReadByName(std::string_view basePath, std::string_view name) {
  const std::string file = std::string(basePath) + ".JLR";
  const std::uint32_t crc = core::NameCrc(platform::Utf8ToCp437(name));
  const std::int64_t size = core::FileSizeByName(file);
  std::string bytes;
  if (size < 0) return {0, {}, "the area has no last-read file; every message is unread"};
  if (const auto failure = core::ReadFileHead(file, static_cast<std::size_t>(size), false, bytes)) {
    return {0,
            "its last-read file cannot be read: " +
                std::string(platform::DosErrorMeaning(failure->code)),
            {}};
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The bound skips an incomplete record at the end of the file; the first record with a matching
  // CRC wins.
  for (std::size_t at = 0; at + msgbase::jam::kLastReadRecordSize <= bytes.size();
       at += msgbase::jam::kLastReadRecordSize) {
    if (core::GetU32(data, at + msgbase::jam::kLastReadUserCrc) == crc) {
      return {core::GetU32(data, at + msgbase::jam::kLastReadHighMsg), {}, {}};
    }
  }
  return {0, {}, "the area keeps no last-read pointer for that name; every message is unread"};
}

}  // namespace

LastRead ReadLastRead(msgbase::MessageArea& area, std::string_view areaId, std::string_view user) {
  std::int32_t number = 0;
  if (!ParseUserNumber(user, number)) {
    // The base path is the area id without its first character, so the id must not be empty:
    // substr(1) would throw.
    if (area.Store() == msgbase::ErrorOwner::kJam) return JamLastReadByName(areaId.substr(1), user);
    return {0,
            "a *.MSG or Squish area keeps its last-read pointers by the user's number in the "
            "BBS's user file: give --unread with that number (0 for the first user)",
            {}};
  }
  // The stores keep unsigned numbers; a Squish pointer may lie above 2^31.
  return {static_cast<std::uint32_t>(area.LastReadOf(number)), {}, {}};
}

}  // namespace reader
