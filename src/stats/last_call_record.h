// The InterMail task file (LASTCALL.IM, LASTCALL.002 ...): one 224-byte record
// with the last inbound and outbound call of the task and two blocks of
// counters, today's and the previous day's. Only the fields below are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace stats {

inline constexpr std::size_t kLastCallRecordSize = 224;

struct DayStats {
  std::uint16_t CallsIn = 0;
  std::uint16_t CallsOut = 0;
  std::uint16_t BbsCalls = 0;
  std::uint16_t FilesReceived = 0;
  std::uint16_t FilesSent = 0;
  std::uint16_t FilesRequested = 0;
  std::int32_t BytesReceived = 0;
  std::int32_t BytesSent = 0;
  bool operator==(const DayStats&) const = default;
};

struct LastCallRecord {
  std::string InName;     // capacity 30
  std::string InSystem;   // capacity 52
  std::string OutName;    // capacity 30
  std::string OutSystem;  // capacity 52
  DayStats Today;
  DayStats PreviousDay;
};

LastCallRecord DecodeLastCallRecord(const std::uint8_t* bytes);  // 224 bytes

// Adds every counter of `day` to `total`: the 16-bit counters wrap at 65536,
// the byte counts add as 32-bit numbers.
void AddDayStats(DayStats& total, const DayStats& day);

// "LASTCALL.IM" for task 1, "LASTCALL.002" to "LASTCALL.099" for 2 to 99,
// none for any other number.
std::optional<std::string> LastCallFileName(int task);

// A text of one character gets a "0" in front, a longer one than two keeps its
// last two characters.
std::string TwoDigits(const std::string& text);

}  // namespace stats
