/*
 * Fetches the mailer's system directory from FD.SYS and reads the task files found there.
 * ReadSystemPath supplies the directory, TaskFilePath joins it with a file name, and SumTaskFiles
 * and ReadNodeLastCall load the records. ReadTaskFile and the two-argument ReadSystemPath hand a
 * failure back to the caller, while the other loading paths throw it.
 */
#include "stats/intermail_inputs.h"

#include "core/file_layer.h"
#include "core/text.h"
#include "platform/dos_path.h"
#include "platform/env.h"
#include "platform/runtime_error.h"

namespace stats {

namespace {

constexpr std::size_t kSystemPathAt = 9406;
constexpr std::size_t kSystemPathSize = 71;

// One record at the start of the file; a file shorter than its record ends
// the run here, naming the file.
LastCallRecord LoadTaskFile(const std::string& path) {
  LastCallRecord record;
  if (const auto failure = ReadTaskFile(path, record)) throw core::AsRuntimeFailure(*failure);
  return record;
}

}  // namespace

// No separator is put in between, so the directory must end with its own.
std::string TaskFilePath(const std::string& systemPath, const std::string& fileName) {
  return core::TrimLeftChar(core::TrimRightChar(systemPath, ' '), ' ') + fileName;
}

std::optional<core::FileFailure> ReadTaskFile(const std::string& path, LastCallRecord& record) {
  std::string bytes;
  if (auto failure = core::ReadFileHead(path, kLastCallRecordSize, true, bytes)) return failure;
  // The decoder gets a bare pointer without a length, so it may run only after the read of the
  // full record has succeeded; on failure the caller's record is left untouched.
  record = DecodeLastCallRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return std::nullopt;
}

std::optional<core::FileFailure> ReadSystemPath(const std::string& interMailDir,
                                                std::string& systemPath) {
  std::string record;
  if (auto failure = core::ReadFileHead(interMailDir + "FD.SYS", kFdSysRecordSize, true, record)) {
    return failure;
  }
  systemPath.clear();
  for (std::size_t i = kSystemPathAt; i < kSystemPathAt + kSystemPathSize; ++i) {
    // The range ends at offset 9477, well inside the 14699-byte record. Bytes "A", 0, "B" give
    // "AB", so text behind a zero still counts.
    if (record[i] != 0) systemPath += record[i];
  }
  return std::nullopt;
}

void RequireReachableSystemPath(const std::string& systemPath) {
  // An empty file name leaves just the trimmed directory, so the drive is judged on the same text
  // the task file paths start with.
  const std::string dir = TaskFilePath(systemPath, "");
  if (platform::UnmappedDriveOf(dir) != 0) {
    throw platform::RuntimeFailure(platform::dos::kInvalidDrive, "reading the task files in", dir);
  }
}

std::string ReadSystemPath(const std::string& interMailDir) {
  std::string systemPath;
  if (const auto failure = ReadSystemPath(interMailDir, systemPath))
    throw core::AsRuntimeFailure(*failure);
  return systemPath;
}

LastCallRecord SumTaskFiles(const std::string& systemPath, StatusScreen& screen) {
  LastCallRecord totals;
  for (int task = 1; task <= kSummedTasks; ++task) {
    // Tasks 1 to 8 all have a file name, so the result can be dereferenced unchecked.
    const std::string name = *LastCallFileName(task);
    const std::string path = TaskFilePath(systemPath, name);
    if (!core::EntryExists(path)) continue;
    // The "00" prefix fits single-digit tasks only, so kSummedTasks cannot pass 9 without a change
    // here. Both texts are 24 characters long.
    screen.ShowStatus(task == 1 ? "Reading LASTCALL.IM     "
                                : "Reading LASTCALL.00" + core::LongToStr(task) + "    ");
    screen.Wait(700);
    screen.WarnOfTwinSpelling(path);
    const LastCallRecord record = LoadTaskFile(path);
    // Only the counters are summed; the names and systems in totals stay empty.
    AddDayStats(totals.Today, record.Today);
    AddDayStats(totals.PreviousDay, record.PreviousDay);
  }
  return totals;
}

LastCallRecord ReadNodeLastCall(const std::string& systemPath, int task, StatusScreen& screen) {
  const std::optional<std::string> name = LastCallFileName(task);
  if (!name) return {};
  const std::string path = TaskFilePath(systemPath, *name);
  // A missing file gives an empty record, but one that exists and is too short ends in the
  // exception from LoadTaskFile.
  if (!core::EntryExists(path)) return {};
  screen.ShowStatus("Reading " + *name + "      ");
  screen.Wait(700);
  return LoadTaskFile(path);
}

}  // namespace stats
