#include "stats/daily_report.h"

#include "core/checked_file.h"
#include "core/file_layer.h"
#include "core/text.h"
#include "stats/report_message.h"

namespace stats {

namespace {

constexpr std::size_t kMaxLine = 255;

}  // namespace

std::optional<core::FileFailure> ReadStoredDate(std::string& storedDate) {
  std::string start;
  if (auto failure = core::ReadFileHead(kReportStateFile, kMaxLine, false, start)) return failure;
  // The line ends at CR or LF; Ctrl-Z ends a DOS text file.
  storedDate = start.substr(0, start.find_first_of("\r\n\x1A"));
  return std::nullopt;
}

std::string ReadStoredDate() {
  std::string storedDate;
  if (const auto failure = ReadStoredDate(storedDate)) core::EndWith(*failure);
  return storedDate;
}

void WriteStoredDate(const std::string& date) {
  core::CheckedFile file = core::CheckedFile::Create(kReportStateFile);
  file.Write(date + "\r\n");
  file.Close();
}

void RunDailyReport(const RunState& state, StatusScreen& screen) {
  if (!core::EntryExists(kReportStateFile)) {
    WriteStoredDate(core::LongDateText());
    screen.Wait(1000);
    screen.ShowStatus("Daily report is not needed.  ");
    return;
  }
  const std::string storedDate = ReadStoredDate();
  if (storedDate == core::LongDateText()) return;

  screen.Wait(1000);
  screen.ShowStatus("Creating Daily Reports       ");
  screen.Wait(1000);
  ReportHeader header = InitReportHeader();
  PostDailyReport(header, state, storedDate, screen);
  // Recorded whatever became of the report, so a failed one is not tried
  // again today; the date is read after the posting, which may cross midnight.
  WriteStoredDate(core::LongDateText());
}

}  // namespace stats
