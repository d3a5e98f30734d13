// BREVLIN.CFG: the one 665-byte configuration record all three programs share.
// Read and written field by field at fixed offsets, little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/address.h"
#include "core/file_head.h"

namespace stats {

inline constexpr std::size_t kConfigRecordSize = 665;

// The store of the message base that receives the daily report. The byte may
// hold any value (the converter writes 0); only these name a store.
enum class MessageFormat : std::uint8_t { kMsgDir = 1, kJam = 2, kSquish = 3 };

// The letter that selects the format's store in a message area identifier
// ('F', 'J', 'S'); 0 for a byte that names no store.
char StoreLetter(MessageFormat format);

// The kind of area the report is posted to, in the record's own numbering
// (the message areas count their MailKind differently; the report maps one
// to the other). Any other byte value is possible and is shown as an error.
enum class MessageBaseKind : std::uint8_t { kLocal = 1, kNetmail = 2, kEchomail = 3 };

struct ConfigRecord {
  std::uint8_t BbsType = 0;
  std::string BbsName;  // capacity 45
  MessageFormat MsgFormat{};
  MessageBaseKind MsgBaseKind{};
  std::uint8_t LastCallNode = 0;  // 1..99
  std::uint8_t MsgPrivate = 0;
  std::uint8_t SendMessage = 0;
  std::uint8_t CreateFiles = 0;
  std::string MsgTo;          // capacity 50
  std::string MsgBasePath;    // capacity 150
  std::string AnsiFileName;   // capacity 150
  std::string AsciiFileName;  // capacity 150
  core::FidoAddress Address;  // Zone 0: no address set
  // Bytes behind a string's length are not significant, but a record read and
  // saved again keeps them, and keeps the reserved area, as they were.
  std::array<std::uint8_t, kConfigRecordSize> raw{};
};

// Field capacities.
inline constexpr std::size_t kBbsNameCapacity = 45;
inline constexpr std::size_t kMsgToCapacity = 50;
inline constexpr std::size_t kPathCapacity = 150;

ConfigRecord DecodeConfigRecord(const std::uint8_t* bytes);  // 665 bytes
std::array<std::uint8_t, kConfigRecordSize> EncodeConfigRecord(const ConfigRecord& record);

// Defaults each program sets on a zeroed record.
ConfigRecord GeneratorDefaults();
ConfigRecord SetupDefaults();

// The configuration file as each program names it.
inline constexpr std::string_view kGeneratorConfigName = "brevlin.cfg";
inline constexpr std::string_view kConfigName = "BREVLIN.CFG";

// Reads record 0 into `record`; the failure when the file cannot be opened
// or holds less than a whole record.
std::optional<core::FileFailure> ReadConfig(std::string_view name, ConfigRecord& record);
// Loads record 0; any failure ends the program with a runtime error.
ConfigRecord LoadConfig(std::string_view name);

// Why the bytes of a BREVLIN.CFG cannot be of the earlier five-line text
// layout that brevconv converts; empty when they can be. A file of the
// current layout is one 665-byte record of binary fields: read as text, its
// length bytes and numbers would be names no DOS program could have typed.
std::string NotTheOldTextLayout(std::string_view bytes);
// Whether the file `name` holds the earlier text layout (it reads, and is
// shorter than a record and holds no control bytes): the programs then point
// to brevconv instead of a new configuration.
bool IsOldTextLayout(std::string_view name);
// Writes the record as the whole file, never leaving a partial one: Save
// replaces the file the program has loaded, Create makes one where there is
// none and never replaces a file of that name. Failures end the program with
// a runtime error and leave the file as it was.
void SaveConfig(std::string_view name, const ConfigRecord& record);
void CreateConfig(std::string_view name, const ConfigRecord& record);

}  // namespace stats
