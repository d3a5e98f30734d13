/*
 * Converts the 665-byte configuration record between its bytes on disk and a ConfigRecord, and
 * supplies the starting values for new ones. Loading reads the head of the file and decodes it
 * field by field; saving and creating encode the record first and hand the bytes on to be written
 * whole. The raw bytes travel inside the record from decoding to encoding, so what no field covers
 * survives a round trip. When a load fails, the file is also tested for the earlier text layout,
 * so that the user can be pointed to the converter.
 */
#include "stats/config_record.h"

#include <cstdio>

#include "core/checked_file.h"
#include "core/replaced_file.h"
#include "platform/runtime_error.h"
#include "stats/record_fields.h"

namespace stats {

namespace {

// Offsets of the fields in the 665-byte record.
constexpr std::size_t kBbsTypeAt = 0;
// A string field takes one length byte plus its capacity: the name starts at 1 with capacity 45,
// so the next field is at 1 + 1 + 45 = 47. Changing a capacity would shift every later offset.
constexpr std::size_t kBbsNameAt = 1;
constexpr std::size_t kMsgFormatAt = 47;
constexpr std::size_t kMsgBaseKindAt = 48;
constexpr std::size_t kLastCallNodeAt = 49;
constexpr std::size_t kMsgPrivateAt = 50;
constexpr std::size_t kSendMessageAt = 51;
constexpr std::size_t kCreateFilesAt = 52;
constexpr std::size_t kMsgToAt = 53;
constexpr std::size_t kMsgBasePathAt = 104;
constexpr std::size_t kAnsiFileNameAt = 255;
constexpr std::size_t kAsciiFileNameAt = 406;
// The four address words fill 557 to 564. The remaining 100 bytes of the record have no field and
// live only in `raw`.
constexpr std::size_t kZoneAt = 557;
constexpr std::size_t kNetAt = 559;
constexpr std::size_t kNodeAt = 561;
constexpr std::size_t kPointAt = 563;

}  // namespace

ConfigRecord DecodeConfigRecord(const std::uint8_t* bytes) {
  ConfigRecord record;
  for (std::size_t i = 0; i < kConfigRecordSize; ++i) record.raw[i] = bytes[i];
  record.BbsType = bytes[kBbsTypeAt];
  record.BbsName = GetString(bytes, kBbsNameAt, kBbsNameCapacity);
  // The byte is taken unchecked, so the enum may hold a value without an enumerator; code that
  // switches on it must expect that.
  record.MsgFormat = MessageFormat{bytes[kMsgFormatAt]};
  record.MsgBaseKind = MessageBaseKind{bytes[kMsgBaseKindAt]};
  record.LastCallNode = bytes[kLastCallNodeAt];
  record.MsgPrivate = bytes[kMsgPrivateAt];
  record.SendMessage = bytes[kSendMessageAt];
  record.CreateFiles = bytes[kCreateFilesAt];
  record.MsgTo = GetString(bytes, kMsgToAt, kMsgToCapacity);
  record.MsgBasePath = GetString(bytes, kMsgBasePathAt, kPathCapacity);
  record.AnsiFileName = GetString(bytes, kAnsiFileNameAt, kPathCapacity);
  record.AsciiFileName = GetString(bytes, kAsciiFileNameAt, kPathCapacity);
  record.Address.Zone = GetU16(bytes, kZoneAt);
  record.Address.Net = GetU16(bytes, kNetAt);
  record.Address.Node = GetU16(bytes, kNodeAt);
  record.Address.Point = GetU16(bytes, kPointAt);
  return record;
}

std::array<std::uint8_t, kConfigRecordSize> EncodeConfigRecord(const ConfigRecord& record) {
  // Starting from `raw` keeps the reserved area and the bytes behind short strings. In a record
  // that was never decoded `raw` is all zeros.
  std::array<std::uint8_t, kConfigRecordSize> bytes = record.raw;
  std::uint8_t* out = bytes.data();
  out[kBbsTypeAt] = record.BbsType;
  PutString(out, kBbsNameAt, kBbsNameCapacity, record.BbsName);
  out[kMsgFormatAt] = static_cast<std::uint8_t>(record.MsgFormat);
  out[kMsgBaseKindAt] = static_cast<std::uint8_t>(record.MsgBaseKind);
  out[kLastCallNodeAt] = record.LastCallNode;
  out[kMsgPrivateAt] = record.MsgPrivate;
  out[kSendMessageAt] = record.SendMessage;
  out[kCreateFilesAt] = record.CreateFiles;
  PutString(out, kMsgToAt, kMsgToCapacity, record.MsgTo);
  PutString(out, kMsgBasePathAt, kPathCapacity, record.MsgBasePath);
  PutString(out, kAnsiFileNameAt, kPathCapacity, record.AnsiFileName);
  PutString(out, kAsciiFileNameAt, kPathCapacity, record.AsciiFileName);
  PutU16(out, kZoneAt, record.Address.Zone);
  PutU16(out, kNetAt, record.Address.Net);
  PutU16(out, kNodeAt, record.Address.Node);
  PutU16(out, kPointAt, record.Address.Point);
  return bytes;
}

ConfigRecord GeneratorDefaults() {
  ConfigRecord record;
  record.BbsType = 1;
  record.BbsName = "Ostrevel BBS";
  record.MsgFormat = MessageFormat::kJam;
  record.MsgBaseKind = MessageBaseKind::kEchomail;
  record.LastCallNode = 1;
  record.MsgPrivate = 0;
  record.SendMessage = 1;
  record.CreateFiles = 1;
  record.MsgTo = "Sysop";
  record.MsgBasePath = "J:\\JAM\\PRIVATE";
  record.AnsiFileName = "H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS";
  record.AsciiFileName = "H:\\NEXUS\\GRAPHICS\\BREVLIN.TXT";
  record.Address = {1, 1, 1, 0};
  return record;
}

// MsgTo and MsgBasePath stay empty and the address stays at zone 0, which counts as no address
// set.
ConfigRecord SetupDefaults() {
  ConfigRecord record;
  record.BbsType = 1;
  record.BbsName = "A new Brevlin BBS";
  record.MsgFormat = MessageFormat::kJam;
  record.MsgBaseKind = MessageBaseKind::kLocal;
  record.LastCallNode = 1;
  record.MsgPrivate = 0;
  record.SendMessage = 0;
  record.CreateFiles = 1;
  record.AnsiFileName = "C:\\NEXUS\\GRAPHICS\\BREVLIN.ANS";
  record.AsciiFileName = "C:\\NEXUS\\GRAPHICS\\BREVLIN.TXT";
  return record;
}

std::optional<core::FileFailure> ReadConfig(std::string_view name, ConfigRecord& record) {
  std::string bytes;
  // On failure this returns before decoding, so the caller's record keeps its former content.
  if (auto failure = core::ReadFileHead(name, kConfigRecordSize, true, bytes)) return failure;
  record = DecodeConfigRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return std::nullopt;
}

std::string NotTheOldTextLayout(std::string_view bytes) {
  if (bytes.size() == kConfigRecordSize) {
    return "it is 665 bytes long, one record of the current layout";
  }
  // Whatever follows a Ctrl+Z is never read.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  for (const char ch : bytes) {
    // Where char is signed, a byte such as 0x84 would be negative, compare below 32 and make
    // accented text look like control bytes.
    const auto code = static_cast<unsigned char>(ch);
    if (code < 32 && ch != '\r' && ch != '\n' && ch != '\t') {
      return "it holds control bytes, which no line of a text configuration has";
    }
  }
  return {};
}

bool IsOldTextLayout(std::string_view name) {
  std::string bytes;
  // Reading up to 666 bytes lets a longer file show itself: one of 700 bytes yields more than 664
  // and fails the size test below.
  if (core::ReadFileHead(name, kConfigRecordSize + 1, false, bytes)) return false;
  return !bytes.empty() && bytes.size() < kConfigRecordSize && NotTheOldTextLayout(bytes).empty();
}

ConfigRecord LoadConfig(std::string_view name) {
  ConfigRecord record;
  if (const auto failure = ReadConfig(name, record)) {
    // Only the hint depends on this test; the read failure is thrown either way.
    if (IsOldTextLayout(name)) {
      std::fprintf(stderr,
                   "%s: %s is of the earlier five-line text layout: run brevconv to "
                   "convert it\n",
                   platform::ProgramName().c_str(), std::string(name).c_str());
    }
    throw core::AsRuntimeFailure(*failure);
  }
  return record;
}

namespace {

// The view borrows the array. In the calls below the encoded temporary lives until the full call
// ends; a view kept in a variable would outlive it.
std::string_view RecordBytes(const std::array<std::uint8_t, kConfigRecordSize>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void SaveConfig(std::string_view name, const ConfigRecord& record) {
  core::ReplaceFileContent(name, RecordBytes(EncodeConfigRecord(record)));
}

void CreateConfig(std::string_view name, const ConfigRecord& record) {
  core::CreateFileContent(name, RecordBytes(EncodeConfigRecord(record)));
}

char StoreLetter(MessageFormat format) {
  switch (format) {
    case MessageFormat::kMsgDir:
      return 'F';
    case MessageFormat::kJam:
      return 'J';
    case MessageFormat::kSquish:
      return 'S';
  }
  // Reached for a byte outside the three stores, such as 0.
  return 0;
}

}  // namespace stats
