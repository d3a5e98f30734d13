// The mailer's files as the tests write them, laid out from the task file and
// FD.SYS tables (the bytes the generator does not read are left zero).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "../support/le_bytes.h"

namespace stats::testing_files {

struct Counters {
  std::uint16_t callsIn = 0, callsOut = 0, bbsCalls = 0, filesReceived = 0, filesSent = 0,
                filesRequested = 0;
  std::int32_t bytesReceived = 0, bytesSent = 0;
};

struct TaskFile {
  std::string inName, inSystem, outName, outSystem;
  Counters today, previousDay;
};

inline void PutWord(std::string& b, std::size_t at, std::uint16_t v) {
  b.replace(at, 2, testsupport::LE16(v));
}

inline void PutLong(std::string& b, std::size_t at, std::int32_t v) {
  b.replace(at, 4, testsupport::LE32(static_cast<std::uint32_t>(v)));
}

inline void PutText(std::string& b, std::size_t at, std::string_view text) {
  b[at] = static_cast<char>(text.size());
  b.replace(at + 1, text.size(), text);
}

inline void PutCounters(std::string& b, std::size_t at, const Counters& c) {
  PutWord(b, at + 0, c.callsIn);
  PutWord(b, at + 2, c.callsOut);
  PutWord(b, at + 4, c.bbsCalls);
  PutWord(b, at + 6, c.filesReceived);
  PutWord(b, at + 8, c.filesSent);
  PutWord(b, at + 14, c.filesRequested);
  PutLong(b, at + 20, c.bytesReceived);
  PutLong(b, at + 24, c.bytesSent);
}

// The 224-byte record of a task file.
inline std::string TaskFileBytes(const TaskFile& t) {
  std::string b(224, '\0');
  PutText(b, 0, t.inName);
  PutText(b, 31, t.inSystem);
  PutText(b, 84, t.outName);
  PutText(b, 115, t.outSystem);
  PutCounters(b, 168, t.today);
  PutCounters(b, 196, t.previousDay);
  return b;
}

// FD.SYS with the 71 bytes of the system directory at offset 9406.
inline std::string FdSysBytes(std::string_view systemPathBytes) {
  std::string b(14699, '\0');
  b.replace(9406, systemPathBytes.size(), systemPathBytes);
  return b;
}

}  // namespace stats::testing_files
