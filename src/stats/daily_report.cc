#include "stats/daily_report.h"

#include <memory>

#include "core/checked_file.h"
#include "core/file_layer.h"
#include "core/replaced_file.h"
#include "core/text.h"
#include "platform/env.h"
#include "platform/runtime_error.h"
#include "stats/report_message.h"

namespace stats {

namespace {

constexpr std::size_t kMaxLine = 255;

// The report a run is about to save: the day it will record and the MSGID
// the report carries, in the area it goes to. Written before the save and
// removed once the day is recorded, so that a run stopped in between (a
// kill, a power cut) is finished by the next run instead of posting the
// report a second time.
struct ReportIntent {
  std::string day;
  std::string msgId;
  std::string area;
};

std::optional<ReportIntent> ReadIntent() {
  if (!core::FileExists(kReportIntentFile)) return std::nullopt;
  std::string bytes;
  if (core::ReadFileHead(kReportIntentFile, 3 * (kMaxLine + 2), false, bytes)) return std::nullopt;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size() && lines.size() < 3;) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;  // a record not written whole is none
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() < 3) return std::nullopt;
  return ReportIntent{lines[0], lines[1], lines[2]};
}

void WriteIntent(const ReportIntent& intent) {
  core::ReplaceFileContent(kReportIntentFile,
                           intent.day + "\r\n" + intent.msgId + "\r\n" + intent.area + "\r\n");
}

void DropIntent() {
  if (core::FileExists(kReportIntentFile)) platform::CurrentEnv().Erase(kReportIntentFile);
}

// Whether the area holds a message with this MSGID; the report, if saved,
// is among the newest, so they are looked at first.
bool AreaHoldsMsgId(const std::string& areaId, const std::string& msgId) {
  std::unique_ptr<msgbase::MessageArea> area;
  if (!msgbase::CreateAreaObject(area, areaId)) return false;
  area->SetAccess(msgbase::AreaAccess::kReadOnly);
  bool found = false;
  if (area->OpenArea() == 0) {
    for (area->FindFrom(area->HighestNumber()); area->FindOk() && !found; area->FindPrevious()) {
      area->ReadHeader();
      found = area->MsgIdText() == msgId;
    }
  }
  msgbase::CloseAreaById(area);
  return found;
}

// brevlin.dat must take the new day once a report is saved: it is opened
// for writing (nothing changed) and a file is made and removed beside it.
// When either fails, nothing is posted and the run ends naming the file.
void RequireRecordableDay() {
  platform::Env& env = platform::CurrentEnv();
  platform::FileHandle handle = platform::kNoHandle;
  if (const platform::DosError code =
          env.Open(kReportStateFile, platform::open_mode::kWrite, handle)) {
    throw platform::RuntimeFailure(code, "opening", kReportStateFile);
  }
  env.Close(handle);
  std::string tempName;
  if (const platform::DosError code = env.CreateTempFile("", tempName, handle)) {
    throw platform::RuntimeFailure(code, "creating a file beside", kReportStateFile);
  }
  env.Close(handle);
  env.Erase(tempName);
}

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
  if (const auto failure = ReadStoredDate(storedDate)) throw core::AsRuntimeFailure(*failure);
  return storedDate;
}

// Replaced whole, never cut and written in place: a run stopped half-way
// leaves the old day or the new one, never an empty file.
void WriteStoredDate(const std::string& date) {
  core::ReplaceFileContent(kReportStateFile, date + "\r\n");
}

bool RunDailyReport(const RunState& state, StatusScreen& screen) {
  const std::string today = LongDateOf(state.RunDay);
  if (!core::EntryExists(kReportStateFile)) {
    WriteStoredDate(today);
    screen.Wait(1000);
    screen.ShowStatus("Daily report is not needed.  ");
    screen.Summarize("no daily report due: brevlin.dat was started with today");
    return true;
  }
  std::string storedDate = ReadStoredDate();
  if (const std::optional<ReportIntent> intent = ReadIntent()) {
    // A run stopped between saving its report and recording the day.
    if (intent->day != storedDate && AreaHoldsMsgId(intent->area, intent->msgId)) {
      WriteStoredDate(intent->day);
      storedDate = intent->day;
      screen.TellOnStderr("the report of an earlier run was found in " + intent->area + " (MSGID " +
                          intent->msgId + "); its day is recorded now");
    }
    DropIntent();
  }
  if (storedDate == today) {
    screen.Summarize("no daily report due: today's was posted");
    return true;
  }

  RequireRecordableDay();
  screen.Wait(1000);
  screen.ShowStatus("Creating Daily Reports       ");
  screen.Wait(1000);
  ReportHeader header = InitReportHeader();
  // The counters are the mailer's previous day's: that is the day reported,
  // however many days ago brevlin.dat was written.
  const std::string reportDay = LongDateOf(AddDays(state.RunDay, -1));
  const ReportOutcome outcome =
      PostDailyReport(header, state, reportDay, screen, [&](const std::string& msgId) {
        WriteIntent({today, msgId, header.Area});
      });
  if (!outcome.posted) {
    DropIntent();
    // The remembered day stays, so the next run posts its report.
    screen.TellOnStderr("daily report not posted: " + outcome.reason);
    screen.Summarize("daily report not posted (the next run tries again)");
    return false;
  }
  screen.Summarize("daily report posted into " + header.Area + " as message " +
                   std::to_string(outcome.number));
  if (!outcome.repair.empty()) screen.TellOnStderr("warning: " + outcome.repair);
  WriteStoredDate(today);
  DropIntent();
  return true;
}

}  // namespace stats
