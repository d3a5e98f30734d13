#include "reader/message_view.h"

namespace reader {

namespace {

constexpr char kSoh = '\x01';

}  // namespace

OpenResult OpenForReading(std::string_view areaId) {
  OpenResult result;
  if (!msgbase::CreateAreaObject(result.area, areaId)) return result;
  result.knownStore = true;
  result.area->SetAccess(msgbase::AreaAccess::kReadOnly);  // brevmsg never writes
  result.error = result.area->Owned(result.area->OpenArea());
  if (result.error.code != 0) msgbase::DestroyAreaObject(result.area);
  return result;
}

MessageSummary ReadSummary(msgbase::MessageArea& area) {
  area.ReadHeader();
  MessageSummary s;
  s.number = area.MsgNumber();
  s.displayNumber = area.DisplayNumber();
  s.date = area.DateText();
  // The interface's time form is HH:MM; a Squish area also gives the seconds.
  s.time = area.TimeText().substr(0, 5);
  s.from = area.FromName();
  s.to = area.ToName();
  s.subject = area.Subject();
  area.OrigAddr(s.orig);
  area.DestAddr(s.dest);
  const std::pair<bool, const char*> flags[] = {
      {area.HasPrivate(), "private"},    {area.HasCrash(), "crash"},
      {area.HasReceived(), "received"},  {area.HasSent(), "sent"},
      {area.HasFileAttach(), "file"},    {area.HasKillSent(), "kill"},
      {area.HasLocal(), "local"},        {area.HasHold(), "hold"},
      {area.HasDirect(), "direct"},      {area.HasFileRequest(), "freq"},
      {area.HasReceiptRequest(), "rrq"}, {area.HasIsReceipt(), "receipt"},
      {area.HasAuditRequest(), "arq"},
  };
  for (const auto& [set, name] : flags) {
    if (set) s.attributes.emplace_back(name);
  }
  return s;
}

MessageBody ReadBody(msgbase::MessageArea& area) {
  MessageBody body;
  area.RewindText();
  std::string line;
  bool any = false;
  auto finish = [&] {
    if (!line.empty() && line.front() == kSoh) {
      body.controlLines.push_back(line.substr(1));
    } else {
      body.textLines.push_back(line);
    }
    line.clear();
  };
  bool afterCr = false;
  while (!area.AtTextEnd()) {
    char c = area.NextChar();
    if (area.AtTextEnd() && c == 0) break;
    any = true;
    if (c == '\r') {
      finish();
      afterCr = true;
      continue;
    }
    if (c == '\n' && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = false;
    line += c;
  }
  if (!line.empty() || (any && !afterCr)) finish();
  return body;
}

std::vector<std::string> WrappedLines(msgbase::MessageArea& area, std::uint16_t width,
                                      bool withControlLines) {
  std::vector<std::string> lines;
  area.RewindText();
  bool inControlLine = false;
  while (!area.AtTextEnd()) {
    bool continuation = inControlLine;
    std::string line = area.NextLine(width);
    if (area.AtTextEnd() && line.empty()) break;
    bool isControl = continuation || (!line.empty() && line.front() == kSoh);
    // A control line wrapped by the store goes on in the next piece.
    inControlLine = isControl && area.LineWasWrapped();
    if (isControl && !withControlLines) continue;
    if (!continuation && isControl) line[0] = '@';
    lines.push_back(line);
  }
  return lines;
}

bool FindExactly(msgbase::MessageArea& area, std::int32_t number) {
  if (number <= 0) return false;
  area.FindFrom(number);
  if (!area.FindOk()) return false;
  // A JAM area knows the number of the message only once its header is read.
  area.ReadHeader();
  return area.MsgNumber() == number;
}

}  // namespace reader
