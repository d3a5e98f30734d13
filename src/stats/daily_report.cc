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

bool RunDailyReport(const RunState& state, StatusScreen& screen) {
  if (!core::EntryExists(kReportStateFile)) {
    WriteStoredDate(core::LongDateText());
    screen.Wait(1000);
    screen.ShowStatus("Daily report is not needed.  ");
    return true;
  }
  const std::string storedDate = ReadStoredDate();
  if (storedDate == core::LongDateText()) return true;

  screen.Wait(1000);
  screen.ShowStatus("Creating Daily Reports       ");
  screen.Wait(1000);
  ReportHeader header = InitReportHeader();
  const ReportOutcome outcome = PostDailyReport(header, state, storedDate, screen);
  if (!outcome.Posted) {
    // The remembered day stays, so the next run posts its report.
    screen.TellOnStderr("daily report not posted: " + outcome.Reason);
    return false;
  }
  if (!outcome.Repair.empty()) screen.TellOnStderr("warning: " + outcome.Repair);
  // The date is read after the posting, which may cross midnight.
  WriteStoredDate(core::LongDateText());
  return true;
}

}  // namespace stats
