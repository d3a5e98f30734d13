#include "stats/report_message.h"

#include <memory>

#include "core/text.h"
#include "stats/display_file.h"
#include "stats/history_summary.h"

namespace stats {

namespace {

constexpr std::size_t kAreaIdLength = 128;
constexpr int kCounterWidth = 27;

std::string Counter(std::int32_t value) { return CounterText(value, kCounterWidth); }

// A control line: SOH, then the keyword and its value.
std::string ControlLine(std::string_view text) { return '\x01' + std::string(text); }

// The store letter and the "Using A ..." text of each message format.
struct StoreChoice {
  char letter;
  const char* status;
};

std::optional<StoreChoice> StoreFor(MessageFormat format) {
  switch (format) {
    case MessageFormat::kMsgDir:
      return StoreChoice{'F', "Using A *.MSG Message Base "};
    case MessageFormat::kJam:
      return StoreChoice{'J', "Using A JAM Message Base     "};
    case MessageFormat::kSquish:
      return StoreChoice{'S', "Using A SQUISH Message Base"};
  }
  return std::nullopt;
}

// A netmail report goes to the system itself, for its own sysop: INTL in its
// standard zone:net/node form, with FMPT and TOPT carrying the points.
void WriteNetmailLines(msgbase::MessageArea& area, const ReportHeader& header) {
  area.AppendControlLine(ControlLine("INTL " + core::AddressText3D(header.Dest) + " " +
                                     core::AddressText3D(header.Orig)));
  if (header.Orig.Point != 0) {
    area.AppendControlLine(ControlLine("FMPT " + core::LongToStr(header.Orig.Point)));
  }
  if (header.Dest.Point != 0) {
    area.AppendControlLine(ControlLine("TOPT " + core::LongToStr(header.Dest.Point)));
  }
  area.AppendControlLine(ControlLine("FLAGS DIR"));
}

void WriteBody(msgbase::MessageArea& area, const RunState& state, std::string_view storedDate) {
  const DayStats& day = state.DailyTotals.PreviousDay;
  area.AppendLine("    \xC4\xC4\xCD\xCD[ Daily Report Created By Brevlin " + state.Version +
                  " ]\xCD\xCD\xC4\xC4");
  area.AppendLine(" ");
  area.AppendLine(" ");
  area.AppendLine(" Report For Date              - " + std::string(storedDate));
  area.AppendLine(" Total calls in today         - " + Counter(day.CallsIn));
  area.AppendLine(" Total calls out today        - " + Counter(day.CallsOut));
  area.AppendLine(" Total BBS calls today        - " + Counter(day.BbsCalls));
  area.AppendLine(" Total files received today   - " + Counter(day.FilesReceived));
  area.AppendLine(" Total files sent today       - " + Counter(day.FilesSent));
  area.AppendLine(" Total files requested        - " + Counter(day.FilesRequested));
  area.AppendLine(" Total K-bytes received today - " + Counter(Kilobytes(day.BytesReceived)) +
                  "  ");
  area.AppendLine(" Total K-bytes sent today     - " + Counter(Kilobytes(day.BytesSent)) + " ");
  if (state.Options.WeekLine) area.AppendLine(WeekLine(state.History, AddDays(Today(), -1)));
}

void WriteClosingLines(msgbase::MessageArea& area, const ReportHeader& header,
                       const RunState& state) {
  area.AppendLine(" ");
  area.AppendLine(header.Echo ? "\r\n" : " ");
  area.AppendLine("... Brevlin");
  area.AppendLine("--- Via Brevlin v" + state.Version);
  if (header.Echo) {
    area.AppendLine(" * Origin: " + state.Config.BbsName + " (" + core::AddressText(header.Orig) +
                    ")");
  }
}

}  // namespace

msgbase::MailKind ReportMailKind(MessageBaseKind kind) {
  switch (kind) {
    case MessageBaseKind::kNetmail:
      return msgbase::kNetMail;
    case MessageBaseKind::kEchomail:
      return msgbase::kEchoMail;
    case MessageBaseKind::kLocal:
      break;
  }
  return msgbase::kLocalMail;
}

ReportHeader InitReportHeader() {
  ReportHeader header;
  header.Sender = "Brevlin";
  header.Recipient = "SYSOP";
  header.SubjectLine = "Today's Stats";
  return header;
}

msgbase::AreaId ReportAreaId(const ConfigRecord& config) {
  const std::optional<StoreChoice> store = StoreFor(config.MsgFormat);
  if (!store) return {};
  return (store->letter + config.MsgBasePath).substr(0, kAreaIdLength);
}

void WriteMsgIdLine(msgbase::MessageArea& area, const core::FidoAddress& orig) {
  area.AppendControlLine(ControlLine("MSGID: " + core::AddressText4D(orig) + " " +
                                     core::LowerCase(core::HexLong(core::PackedNow()))));
}

void AddressReport(ReportHeader& header, const ConfigRecord& config) {
  const msgbase::MailKind kind = ReportMailKind(config.MsgBaseKind);
  if (kind == msgbase::kEchoMail) header.Echo = true;
  header.Orig = config.Address;
  if (kind == msgbase::kNetMail) header.Dest = config.Address;
}

void ComposeReport(msgbase::MessageArea& area, const ReportHeader& header, const RunState& state,
                   std::string_view storedDate) {
  area.BeginNewMessage();
  WriteMsgIdLine(area, header.Orig);
  if (ReportMailKind(state.Config.MsgBaseKind) == msgbase::kNetMail) {
    WriteNetmailLines(area, header);
  }
  area.AppendControlLine(ControlLine("PID: Brevlin " + state.Version));
  WriteBody(area, state, storedDate);
  WriteClosingLines(area, header, state);

  area.PutFromName(core::ProperCase(header.Sender));
  area.PutToName(core::ProperCase(header.Recipient));
  area.PutSubject(header.SubjectLine);
  area.MarkPrivate(header.Private);
  area.PutDateText(core::PackedDateText(core::PackedNow()));
  area.PutTimeText(core::PackedTimeText(core::PackedNow()));
  area.MarkLocal(true);
  area.MarkEcho(header.Echo);
  area.PutOrigAddr(header.Orig);
  area.PutDestAddr(header.Dest);
}

void PostDailyReport(ReportHeader& header, const RunState& state, std::string_view storedDate,
                     StatusScreen& screen) {
  AddressReport(header, state.Config);
  if (const std::optional<StoreChoice> store = StoreFor(state.Config.MsgFormat)) {
    header.Area = ReportAreaId(state.Config);
    screen.Wait(700);
    screen.ShowStatus(store->status);
  }

  std::unique_ptr<msgbase::MessageArea> area;
  if (!msgbase::OpenAreaById(area, header.Area)) {
    screen.ShowStatus("Unable to open " + header.Area);
    if (!header.Area.empty()) screen.AdviseIfDriveUnmapped(header.Area.substr(1));
    screen.Wait(1000);
    return;
  }
  ComposeReport(*area, header, state, storedDate);
  screen.ShowStatus(area->SaveMessage() == 0 ? "Message Saved           "
                                             : "Error saving message    ");
  screen.Wait(1000);
  msgbase::CloseAreaById(area);
}

}  // namespace stats
