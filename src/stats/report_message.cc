/*
 * Turns the previous day's counters into one message and saves it in the configured message base.
 * PostDailyReport leads: AddressReport completes the header from the configuration, the area is
 * opened, a MSGID serial is taken, and ComposeReport writes control lines, body and closing lines
 * into the area before it is saved, synced and closed. The header is filled step by step, so
 * addresses and serial must be in it before ComposeReport reads them. What goes wrong on the way
 * is put into words in the returned ReportOutcome.
 */
#include "stats/report_message.h"

#include <cstdlib>
#include <memory>

#include "core/colour_code.h"
#include "core/text.h"
#include "msgbase/msgid_serial.h"
#include "msgbase/outgoing_message.h"
#include "platform/env.h"
#include "stats/display_file.h"
#include "stats/history_summary.h"

namespace stats {

namespace {

// The limit covers the store letter too, which leaves 127 characters for the path.
constexpr std::size_t kAreaIdLength = 128;
constexpr int kCounterWidth = 27;
constexpr std::uint8_t kPrivate = 1;
// Added to failures that may be gone by the next run: opening, taking a serial, saving. A path
// that is too long or a missing store choice does not get it, because the configuration has to
// change first.
constexpr const char* kTryAgain = "; the next run tries again";

std::string Counter(std::int32_t value) { return CounterText(value, kCounterWidth); }

// A control line: SOH, then the keyword and its value.

// The "Using A ..." line of the status screen for each message format; none
// for a byte that names no store.
const char* StoreStatus(MessageFormat format) {
  // A value outside the three formats matches no case and falls through to the null pointer, on
  // which PostDailyReport leaves the area identifier empty.
  switch (format) {
    case MessageFormat::kMsgDir:
      return "Using A *.MSG Message Base ";
    case MessageFormat::kJam:
      return "Using A JAM Message Base     ";
    case MessageFormat::kSquish:
      return "Using A SQUISH Message Base";
  }
  return nullptr;
}

// A netmail report goes to the system itself, for its own sysop, direct.
void AddNetmailLines(std::vector<std::string>& lines, const ReportHeader& header) {
  msgbase::AddNetmailLines(lines, header.Orig, header.Dest);
  lines.push_back(msgbase::ControlLine("FLAGS DIR"));
}

void AddBody(std::vector<std::string>& lines, const RunState& state, std::string_view storedDate) {
  // The counters are those of the finished day, although the line texts say "today".
  const DayStats& day = state.DailyTotals.PreviousDay;
  lines.push_back("    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin " + state.Version +
                  " ]\xCD\xCD\xC4\xC4");
  lines.push_back(" ");
  lines.push_back(" ");
  lines.push_back(" Report For Date              - " + std::string(storedDate));
  lines.push_back(" Total calls in today         - " + Counter(day.CallsIn));
  lines.push_back(" Total calls out today        - " + Counter(day.CallsOut));
  lines.push_back(" Total BBS calls today        - " + Counter(day.BbsCalls));
  lines.push_back(" Total files received today   - " + Counter(day.FilesReceived));
  lines.push_back(" Total files sent today       - " + Counter(day.FilesSent));
  lines.push_back(" Total files requested        - " + Counter(day.FilesRequested));
  lines.push_back(" Total K-bytes received today - " + Counter(Kilobytes(day.BytesReceived)) +
                  "  ");
  lines.push_back(" Total K-bytes sent today     - " + Counter(Kilobytes(day.BytesSent)) + " ");
  if (state.Options.weekLine) {
    // The week ends yesterday, as today's calls are still being counted. An empty text adds no
    // line at all.
    const std::string week = WeekLine(state.History, AddDays(Today(), -1));
    if (!week.empty()) lines.push_back(week);
  }
}

void AddClosingLines(std::vector<std::string>& lines, const ReportHeader& header,
                     const RunState& state) {
  lines.push_back(" ");
  lines.push_back(header.Echo ? "\r\n" : " ");
  lines.push_back("... Brevlin");
  lines.push_back("--- Via Brevlin v" + state.Version);
  // Only echomail carries an origin line, and it has to follow the tear line as the last line of
  // the text. Colour codes are stripped from the BBS name because other systems would show them as
  // plain characters.
  if (header.Echo) {
    lines.push_back(" * Origin: " + core::StripColourCodes(state.Config.BbsName) + " (" +
                    core::AddressText(header.Orig) + ")");
  }
}

}  // namespace

msgbase::MailKind ReportMailKind(MessageBaseKind kind) {
  switch (kind) {
    case MessageBaseKind::kNetmail:
      return msgbase::kNetMail;
    case MessageBaseKind::kEchomail:
      return msgbase::kEchoMail;
    // Local mail shares the return below with any byte outside the three kinds.
    case MessageBaseKind::kLocal:
      break;
  }
  return msgbase::kLocalMail;
}

// The recipient set here is only a fallback: AddressReport replaces it when the configuration
// names an addressee.
ReportHeader InitReportHeader() {
  ReportHeader header;
  header.Sender = "Brevlin";
  header.Recipient = "SYSOP";
  header.SubjectLine = "Today's Stats";
  return header;
}

msgbase::AreaId ReportAreaId(const ConfigRecord& config) {
  const char letter = StoreLetter(config.MsgFormat);
  if (letter == 0) return {};
  // Adding a char to a std::string joins them, so the letter becomes the first character. Code
  // that needs the path alone takes substr(1).
  return (letter + config.MsgBasePath).substr(0, kAreaIdLength);
}

void AddressReport(ReportHeader& header, const ConfigRecord& config) {
  const msgbase::MailKind kind = ReportMailKind(config.MsgBaseKind);
  // Only ever set, never cleared, so the header should come fresh from InitReportHeader, where
  // Echo is false.
  if (kind == msgbase::kEchoMail) header.Echo = true;
  header.Orig = config.Address;
  if (kind == msgbase::kNetMail) header.Dest = config.Address;
  // Names leave the BBS: its colour codes mean nothing to other systems.
  // The configured addressee as typed, without the blanks a cleared field
  // keeps (a search for the name would miss it); the built-in one in proper
  // case.
  const std::string addressee =
      core::TrimRightChar(core::TrimLeftChar(core::StripColourCodes(config.MsgTo), ' '), ' ');
  // An addressee made up only of blanks or colour codes has been trimmed to nothing by now and
  // counts as none.
  header.Recipient = addressee.empty() ? core::ProperCase(header.Recipient) : addressee;
  header.Private = config.MsgPrivate == kPrivate;
}

// Needs a header that AddressReport has been through and that holds its serial, because the MSGID
// and the origin line are built from them.
void ComposeReport(msgbase::MessageArea& area, const ReportHeader& header, const RunState& state,
                   std::string_view storedDate) {
  msgbase::OutgoingMessage report;
  report.controlLines.push_back(
      msgbase::ControlLine("MSGID: " + msgbase::MsgIdValue(header.Orig, header.MsgIdSerial)));
  const msgbase::MailKind kind = ReportMailKind(state.Config.MsgBaseKind);
  if (kind == msgbase::kNetMail) AddNetmailLines(report.controlLines, header);
  report.controlLines.push_back(msgbase::ControlLine("PID: Brevlin " + state.Version));
  if (state.Options.tzutc) {
    report.controlLines.push_back(msgbase::ControlLine(
        "TZUTC: " + core::TzutcText(platform::CurrentEnv().Now().utcOffsetMinutes)));
  }
  if (state.Options.chrs) report.controlLines.push_back(msgbase::ControlLine("CHRS: CP437 2"));
  AddBody(report.lines, state, storedDate);
  AddClosingLines(report.lines, header, state);
  report.from = core::ProperCase(header.Sender);
  report.to = header.Recipient;
  report.subject = header.SubjectLine;
  report.isPrivate = header.Private;
  report.orig = header.Orig;
  report.dest = header.Dest;
  report.kind = kind;
  msgbase::ComposeMessage(area, report);
}

ReportOutcome PostDailyReport(ReportHeader& header, const RunState& state,
                              std::string_view reportDay, StatusScreen& screen,
                              const std::function<void(const std::string&)>& beforeSave) {
  AddressReport(header, state.Config);
  if (const char* status = StoreStatus(state.Config.MsgFormat)) {
    header.Area = ReportAreaId(state.Config);
    screen.Wait(700);
    screen.ShowStatus(status);
  }

  // A path the store would cut would put the report into another directory.
  if (const std::size_t limit = msgbase::MaxAreaPathLength(header.Area);
      limit != 0 && header.Area.size() - 1 > limit) {
    // The size less one leaves out the store letter, and a limit of 0 means the store sets none.
    // With a limit of 60, a path of 61 characters makes an identifier of 62 and is refused.
    screen.ShowStatus("Unable to open " + header.Area);
    return {false,
            header.Area + ": the path is " + std::to_string(header.Area.size() - 1) +
                " characters long, and the store takes at most " + std::to_string(limit) +
                "; correct the message base path in brevset",
            {}};
  }

  // OpenAreaById in its two steps, for the store's error word.
  std::unique_ptr<msgbase::MessageArea> area;
  msgbase::OwnedError openError;
  if (msgbase::CreateAreaObject(area, header.Area)) {
    // Only a warning here, and the posting goes on; --check counts the same finding as a failure.
    for (const std::string& twin : msgbase::AreaTwinSpellings(*area)) {
      screen.TellOnStderr("warning: " + header.Area + ": " + twin +
                          "; other programs may use the other: remove or merge one of them");
    }
    area->OpenArea();
    // Copied out while the area exists, because the next line may destroy it and the reason is
    // needed further down.
    openError = area->OperationError();
    if (openError.code != 0) msgbase::DestroyAreaObject(area);
  }
  // Null both when no area object could be made for the identifier and when opening it failed.
  if (!area) {
    screen.ShowStatus("Unable to open " + header.Area);
    if (!header.Area.empty()) screen.AdviseIfDriveUnmapped(header.Area.substr(1));
    screen.Wait(1000);
    if (StoreLetter(state.Config.MsgFormat) == 0) {
      return {false,
              "BREVLIN.CFG chooses no message base. Run brevset to choose the message base.",
              {}};
    }
    return {
        false,
        header.Area + ": " + msgbase::ErrorWordText(openError) + " opening the area" + kTryAgain,
        {}};
  }

  // Taken only once the area is open, so a failed opening uses up no serial.
  const msgbase::SerialOutcome serial = msgbase::TakeMsgIdSerial(core::PackedNow());
  if (serial.serial && !serial.note.empty()) screen.TellOnStderr(serial.note);
  msgbase::OwnedError saveError;
  if (serial.serial) {
    header.MsgIdSerial = *serial.serial;
    ComposeReport(*area, header, state, reportDay);
    // Must stay ahead of SaveMessage: the caller learns the MSGID while the message is still
    // unsaved, so a run broken off in between leaves a trace of what was being posted.
    beforeSave(msgbase::MsgIdValue(header.Orig, header.MsgIdSerial));
    area->SaveMessage();
    saveError = area->OperationError();
  }
  const bool posted = serial.serial && saveError.code == 0;
  // Number, repair and sync result are all fetched before CloseAreaById gives the area up.
  const std::int32_t number = posted ? area->MsgNumber() : 0;
  const msgbase::OwnedError repair = area->SaveRepair();
  // On the disk before the day is recorded; a sync that fails leaves the
  // report saved (the intent beside brevlin.dat keeps it from being posted
  // twice), and is told.
  msgbase::ErrorWord synced = 0;
  if (posted) synced = area->SyncArea();
  screen.ShowStatus(posted ? "Message Saved           " : "Error saving message    ");
  screen.Wait(1000);
  msgbase::CloseAreaById(area);
  // Still reported as posted, since the message is in the base. A failed sync goes ahead of a
  // repair note, as the outcome has room for one text.
  if (posted && synced != 0) {
    return {true,
            {},
            header.Area + ": the report was saved, but putting it on the disk failed: " +
                msgbase::ErrorWordText({msgbase::ErrorOwner::kDos, synced}),
            number};
  }
  if (posted && repair.code != 0) {
    return {true,
            {},
            header.Area + ": the report was saved, but " + msgbase::ErrorWordText(repair),
            number};
  }
  if (posted) return {true, {}, {}, number};
  // Without a serial no save was tried, so the serial's own problem is the reason to give, not the
  // unset save error.
  if (!serial.serial) return {false, header.Area + ": " + serial.problem + kTryAgain, {}};
  return {
      false,
      header.Area + ": " + msgbase::ErrorWordText(saveError) + " saving the message" + kTryAgain,
      {}};
}

}  // namespace stats
