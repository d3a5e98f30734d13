#include "reader/commands.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <ostream>

#include "core/address.h"
#include "core/replaced_file.h"
#include "core/text.h"
#include "platform/env.h"
#include "reader/area_finder.h"
#include "reader/charset.h"
#include "reader/display_text.h"
#include "reader/last_read.h"
#include "reader/line_wrap.h"
#include "reader/mbox_export.h"
#include "reader/message_view.h"
#include "reader/open_failure.h"
#include "reader/thread_view.h"

namespace reader {

namespace {

// Lines of `show` one short of the terminal width, so none wraps; 79 without
// a terminal. A message line holds at most 255 characters.
std::size_t TextWidth(const Options& options) {
  if (options.columns > 1) return static_cast<std::size_t>(std::min(options.columns - 1, 255));
  return 79;
}

// Gives numbers, addresses and flag names the type of decoded message text, so that both can be
// joined in one line before it is cut.
std::u32string Ascii(std::string_view text) { return MessageCharset().Decode(text); }

// Local and echomail messages carry no address of their own (a store may
// still fill in its default zone): only a net, node or point makes one.
std::string AddressOrEmpty(const core::FidoAddress& a) {
  if (a.Net == 0 && a.Node == 0 && a.Point == 0) return {};
  return core::AddressText(a);
}

std::string JoinedFlags(const std::vector<std::string>& attributes) {
  std::string joined;
  for (const auto& name : attributes) {
    if (!joined.empty()) joined += ' ';
    joined += name;
  }
  return joined;
}

// A template because the lists hold either decoded text or byte strings; the element type picks
// the JsonString overload. An empty list gives [].
template <typename Texts>
std::string JsonList(const Texts& texts) {
  std::string out = "[";
  bool first = true;
  for (const auto& text : texts) {
    if (!first) out += ',';
    first = false;
    out += JsonString(text);
  }
  return out + "]";
}

// YYYY-MM-DD HH:MM, as a reader everywhere reads it (01-02-27 is the first
// of February to a Dutch sysop); the stored text where it holds no date.
std::u32string ShownDate(const MessageSummary& s) {
  const std::string iso = IsoDateOf(s);
  return (iso.empty() ? s.date : Ascii(iso)) + U' ' + s.time;
}

// ISO 8601: the local time as stored, with the TZUTC offset when the
// message has one; empty where the header holds no date.
std::string IsoDateTime(const MessageSummary& s) {
  const std::string iso = IsoDateOf(s);
  if (iso.empty()) return {};
  std::string time;
  for (const char32_t c : s.time) time += static_cast<char>(c);
  std::string text = iso + "T" + time;
  if (s.tzutc.size() >= 4) {
    const bool west = s.tzutc.front() == '-';
    const std::string digits = s.tzutc.substr(west ? 1 : 0);
    text += (west ? "-" : "+") + digits.substr(0, 2) + ":" + digits.substr(2, 2);
  }
  return text;
}

// The header fields as JSON members, without the braces.
std::string JsonSummaryMembers(const MessageSummary& s) {
  return "\"number\":" + std::to_string(s.number) +
         ",\"display\":" + std::to_string(s.displayNumber) + ",\"date\":" + JsonString(s.date) +
         ",\"iso_date\":" + JsonString(Ascii(IsoDateTime(s))) + ",\"time\":" + JsonString(s.time) +
         ",\"from\":" + JsonString(s.from) + ",\"to\":" + JsonString(s.to) +
         ",\"subject\":" + JsonString(s.subject) +
         ",\"orig\":" + JsonString(Ascii(AddressOrEmpty(s.orig))) +
         ",\"orig_from\":" + JsonString(Ascii(s.origSource)) +
         ",\"dest\":" + JsonString(Ascii(AddressOrEmpty(s.dest))) +
         ",\"replyTo\":" + std::to_string(s.replyTo) +
         ",\"firstReply\":" + std::to_string(s.firstReply) +
         ",\"nextReply\":" + std::to_string(s.nextReply) +
         ",\"attributes\":" + JsonList(s.attributes) +
         ",\"charset\":" + JsonString(s.charset.Name());
}

// A column of at least `width` characters, filled on the right; longer
// texts are cut, as the columns of a list are.
std::u32string Column(std::u32string text, std::size_t width) {
  text.resize(width, U' ');
  return text;
}

// A number right-aligned in at least `width` places; never cut.
std::string RightAligned(std::int64_t number, std::size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// One message a line; `indent` goes before the subject (a reply's depth in
// a thread). On a terminal the line takes one row of it: the flags are kept
// whole at its end, the subject takes the room left, and where that is
// short the name columns give up to half their width to it.
std::string ListLine(const MessageSummary& s, const Options& options,
                     const std::u32string& indent = {}) {
  std::string number = RightAligned(s.number, 6);
  if (s.displayNumber != s.number) number += " (#" + std::to_string(s.displayNumber) + ")";
  const std::u32string head = Ascii(number + "  ") + ShownDate(s) + U"  ";
  const std::u32string subject = indent + s.subject;
  const std::u32string flags =
      s.attributes.empty() ? U"" : Ascii("  [" + JoinedFlags(s.attributes) + "]");
  const auto names = [&](std::size_t width) {
    return Column(s.from, width) + U' ' + Column(s.to, width) + U' ';
  };
  if (options.columns <= 1) return TerminalText(head + names(20) + subject + flags);

  const std::size_t width = TextWidth(options);
  const std::size_t fixed = head.size() + flags.size() + 2;
  const std::size_t room = width > fixed ? width - fixed : 0;  // names and subject
  std::size_t nameWidth = 20;
  if (40 + subject.size() > room) {
    const std::size_t wanted = std::min<std::size_t>(subject.size(), 20);
    nameWidth = std::clamp<std::size_t>(room > wanted ? (room - wanted) / 2 : 0, 10, 20);
  }
  std::u32string body = head + names(nameWidth) + subject;
  body.resize(std::min(body.size(), width > flags.size() ? width - flags.size() : 0));
  while (!body.empty() && body.back() == U' ') body.pop_back();
  return TerminalText(body + flags);
}

// Zero stands for no link and is skipped: replyTo 12 and nextReply 15 give "reply to 12, next
// reply 15". With no links the text is empty and PrintHeader leaves the line out.
std::string Links(const MessageSummary& s) {
  std::string links;
  auto add = [&](const char* what, std::int32_t number) {
    if (number == 0) return;
    if (!links.empty()) links += ", ";
    links += what + std::to_string(number);
  };
  add("reply to ", s.replyTo);
  add("first reply ", s.firstReply);
  add("next reply ", s.nextReply);
  return links;
}

// The header lines of show, appended to `out`.
void AppendHeader(const MessageSummary& s, std::string& out) {
  auto withAddress = [](const std::u32string& name, const core::FidoAddress& a) {
    std::string text = TerminalText(name);
    std::string address = AddressOrEmpty(a);
    if (!address.empty()) text += " (" + address + ")";
    return text;
  };
  out += "Message: " + std::to_string(s.number);
  if (s.displayNumber != s.number) out += " (#" + std::to_string(s.displayNumber) + ")";
  out += "\nFrom:    " + withAddress(s.from, s.orig) + "\nTo:      " + withAddress(s.to, s.dest) +
         "\nSubject: " + TerminalText(s.subject) + "\nDate:    " + TerminalText(ShownDate(s)) +
         (s.tzutc.empty() ? "" : " " + s.tzutc) + "\n";
  if (!s.attributes.empty()) out += "Flags:   " + JoinedFlags(s.attributes) + "\n";
  if (std::string links = Links(s); !links.empty()) out += "Links:   " + links + "\n";
}

// Whether the bytes are all printable ASCII (space to tilde).
bool IsPrintableAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// One line of the text, wrapped to `width`. A line of printable ASCII that
// fits, in a character set that keeps it, is what decoding, wrapping and
// making it printable would give: its bytes without the trailing blanks.
void ShowLine(std::string_view prefix, std::string_view bytes, const MessageCharset& charset,
              std::size_t width, std::string& out) {
  if (charset.KeepsPrintableAscii() && IsPrintableAscii(bytes)) {
    std::size_t kept = bytes.size();
    while (kept > 0 && bytes[kept - 1] == ' ') --kept;
    if (prefix.size() + kept <= width) {
      out.append(prefix).append(bytes.substr(0, kept)) += '\n';
      return;
    }
  }
  for (const std::u32string& piece : WrapLine(Ascii(prefix) + charset.Decode(bytes), width)) {
    out.append(TerminalText(piece)) += '\n';
  }
}

void ShowMessage(msgbase::MessageArea& area, const Options& options, std::ostream& out) {
  MessageSummary s = ReadSummary(area);
  if (!options.json) {
    const StoredBody body = ReadStoredBody(area, s.charset);
    std::string text;
    text.reserve(body.bytes.size() + 1024);  // the header, the rule and the line ends
    AppendHeader(s, text);
    const std::size_t width = TextWidth(options);
    text.append(width, '-') += '\n';
    for (const StoredBody::Line& line : body.lines) {
      if (line.control && !options.kludges) continue;
      // Control lines are shown with a leading '@', as readers do.
      ShowLine(line.control ? "@" : "", body.Bytes(line), s.charset, width, text);
    }
    out << text;
    return;
  }
  std::vector<std::u32string> kludges, lines;
  for (BodyLine& line : ReadBody(area, s.charset)) {
    (line.control ? kludges : lines).push_back(std::move(line.text));
  }
  out << "{" << JsonSummaryMembers(s)
      << ",\"msgid\":" << JsonString(s.charset.Decode(area.MsgIdText()))
      << ",\"kludges\":" << JsonList(kludges) << ",\"lines\":" << JsonList(lines) << "}\n";
}

// The first line of the message's text (control lines apart) that holds
// `searched`; nothing when none does.
std::optional<std::u32string> FirstMatch(msgbase::MessageArea& area, const MessageSummary& s,
                                         std::u32string_view searched) {
  for (const BodyLine& line : ReadBody(area, s.charset)) {
    if (!line.control && ContainsFolded(line.text, searched)) return line.text;
  }
  return std::nullopt;
}

// Calls `visit` for each message of the area that passes the filters and,
// when a range is given, lies in it, in the area's order.
template <typename Visit>
void ForEachChosen(msgbase::MessageArea& area, const Options& options,
                   const std::optional<Pick>& range, Visit visit) {
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    MessageSummary s = ReadSummary(area);
    if (range && (s.number < range->first || s.number > range->last)) continue;
    if (PassesFilters(s, options.filters)) visit(s);
  }
}

// The numbers of the messages that `pick` (a range, or last) takes without
// filters, in the area's order: only each message's number is read (a JAM
// area knows it from the header), and for last only that of the last
// message: the messages are counted, and the area moved to the last of them
// (a store's bookmark may need the header read, and a *.MSG area cannot
// move back from past its end).
std::vector<std::int64_t> NumbersTaken(msgbase::MessageArea& area, const Pick& pick) {
  const auto number = [&area] {
    area.ReadHeader();
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(area.MsgNumber()));
  };
  std::vector<std::int64_t> taken;
  if (pick.newest) {
    std::int64_t count = 0;
    for (area.FindFrom(1); area.FindOk(); area.FindNext()) ++count;
    if (count == 0) return taken;
    area.FindFrom(1);
    for (std::int64_t i = 1; i < count && area.FindOk(); ++i) area.FindNext();
    if (area.FindOk()) taken.push_back(number());
    return taken;
  }
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
    const std::int64_t n = number();
    if (n >= pick.first && n <= pick.last) taken.push_back(n);
  }
  return taken;
}

// Ranges and last become the numbers of the messages they take, in the
// order given; a single number stays as typed, so that one that is not
// there is named. Without a pick (export), every message that passes the
// filters.
std::vector<std::int64_t> ChosenNumbers(msgbase::MessageArea& area, const Options& options,
                                        std::ostream& err, int& exitCode) {
  std::vector<std::int64_t> numbers;
  if (options.picks.empty()) {
    ForEachChosen(area, options, std::nullopt,
                  [&](const MessageSummary& s) { numbers.push_back(s.number); });
  }
  for (const Pick& pick : options.picks) {
    if (pick.Single() && !options.filters.Any()) {
      numbers.push_back(pick.first);
      continue;
    }
    std::vector<std::int64_t> taken;
    if (options.filters.Any()) {
      ForEachChosen(area, options, pick.newest ? std::nullopt : std::optional<Pick>(pick),
                    [&](const MessageSummary& s) { taken.push_back(s.number); });
      if (pick.newest && !taken.empty()) taken.erase(taken.begin(), taken.end() - 1);
    } else {
      taken = NumbersTaken(area, pick);
    }
    if (taken.empty() && pick.newest) {
      err << "brevmsg: no message in area " << ShownArgument(options.areaId) << "\n";
      exitCode = kExitFailure;
    }
    numbers.insert(numbers.end(), taken.begin(), taken.end());
  }
  return numbers;
}

// Makes message `number` current for reading its text; false, with the
// reason told, when there is none or it cannot be read.
bool FoundReadable(msgbase::MessageArea& area, std::int64_t number, const Options& options,
                   std::ostream& err) {
  if (!FindExactly(area, number)) {
    err << "brevmsg: no message " << number << " in area " << ShownArgument(options.areaId) << "\n";
    return false;
  }
  if (const msgbase::OwnedError unread = area.MessageReadError(); unread.code != 0) {
    err << "brevmsg: message " << number << " of area " << ShownArgument(options.areaId)
        << " cannot be read: " << msgbase::ErrorWordText(unread) << "\n";
    return false;
  }
  return true;
}

void WarnIfCut(msgbase::MessageArea& area, std::int64_t number, std::ostream& err) {
  if (area.TextWasCut()) {
    err << "brevmsg: warning: message " << number << " is longer than 16 MiB; only its "
        << "first 16 MiB are shown\n";
  }
}

// brevmsg export: the chosen messages as one mbox, to `out` or written
// whole into the file -o names (a failure leaves that file as it was).
int ExportMessages(msgbase::MessageArea& area, const Options& options, std::ostream& out,
                   std::ostream& err) {
  int exitCode = kExitOk;
  std::string mbox;
  for (const std::int64_t number : ChosenNumbers(area, options, err, exitCode)) {
    if (!FoundReadable(area, number, options, err)) {
      exitCode = kExitFailure;
      continue;
    }
    const MessageSummary s = ReadSummary(area);
    mbox += MboxMessage(s, ReadBody(area, s.charset));
    WarnIfCut(area, number, err);
  }
  if (options.outputFile.empty()) {
    out << mbox;
    return exitCode;
  }
  if (const std::optional<core::FileFailure> failure =
          core::WriteReplacingFile(options.outputFile, mbox)) {
    err << "brevmsg: cannot write " << ShownArgument(options.outputFile) << ": "
        << platform::DosErrorMeaning(failure->code) << " " << failure->operation
        << " it; it is as it was\n";
    return kExitFailure;
  }
  return exitCode;
}

// What list shows; the base header's own count can lag behind it (a
// tosser writes it back later, a writer stopped half-way).
std::int64_t CountedMessages(msgbase::MessageArea& area) {
  std::int64_t count = 0;
  for (area.FindFrom(1); area.FindOk(); area.FindNext()) ++count;
  return count;
}

// brevmsg areas: every base under the directory, with its message count;
// one that does not open is told and the others still listed.
int ListAreas(const Options& options, std::ostream& out, std::ostream& err) {
  std::string hostDir;
  platform::DosError error = platform::CurrentEnv().ResolvePath(options.areaId, hostDir);
  FoundAreas found;
  if (error == 0) error = FindAreas(hostDir, found);
  if (error != 0) {
    err << "brevmsg: " << ShownArgument(options.areaId) << ": not a directory that can be read ("
        << platform::DosErrorMeaning(error) << ")\n";
    return kExitFailure;
  }
  int exitCode = kExitOk;
  if (found.areas.empty()) {
    err << "brevmsg: no message base under " << ShownArgument(options.areaId) << "\n";
  }
  for (const std::string& unreadable : found.unreadable) {
    err << "brevmsg: warning: " << ShownArgument(unreadable) << "; not searched\n";
  }
  for (const std::string& areaId : found.areas) {
    OpenResult opened = OpenForReading(areaId);
    if (!opened.area) {
      err << OpenFailureText(areaId, opened.error);
      exitCode = kExitFailure;
      continue;
    }
    const std::int64_t count = CountedMessages(*opened.area);
    msgbase::CloseAreaById(opened.area);
    if (options.json) {
      out << "{\"area\":" << JsonString(MessageCharset::Utf8().Decode(areaId))
          << ",\"count\":" << count << "}\n";
    } else {
      out << RightAligned(count, 6) << "  " << ShownArgument(areaId) << "\n";
    }
  }
  return exitCode;
}

}  // namespace

std::string UsageText() {
  return "Usage: brevmsg list AREA [N-M] [FILTERS] [--json]\n"
         "       brevmsg show AREA N|N-M|last... [FILTERS] [--json] [--kludges]\n"
         "       brevmsg search AREA TEXT [FILTERS] [--json]\n"
         "       brevmsg thread AREA N [--json]\n"
         "       brevmsg count AREA [--json]\n"
         "       brevmsg areas DIR [--json]\n"
         "       brevmsg export AREA [N|N-M|last...] [FILTERS] --mbox [-o FILE]\n"
         "       brevmsg post AREA --from NAME --to NAME --subject TEXT [--kind local|echo|net]\n"
         "            [--orig ADDR] [--dest ADDR] [--private] [--origin TEXT] [--tzutc]\n"
         "            [--chrs] [--charset cp437|utf-8] [--lossy] [--file F] < text\n"
         "FILTERS: --from TEXT, --to TEXT, --subject TEXT (any part, letters in either\n"
         "case), --since DATE, --until DATE (YYYY-MM-DD, the days included), --unread USER\n"
         "(after the user's last-read pointer: the user's number, or in JAM the name).\n"
         "AREA is the store letter and the path: F and a *.MSG directory, J or S and\n"
         "the path and base name of a JAM or Squish base (DOS or host form, e.g.\n"
         "JJ:\\JAM\\PRIVATE or S/srv/bbs/squish/local). areas finds the bases under DIR\n"
         "and counts their messages; thread shows what message N replies to and the\n"
         "replies under it, the message itself marked with >. post saves one new message\n"
         "(text from stdin or --file, in UTF-8 or the locale's set) into an existing area\n"
         "and prints its number; --orig and an echomail's --origin default to the\n"
         "address and BBS name of BREVLIN.CFG in the current directory. Only post writes.\n";
}

namespace {

// One filter and its value into the options; false with the problem.
bool ParseFilter(const std::string& arg, const std::string& value, Options& options,
                 std::string& error) {
  const std::u32string decoded = MessageCharset::Utf8().Decode(value);
  if (arg == "--from") options.filters.from = decoded;
  if (arg == "--to") options.filters.to = decoded;
  if (arg == "--subject") options.filters.subject = decoded;
  if (arg == "--unread") options.filters.unread = value;
  if (arg == "--since" || arg == "--until") {
    if (!IsIsoDate(value)) {
      error = arg + " takes a date YYYY-MM-DD, not " + ShownArgument(value);
      return false;
    }
    (arg == "--since" ? options.filters.since : options.filters.until) = value;
  }
  return true;
}

// The options into `options`, the rest into `positional`, in order.
bool ParseOptions(const std::vector<std::string>& args, Options& options,
                  std::vector<std::string>& positional, bool& anyFilter, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isFilter = arg == "--from" || arg == "--to" || arg == "--subject" ||
                          arg == "--since" || arg == "--until" || arg == "--unread";
    const bool takesValue = isFilter || arg == "-o" || arg == "--output";
    if (takesValue && i + 1 >= args.size()) {
      error = arg + (isFilter ? " needs a value" : " needs the file to write");
      return false;
    }
    if (isFilter) {
      anyFilter = true;
      if (!ParseFilter(arg, args[++i], options, error)) return false;
    } else if (takesValue) {
      options.outputFile = args[++i];
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--kludges") {
      options.kludges = true;
    } else if (arg == "--mbox") {
      options.mbox = true;
    } else if (arg.size() > 1 && arg.substr(0, 2) == "--") {
      error = "unknown option " + ShownArgument(arg);
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  return true;
}

// The message numbers, ranges and last after the area (show, list, export).
bool ParsePicks(const std::vector<std::string>& positional, Options& options, std::string& error) {
  if (options.command == "show" && positional.size() < 3) {
    error = "show needs at least one message number, range or last";
    return false;
  }
  for (std::size_t i = 2; i < positional.size(); ++i) {
    const std::optional<Pick> pick = ParsePick(positional[i]);
    if (!pick) {
      error = "not a message number (0 to 4294967295), range (N-M) or last: " +
              ShownArgument(positional[i]);
      return false;
    }
    options.picks.push_back(*pick);
  }
  if (options.command == "list" &&
      (options.picks.size() > 1 || (!options.picks.empty() && options.picks[0].newest))) {
    error = "list takes one range of numbers (N-M) at most";
    return false;
  }
  return true;
}

// What follows the area, as the command takes it.
bool ParseOperands(const std::vector<std::string>& positional, Options& options,
                   std::string& error) {
  const std::string& command = options.command;
  if (command == "show" || command == "list" || command == "export") {
    return ParsePicks(positional, options, error);
  }
  if (command == "thread") {
    const std::optional<Pick> pick =
        positional.size() == 3 ? ParsePick(positional[2]) : std::nullopt;
    if (!pick || !pick->Single()) {
      error = "thread needs one message number";
      return false;
    }
    options.picks.push_back(*pick);
    return true;
  }
  if (command == "search") {
    if (positional.size() != 3) {
      error = "search needs the text to look for";
      return false;
    }
    options.searched = MessageCharset::Utf8().Decode(positional[2]);
    return true;
  }
  if (positional.size() > 2) {
    error = "too many arguments";
    return false;
  }
  return true;
}

// The options that go with some commands only; the problem, or empty.
std::string MisplacedOption(const Options& options, bool anyFilter) {
  const std::string& command = options.command;
  if (anyFilter && (command == "count" || command == "areas" || command == "thread")) {
    return command + " takes no filters";
  }
  if (options.kludges && command != "show") return "--kludges goes with show";
  if (command == "export" && !options.mbox) return "export needs the form to write: --mbox";
  if ((options.mbox || !options.outputFile.empty()) && command != "export") {
    return "--mbox and -o go with export";
  }
  if (options.json && command == "export") return "export writes mbox, not JSON";
  return {};
}

bool IsReadingCommand(const std::string& command) {
  for (const char* known : {"list", "show", "count", "search", "areas", "thread", "export"}) {
    if (command == known) return true;
  }
  return false;
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
  // post has options of its own (--from names the sender there): they
  // follow the command.
  if (!args.empty() && args[0] == "post") {
    options.command = "post";
    return ParsePostArguments({args.begin() + 1, args.end()}, options.post, error);
  }
  std::vector<std::string> positional;
  bool anyFilter = false;
  if (!ParseOptions(args, options, positional, anyFilter, error)) return false;
  if (positional.empty()) {
    error = "no command given";
    return false;
  }
  options.command = positional[0];
  if (!IsReadingCommand(options.command)) {
    error = options.command == "post" ? "post comes first, its options after it"
                                      : "unknown command " + ShownArgument(options.command);
    return false;
  }
  if (positional.size() < 2) {
    error = options.command == "areas" ? "no directory given" : "no area given";
    return false;
  }
  options.areaId = positional[1];
  if (!ParseOperands(positional, options, error)) return false;
  error = MisplacedOption(options, anyFilter);
  return error.empty();
}

namespace {

int CountMessages(msgbase::MessageArea& area, const Options& options, std::ostream& out) {
  const std::int64_t count = CountedMessages(area);
  const std::int32_t headerCount = area.MessageCount();
  const std::int32_t highest = area.HighestNumber();
  if (options.json) {
    out << "{\"area\":" << JsonString(MessageCharset::Utf8().Decode(options.areaId))
        << ",\"count\":" << count << ",\"highest\":" << highest;
    if (headerCount != count) out << ",\"header_count\":" << headerCount;
    out << "}\n";
  } else {
    out << count << (count == 1 ? " message" : " messages");
    if (headerCount != count) out << " (the base header says " << headerCount << ")";
    out << ", highest number " << highest << "\n";
  }
  return kExitOk;
}

int ListMessages(msgbase::MessageArea& area, const Options& options, std::ostream& out) {
  const std::optional<Pick> range =
      options.picks.empty() ? std::nullopt : std::optional<Pick>(options.picks[0]);
  ForEachChosen(area, options, range, [&](const MessageSummary& s) {
    if (options.json) {
      out << "{" << JsonSummaryMembers(s) << "}\n";
    } else {
      out << ListLine(s, options) << "\n";
    }
  });
  return kExitOk;
}

int ShowThread(msgbase::MessageArea& area, const Options& options, std::ostream& out,
               std::ostream& err) {
  const std::vector<ThreadLine> thread = ThreadOf(area, options.picks[0].first);
  if (thread.empty()) {
    err << "brevmsg: no message " << options.picks[0].first << " in area "
        << ShownArgument(options.areaId) << "\n";
    return kExitFailure;
  }
  Options narrower = options;  // room for the mark before each line
  if (narrower.columns > 3) narrower.columns -= 2;
  for (const ThreadLine& line : thread) {
    if (options.json) {
      out << "{" << JsonSummaryMembers(line.summary) << ",\"depth\":" << line.depth
          << ",\"asked\":" << (line.asked ? "true" : "false") << "}\n";
    } else {
      out << (line.asked ? "> " : "  ")
          << ListLine(line.summary, narrower,
                      std::u32string(2 * static_cast<std::size_t>(line.depth), U' '))
          << "\n";
    }
  }
  return kExitOk;
}

int SearchMessages(msgbase::MessageArea& area, const Options& options, std::ostream& out) {
  ForEachChosen(area, options, std::nullopt, [&](const MessageSummary& s) {
    const std::optional<std::u32string> match = FirstMatch(area, s, options.searched);
    if (!match) return;
    if (options.json) {
      out << "{" << JsonSummaryMembers(s) << ",\"match\":" << JsonString(*match) << "}\n";
    } else {
      out << ListLine(s, options) << "\n    " << TerminalText(*match) << "\n";
    }
  });
  return kExitOk;
}

int ShowMessages(msgbase::MessageArea& area, const Options& options, std::ostream& out,
                 std::ostream& err) {
  int exitCode = kExitOk;
  bool first = true;
  for (const std::int64_t number : ChosenNumbers(area, options, err, exitCode)) {
    if (!FoundReadable(area, number, options, err)) {
      exitCode = kExitFailure;
      continue;
    }
    if (!first && !options.json) out << "\n";
    first = false;
    ShowMessage(area, options, out);
    WarnIfCut(area, number, err);
  }
  return exitCode;
}

// --unread: the user's last-read pointer into the filters; false, with the
// reason told, when it cannot be had.
bool ReadUnreadPointer(msgbase::MessageArea& area, Options& options, std::ostream& err) {
  if (options.filters.unread.empty()) return true;
  const LastRead lastRead = ReadLastRead(area, options.areaId, options.filters.unread);
  const std::string where =
      ShownArgument(options.areaId) + ", --unread " + ShownArgument(options.filters.unread);
  if (!lastRead.problem.empty()) {
    err << "brevmsg: " << where << ": " << lastRead.problem << "\n";
    return false;
  }
  if (!lastRead.note.empty()) err << "brevmsg: warning: " << where << ": " << lastRead.note << "\n";
  options.filters.readUpTo = lastRead.number;
  return true;
}

// The area's own command on the open area.
int RunOnArea(msgbase::MessageArea& area, Options& options, std::ostream& out, std::ostream& err) {
  err << TwinSpellingWarnings(area);
  if (!ReadUnreadPointer(area, options, err)) return kExitFailure;
  if (options.command == "count") return CountMessages(area, options, out);
  if (options.command == "list") return ListMessages(area, options, out);
  if (options.command == "thread") return ShowThread(area, options, out, err);
  if (options.command == "export") return ExportMessages(area, options, out, err);
  if (options.command == "search") return SearchMessages(area, options, out);
  return ShowMessages(area, options, out, err);
}

}  // namespace

int RunCommand(const Options& given, std::ostream& out, std::ostream& err) {
  Options options = given;
  if (options.command == "areas") return ListAreas(options, out, err);
  if (std::string tooLong = PathTooLongText(options.areaId); !tooLong.empty()) {
    err << tooLong;
    return kExitUsage;
  }
  OpenResult opened = OpenForReading(options.areaId);
  if (!opened.knownStore) {
    err << NotAnAreaText(options.areaId);
    return kExitUsage;
  }
  if (!opened.area) {
    err << OpenFailureText(options.areaId, opened.error);
    return kExitFailure;
  }
  const int exitCode = RunOnArea(*opened.area, options, out, err);
  msgbase::CloseAreaById(opened.area);
  return exitCode;
}

}  // namespace reader
