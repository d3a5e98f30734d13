#include "reader/commands.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <ostream>

#include "core/address.h"
#include "core/text.h"
#include "reader/charset.h"
#include "reader/display_text.h"
#include "reader/line_wrap.h"
#include "reader/message_view.h"
#include "reader/open_failure.h"

namespace reader {

namespace {

// Lines of `show` one short of the terminal width, so none wraps; 79 without
// a terminal. A message line holds at most 255 characters.
std::size_t TextWidth(const Options& options) {
  if (options.columns > 1) return static_cast<std::size_t>(std::min(options.columns - 1, 255));
  return 79;
}

// Text the user gave (an area, a number), shown back to them.
std::string ShownArgument(std::string_view arg) {
  return TerminalText(MessageCharset::Utf8().Decode(arg));
}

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

// The header fields as JSON members, without the braces.
std::string JsonSummaryMembers(const MessageSummary& s) {
  return "\"number\":" + std::to_string(s.number) +
         ",\"display\":" + std::to_string(s.displayNumber) + ",\"date\":" + JsonString(s.date) +
         ",\"time\":" + JsonString(s.time) + ",\"from\":" + JsonString(s.from) +
         ",\"to\":" + JsonString(s.to) + ",\"subject\":" + JsonString(s.subject) +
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

std::string ListLine(const MessageSummary& s, const Options& options) {
  std::string number = RightAligned(s.number, 6);
  if (s.displayNumber != s.number) number += " (#" + std::to_string(s.displayNumber) + ")";
  std::u32string line = Ascii(number + "  ") + s.date + U' ' + s.time + U"  " + Column(s.from, 20) +
                        U' ' + Column(s.to, 20) + U' ' + s.subject;
  if (!s.attributes.empty()) line += Ascii("  [" + JoinedFlags(s.attributes) + "]");
  // On a terminal every message takes one line of it.
  if (options.columns > 1) line = line.substr(0, TextWidth(options));
  return TerminalText(line);
}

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

void PrintHeader(const MessageSummary& s, std::ostream& out) {
  auto withAddress = [](const std::u32string& name, const core::FidoAddress& a) {
    std::string text = TerminalText(name);
    std::string address = AddressOrEmpty(a);
    if (!address.empty()) text += " (" + address + ")";
    return text;
  };
  out << "Message: " << s.number;
  if (s.displayNumber != s.number) out << " (#" << s.displayNumber << ")";
  out << "\nFrom:    " << withAddress(s.from, s.orig) << "\nTo:      " << withAddress(s.to, s.dest)
      << "\nSubject: " << TerminalText(s.subject) << "\nDate:    " << TerminalText(s.date) << " "
      << TerminalText(s.time) << "\n";
  if (!s.attributes.empty()) out << "Flags:   " << JoinedFlags(s.attributes) << "\n";
  if (std::string links = Links(s); !links.empty()) out << "Links:   " << links << "\n";
}

void ShowMessage(msgbase::MessageArea& area, const Options& options, std::ostream& out) {
  MessageSummary s = ReadSummary(area);
  std::vector<BodyLine> body = ReadBody(area, s.charset);
  if (options.json) {
    std::vector<std::u32string> kludges, lines;
    for (const BodyLine& line : body) (line.control ? kludges : lines).push_back(line.text);
    out << "{" << JsonSummaryMembers(s)
        << ",\"msgid\":" << JsonString(s.charset.Decode(area.MsgIdText()))
        << ",\"kludges\":" << JsonList(kludges) << ",\"lines\":" << JsonList(lines) << "}\n";
    return;
  }
  PrintHeader(s, out);
  const std::size_t width = TextWidth(options);
  out << std::string(width, '-') << "\n";
  for (const BodyLine& line : body) {
    if (line.control && !options.kludges) continue;
    // Control lines are shown with a leading '@', as readers do.
    for (const std::u32string& piece : WrapLine(line.control ? U'@' + line.text : line.text, width))
      out << TerminalText(piece) << "\n";
  }
}

// A message number as list prints it: 0 to the highest a message area can
// hold (a Squish number is an unsigned 32-bit value).
bool ParseNumber(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0 &&
         value <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

std::string UsageText() {
  return "Usage: brevmsg list AREA [--json]\n"
         "       brevmsg show AREA N... [--json] [--kludges]\n"
         "       brevmsg count AREA [--json]\n"
         "AREA is the store letter and the path: F and a *.MSG directory, J or S and\n"
         "the path and base name of a JAM or Squish base (DOS or host form, e.g.\n"
         "JJ:\\JAM\\PRIVATE or S/srv/bbs/squish/local). It never writes to a base.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
  std::vector<std::string> positional;
  for (const auto& arg : args) {
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--kludges") {
      options.kludges = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg.substr(0, 2) == "--") {
      error = "unknown option " + ShownArgument(arg);
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) {
    error = "no command given";
    return false;
  }
  options.command = positional[0];
  if (options.command != "list" && options.command != "show" && options.command != "count") {
    error = "unknown command " + ShownArgument(options.command);
    return false;
  }
  if (positional.size() < 2) {
    error = "no area given";
    return false;
  }
  options.areaId = positional[1];
  if (options.command == "show") {
    if (positional.size() < 3) {
      error = "show needs at least one message number";
      return false;
    }
    for (std::size_t i = 2; i < positional.size(); ++i) {
      long n = 0;
      if (!ParseNumber(positional[i], n)) {
        error = "not a message number (0 to 4294967295): " + ShownArgument(positional[i]);
        return false;
      }
      options.numbers.push_back(n);
    }
  } else if (positional.size() > 2) {
    error = "too many arguments";
    return false;
  }
  if (options.kludges && options.command != "show") {
    error = "--kludges goes with show";
    return false;
  }
  return true;
}

int RunCommand(const Options& options, std::ostream& out, std::ostream& err) {
  if (std::string tooLong = PathTooLongText(options.areaId); !tooLong.empty()) {
    err << tooLong;
    return kExitUsage;
  }
  OpenResult opened = OpenForReading(options.areaId);
  if (!opened.knownStore) {
    err << "brevmsg: " << ShownArgument(options.areaId)
        << ": an area begins with F (*.MSG), J (JAM) or S (Squish), followed by its path\n";
    return kExitUsage;
  }
  if (!opened.area) {
    err << OpenFailureText(options.areaId, opened.error);
    return kExitFailure;
  }
  msgbase::MessageArea& area = *opened.area;
  int exitCode = kExitOk;
  for (const std::string& twin : msgbase::AreaTwinSpellings(area)) {
    err << "brevmsg: warning: " << ShownArgument(twin)
        << "; other programs may use the other: remove or merge one of them\n";
  }

  if (options.command == "count") {
    // What list shows; the base header's own count can lag behind it (a
    // tosser writes it back later, a writer stopped half-way).
    std::int64_t count = 0;
    for (area.FindFrom(1); area.FindOk(); area.FindNext()) ++count;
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
  } else if (options.command == "list") {
    for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
      MessageSummary s = ReadSummary(area);
      if (options.json) {
        out << "{" << JsonSummaryMembers(s) << "}\n";
      } else {
        out << ListLine(s, options) << "\n";
      }
    }
  } else {
    bool first = true;
    for (long number : options.numbers) {
      if (!FindExactly(area, number)) {
        err << "brevmsg: no message " << number << " in area " << ShownArgument(options.areaId)
            << "\n";
        exitCode = kExitFailure;
        continue;
      }
      if (const msgbase::OwnedError unread = area.MessageReadError(); unread.code != 0) {
        err << "brevmsg: message " << number << " of area " << ShownArgument(options.areaId)
            << " cannot be read: " << msgbase::ErrorWordText(unread) << "\n";
        exitCode = kExitFailure;
        continue;
      }
      if (!first && !options.json) out << "\n";
      first = false;
      ShowMessage(area, options, out);
      if (area.TextWasCut()) {
        err << "brevmsg: warning: message " << number << " is longer than 16 MiB; only its "
            << "first 16 MiB are shown\n";
      }
    }
  }
  msgbase::CloseAreaById(opened.area);
  return exitCode;
}

}  // namespace reader
