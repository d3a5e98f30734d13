#include "reader/message_view.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "msgbase/message_header.h"

namespace reader {

namespace {

constexpr char kSoh = '\x01';
constexpr char kSoftCr = '\x8D';

bool IsSeenBy(std::string_view line) { return line.starts_with("SEEN-BY"); }

// The character set named among the control lines that open the text, where
// FidoNet programs put it; code page 437 when none is named.
MessageCharset FindCharset(msgbase::MessageArea& area) {
  area.RewindText();
  bool continuation = false;
  while (!area.AtTextEnd()) {
    const std::string_view line = area.NextLineView(255);
    const bool wrapped = area.LineWasWrapped();
    if (!continuation) {
      std::string value;
      if (!line.empty() && line.front() == kSoh) {
        if (CharsetControlValue(line.substr(1), value)) {
          return MessageCharset::Named(value);
        }
      } else if (!IsSeenBy(line)) {
        break;  // the text itself has begun
      }
    }
    continuation = wrapped;
  }
  return {};
}

// The text as stored, split at its hard line ends, a line at a time, each
// line a piece of `bytes`. A line feed right after a carriage return belongs
// to the line end; a text that ends with one ends with an empty line.
void RawLines(msgbase::MessageArea& area, StoredBody& body) {
  // Room for a message of a few kilobytes from the start, so that the
  // text of most messages is kept without growing its buffers line by line.
  body.bytes.reserve(4096);
  body.lines.reserve(64);
  area.RewindText();
  while (!area.AtTextEnd()) {
    bool endedByReturn = false;
    std::string_view line = area.NextStoredLine(endedByReturn);
    if (line.empty() && !endedByReturn) break;  // the text's end
    if (!body.lines.empty() && line.starts_with('\n')) line.remove_prefix(1);
    body.lines.push_back({false, body.bytes.size(), line.size()});
    body.bytes.append(line);
    if (!endedByReturn) break;
  }
}

// No address: a zone alone (a store's default) says nothing of the sender.
bool IsZero(const core::FidoAddress& a) { return a.Net == 0 && a.Node == 0; }

// The address a MSGID value begins with ("2:250/2 1a2b3c4d"), when it is one.
std::optional<core::FidoAddress> MsgIdAddress(std::string_view msgId) {
  core::FidoAddress address;
  if (!core::ParseAddress(msgId.substr(0, msgId.find(' ')), {}, address) || address.Zone == 0) {
    return std::nullopt;
  }
  return address;
}

// The address at the end of the last Origin line (" * Origin: Name
// (2:250/2)"), and whether the message carries an INTL line.
struct TextAddresses {
  std::optional<core::FidoAddress> origin;
  bool intl = false;
};

TextAddresses ScanTextAddresses(msgbase::MessageArea& area) {
  TextAddresses found;
  area.RewindText();
  while (!area.AtTextEnd()) {
    const std::string_view line = area.NextLineView(255);
    if (line.starts_with("\x01INTL")) found.intl = true;
    if (!line.starts_with(" * Origin:")) continue;
    const std::size_t open = line.rfind('(');
    const std::size_t close = line.rfind(')');
    core::FidoAddress address;
    if (open != std::string_view::npos && close != std::string_view::npos && close > open &&
        core::ParseAddress(line.substr(open + 1, close - open - 1), {}, address) &&
        address.Zone != 0) {
      found.origin = address;
    }
  }
  return found;
}

// JAM: a header without its OADDRESS subfield takes the address of the
// MSGID or the Origin line. *.MSG: without an INTL line the zone is only the
// default; the MSGID or Origin address of the same net and node gives it.
// Otherwise the header's numbers stay.
void CompleteOrigin(msgbase::MessageArea& area, MessageSummary& s) {
  const bool zoneGuessed = area.Store() == msgbase::ErrorOwner::kMsgDir;
  if (!IsZero(s.orig) && !zoneGuessed) return;
  std::optional<core::FidoAddress> claimed = MsgIdAddress(area.MsgIdText());
  std::string source = "msgid";
  bool intl = false;
  if (!claimed || zoneGuessed) {
    const TextAddresses text = ScanTextAddresses(area);
    intl = text.intl;
    if (!claimed) {
      claimed = text.origin;
      source = "origin";
    }
  }
  if (!claimed) return;
  if (IsZero(s.orig)) {
    s.orig = *claimed;
    s.origSource = source;
  } else if (!intl && claimed->Net == s.orig.Net && claimed->Node == s.orig.Node &&
             claimed->Zone != s.orig.Zone) {
    s.orig.Zone = claimed->Zone;
    s.origSource = source;
  }
}

// The control lines that open the text, where FidoNet programs put TZUTC,
// MSGID and REPLY (JAM gives its subfields there too), without their SOH.
std::vector<std::string> OpeningControlLines(msgbase::MessageArea& area) {
  std::vector<std::string> lines;
  area.RewindText();
  while (!area.AtTextEnd()) {
    const std::string_view line = area.NextLineView(255);
    if (line.empty() || line.front() != kSoh) break;
    lines.emplace_back(line.substr(1));
  }
  return lines;
}

// The value of the first of `lines` named `name` ("TZUTC:", "REPLY:"),
// without the spaces before it; empty without one.
std::string ControlValue(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    if (!line.starts_with(name)) continue;
    std::string_view value = std::string_view(line).substr(name.size());
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return {};
}

// The offset of the TZUTC control line ("-0500", "0100"); empty without a
// sound one.
std::string TzutcOffset(const std::vector<std::string>& lines) {
  std::string offset;
  for (const char c : ControlValue(lines, "TZUTC:").substr(0, 5)) {
    if ((c >= '0' && c <= '9') || (offset.empty() && c == '-')) offset += c;
  }
  const std::size_t digits = offset.size() - (offset.starts_with('-') ? 1 : 0);
  return digits == 4 ? offset : std::string();
}

}  // namespace

OpenResult OpenForReading(std::string_view areaId) {
  OpenResult result;
  if (!msgbase::CreateAreaObject(result.area, areaId)) return result;
  result.knownStore = true;
  result.area->SetAccess(msgbase::AreaAccess::kReadOnly);  // brevmsg never writes
  result.area->OpenArea();
  result.error = result.area->OperationError();
  if (result.error.code != 0) msgbase::DestroyAreaObject(result.area);
  return result;
}

MessageSummary ReadSummary(msgbase::MessageArea& area) {
  const msgbase::MessageHeader h = msgbase::ReadMessageHeader(area);
  MessageSummary s;
  s.charset = FindCharset(area);
  // The date and time are the store's own texts, read from the header: code page 437.
  const MessageCharset pc;
  s.number = h.number;
  s.displayNumber = h.displayNumber;
  s.date = pc.Decode(h.date);
  // The interface's time form is HH:MM; a Squish area also gives the seconds.
  s.time = pc.Decode(std::string_view(h.time).substr(0, 5));
  const std::vector<std::string> control = OpeningControlLines(area);
  s.tzutc = TzutcOffset(control);
  s.msgId = ControlValue(control, "MSGID:");
  s.replyId = ControlValue(control, "REPLY:");
  s.from = s.charset.Decode(h.from);
  s.to = s.charset.Decode(h.to);
  s.subject = s.charset.Decode(h.subject);
  s.orig = h.orig;
  CompleteOrigin(area, s);
  s.dest = h.dest;
  s.replyTo = h.replyTo;
  s.firstReply = h.firstReply;
  s.nextReply = h.nextReply;
  const msgbase::MessageFlags& f = h.flags;
  const std::pair<bool, const char*> flags[] = {
      {f.isPrivate, "private"}, {f.crash, "crash"},        {f.received, "received"},
      {f.sent, "sent"},         {f.fileAttach, "file"},    {f.killSent, "kill"},
      {f.local, "local"},       {f.hold, "hold"},          {f.direct, "direct"},
      {f.fileRequest, "freq"},  {f.receiptRequest, "rrq"}, {f.isReceipt, "receipt"},
      {f.auditRequest, "arq"},
  };
  for (const auto& [set, name] : flags) {
    if (set) s.attributes.emplace_back(name);
  }
  return s;
}

StoredBody ReadStoredBody(msgbase::MessageArea& area, const MessageCharset& charset) {
  StoredBody body;
  RawLines(area, body);
  std::vector<StoredBody::Line> raw;
  raw.swap(body.lines);
  body.lines.reserve(raw.size());
  // SEEN-BY lines among the control lines before the text go behind the
  // text's last line (the origin line of an echomail message).
  std::vector<StoredBody::Line> leadingSeenBy;
  bool beforeText = true;
  std::size_t textEnd = 0;  // just after the last line of the text itself
  for (const StoredBody::Line& line : raw) {
    const std::string_view bytes = body.Bytes(line);
    if (!bytes.empty() && bytes.front() == kSoh) {
      body.lines.push_back({true, line.from + 1, line.size - 1});
      continue;
    }
    if (beforeText && IsSeenBy(bytes)) {
      leadingSeenBy.push_back(line);
      continue;
    }
    beforeText = false;
    StoredBody::Line rest = line;
    for (std::size_t softCr; charset.SoftCrEndsLines() &&
                             (softCr = body.Bytes(rest).find(kSoftCr)) != std::string_view::npos;) {
      body.lines.push_back({false, rest.from, softCr});
      rest.from += softCr + 1;
      rest.size -= softCr + 1;
    }
    body.lines.push_back(rest);
    textEnd = body.lines.size();
  }
  body.lines.insert(body.lines.begin() + static_cast<std::ptrdiff_t>(textEnd),
                    leadingSeenBy.begin(), leadingSeenBy.end());
  return body;
}

std::vector<BodyLine> ReadBody(msgbase::MessageArea& area, const MessageCharset& charset) {
  const StoredBody stored = ReadStoredBody(area, charset);
  std::vector<BodyLine> body;
  body.reserve(stored.lines.size());
  for (const StoredBody::Line& line : stored.lines) {
    body.push_back({line.control, charset.Decode(stored.Bytes(line))});
  }
  return body;
}

bool FindExactly(msgbase::MessageArea& area, std::int64_t number) {
  const auto wanted = static_cast<std::uint32_t>(number);
  // A JAM area knows the number of the message only once its header is read.
  const auto isWanted = [&] {
    area.ReadHeader();
    return static_cast<std::uint32_t>(area.MsgNumber()) == wanted;
  };
  if (number >= 1 && number <= std::numeric_limits<std::int32_t>::max()) {
    area.FindFrom(static_cast<std::int32_t>(number));
    if (area.FindOk() && isWanted()) return true;
  }
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    if (isWanted()) return true;
  }
  return false;
}

}  // namespace reader
