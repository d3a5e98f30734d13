/*
 * Decodes a task file's record from fixed offsets, adds counter blocks together and builds the
 * names of the task files. DecodeLastCallRecord takes the four texts itself and leaves both
 * counter blocks to DecodeDayStats. The caller has to supply the whole record, as no length is
 * passed along.
 */
#include "stats/last_call_record.h"

#include "core/text.h"
#include "stats/record_fields.h"

namespace stats {

namespace {

// The fields follow one another without a gap. A text takes its capacity plus one byte: 0 + 31 =
// 31, 31 + 53 = 84, 84 + 31 = 115, 115 + 53 = 168. A counter block takes 28 bytes, so the second
// starts at 196 and ends the record at 224.
constexpr std::size_t kInNameAt = 0;
constexpr std::size_t kInSystemAt = 31;
constexpr std::size_t kOutNameAt = 84;
constexpr std::size_t kOutSystemAt = 115;
constexpr std::size_t kTodayAt = 168;
constexpr std::size_t kPreviousDayAt = 196;
constexpr std::size_t kNameCapacity = 30;
constexpr std::size_t kSystemCapacity = 52;

DayStats DecodeDayStats(const std::uint8_t* bytes) {
  DayStats day;
  day.CallsIn = GetU16(bytes, 0);
  day.CallsOut = GetU16(bytes, 2);
  day.BbsCalls = GetU16(bytes, 4);
  day.FilesReceived = GetU16(bytes, 6);
  day.FilesSent = GetU16(bytes, 8);
  // Bytes 10 to 13 of the block, and 16 to 19 after this counter, are passed over.
  day.FilesRequested = GetU16(bytes, 14);
  day.BytesReceived = GetI32(bytes, 20);
  day.BytesSent = GetI32(bytes, 24);
  return day;
}

std::uint16_t Add16(std::uint16_t a, std::uint16_t b) { return static_cast<std::uint16_t>(a + b); }

// The sum is made with unsigned numbers because a signed overflow is undefined in C++; 2147483647
// + 1 comes out as -2147483648.
std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

LastCallRecord DecodeLastCallRecord(const std::uint8_t* bytes) {
  LastCallRecord record;
  record.InName = GetString(bytes, kInNameAt, kNameCapacity);
  record.InSystem = GetString(bytes, kInSystemAt, kSystemCapacity);
  record.OutName = GetString(bytes, kOutNameAt, kNameCapacity);
  record.OutSystem = GetString(bytes, kOutSystemAt, kSystemCapacity);
  record.Today = DecodeDayStats(bytes + kTodayAt);
  record.PreviousDay = DecodeDayStats(bytes + kPreviousDayAt);
  return record;
}

void AddDayStats(DayStats& total, const DayStats& day) {
  total.CallsIn = Add16(total.CallsIn, day.CallsIn);
  total.CallsOut = Add16(total.CallsOut, day.CallsOut);
  total.BbsCalls = Add16(total.BbsCalls, day.BbsCalls);
  total.FilesReceived = Add16(total.FilesReceived, day.FilesReceived);
  total.FilesSent = Add16(total.FilesSent, day.FilesSent);
  total.FilesRequested = Add16(total.FilesRequested, day.FilesRequested);
  total.BytesReceived = Add32(total.BytesReceived, day.BytesReceived);
  total.BytesSent = Add32(total.BytesSent, day.BytesSent);
}

std::string TwoDigits(const std::string& text) {
  if (text.size() == 1) return "0" + text;
  if (text.size() > 2) return text.substr(text.size() - 2);
  return text;
}

std::optional<std::string> LastCallFileName(int task) {
  if (task == 1) return "LASTCALL.IM";
  // The extension keeps three characters: task 7 gives LASTCALL.007, task 12 gives LASTCALL.012.
  if (task >= 2 && task <= 99) return "LASTCALL.0" + TwoDigits(core::LongToStr(task));
  return std::nullopt;
}

}  // namespace stats
