// The daily report message: the counters of the reported day as one new
// message in the configured message base, with the control lines, tear line
// and (echomail) origin line a FidoNet message needs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/address.h"
#include "msgbase/message_area.h"
#include "stats/run_state.h"
#include "stats/status_screen.h"

namespace stats {

struct ReportHeader {
  msgbase::AreaId Area;     // store letter and MsgBasePath, up to 128 characters
  std::string Sender;       // up to 50 characters
  std::string Recipient;    // up to 50 characters
  std::string SubjectLine;  // up to 100 characters
  core::FidoAddress Orig;
  core::FidoAddress Dest;
  bool Private = false;
  bool Echo = false;
  std::uint32_t MsgIdSerial = 0;  // taken when the report is posted
};

// The mail kind, as the message areas count it, of a report posted to an
// area of `kind`; a byte outside the three kinds posts as local mail.
msgbase::MailKind ReportMailKind(MessageBaseKind kind);

ReportHeader InitReportHeader();

// The identifier of the area the report goes to: the store letter MsgFormat
// selects, then MsgBasePath; empty when MsgFormat names no store.
msgbase::AreaId ReportAreaId(const ConfigRecord& config);

// Echo for an echomail area; the configured address as the origin, and for
// netmail as the destination too: the report is for the system's own sysop.
// The configured addressee, when there is one, and the configured privacy.
void AddressReport(ReportHeader& header, const ConfigRecord& config);

// Starts a new message in `area` and writes the whole report into it: control
// lines, body, closing lines, then the header and the kind of mail. Nothing
// is saved.
void ComposeReport(msgbase::MessageArea& area, const ReportHeader& header, const RunState& state,
                   std::string_view storedDate);

// What became of a report that was due.
struct ReportOutcome {
  bool posted = false;
  std::string reason;       // when not posted: the area and why, for the sysop
  std::string repair;       // when posted: what the store repaired in the base, if anything
  std::int32_t number = 0;  // when posted: the report's message number
};

// Opens the configured area, composes the report of the day `reportDay`
// from the previous-day counters of the task files and saves it; the outcome
// shows on the status line and is returned. `beforeSave` is told the MSGID
// value ("1:2/3 1a2b3c4d") of the report just before it is saved.
ReportOutcome PostDailyReport(ReportHeader& header, const RunState& state,
                              std::string_view reportDay, StatusScreen& screen,
                              const std::function<void(const std::string&)>& beforeSave);

}  // namespace stats
