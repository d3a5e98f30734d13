#include "stats/intermail_inputs.h"

#include <array>
#include <vector>

#include "core/checked_file.h"
#include "core/file_layer.h"
#include "core/text.h"

namespace stats {

namespace {

constexpr std::size_t kSystemPathAt = 9406;
constexpr std::size_t kSystemPathSize = 71;
constexpr int kSummedTasks = 8;

std::string TaskFilePath(const std::string& systemPath, const std::string& fileName) {
  return core::TrimLeftChar(core::TrimRightChar(systemPath, ' '), ' ') + fileName;
}

// One record at the start of the file; a file shorter than its record ends
// the run here, naming the file.
LastCallRecord ReadTaskFile(const std::string& path) {
  core::CheckedFile file = core::CheckedFile::OpenForReading(path);
  std::array<std::uint8_t, kLastCallRecordSize> bytes{};
  file.ReadExact(bytes.data(), bytes.size());
  file.Close();
  return DecodeLastCallRecord(bytes.data());
}

}  // namespace

std::string ReadSystemPath(const std::string& interMailDir) {
  core::CheckedFile file = core::CheckedFile::OpenForReading(interMailDir + "FD.SYS");
  std::vector<std::uint8_t> record(kFdSysRecordSize);
  file.ReadExact(record.data(), record.size());
  file.Close();
  std::string path;
  for (std::size_t i = kSystemPathAt; i < kSystemPathAt + kSystemPathSize; ++i) {
    if (record[i] != 0) path += static_cast<char>(record[i]);
  }
  return path;
}

LastCallRecord SumTaskFiles(const std::string& systemPath, StatusScreen& screen) {
  LastCallRecord totals;
  for (int task = 1; task <= kSummedTasks; ++task) {
    const std::string name = *LastCallFileName(task);
    const std::string path = TaskFilePath(systemPath, name);
    if (!core::EntryExists(path)) continue;
    screen.ShowStatus(task == 1 ? "Reading LASTCALL.IM     "
                                : "Reading LASTCALL.00" + core::LongToStr(task) + "    ");
    screen.Wait(700);
    const LastCallRecord record = ReadTaskFile(path);
    AddDayStats(totals.Today, record.Today);
    AddDayStats(totals.PreviousDay, record.PreviousDay);
  }
  return totals;
}

LastCallRecord ReadNodeLastCall(const std::string& systemPath, int task, StatusScreen& screen) {
  const std::optional<std::string> name = LastCallFileName(task);
  if (!name) return {};
  const std::string path = TaskFilePath(systemPath, *name);
  if (!core::EntryExists(path)) return {};
  screen.ShowStatus("Reading " + *name + "      ");
  screen.Wait(700);
  return ReadTaskFile(path);
}

}  // namespace stats
