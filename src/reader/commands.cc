#include "reader/commands.h"

#include <charconv>
#include <ostream>

#include "core/address.h"
#include "core/text.h"
#include "platform/dos_error.h"
#include "reader/display_text.h"
#include "reader/message_view.h"

namespace reader {

namespace {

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

std::string JsonList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += JsonString(texts[i]);
  }
  return out + "]";
}

// The header fields as JSON members, without the braces.
std::string JsonSummaryMembers(const MessageSummary& s) {
  return "\"number\":" + std::to_string(s.number) +
         ",\"display\":" + std::to_string(s.displayNumber) + ",\"date\":" + JsonString(s.date) +
         ",\"time\":" + JsonString(s.time) + ",\"from\":" + JsonString(s.from) +
         ",\"to\":" + JsonString(s.to) + ",\"subject\":" + JsonString(s.subject) +
         ",\"orig\":" + JsonString(AddressOrEmpty(s.orig)) +
         ",\"dest\":" + JsonString(AddressOrEmpty(s.dest)) +
         ",\"attributes\":" + JsonList(s.attributes);
}

std::string ListLine(const MessageSummary& s) {
  std::string number = core::PadLeft(core::LongToStr(s.number), ' ', 6);
  if (s.displayNumber != s.number) number += " (#" + core::LongToStr(s.displayNumber) + ")";
  std::string line = number + "  " + s.date + " " + s.time + "  " +
                     TerminalText(core::PadRight(s.from, ' ', 20)) + " " +
                     TerminalText(core::PadRight(s.to, ' ', 20)) + " " + TerminalText(s.subject);
  if (!s.attributes.empty()) line += "  [" + JoinedFlags(s.attributes) + "]";
  return line;
}

void PrintHeader(const MessageSummary& s, std::ostream& out) {
  auto withAddress = [](const std::string& name, const core::FidoAddress& a) {
    std::string text = TerminalText(name);
    std::string address = AddressOrEmpty(a);
    if (!address.empty()) text += " (" + address + ")";
    return text;
  };
  out << "Message: " << s.number;
  if (s.displayNumber != s.number) out << " (#" << s.displayNumber << ")";
  out << "\nFrom:    " << withAddress(s.from, s.orig) << "\nTo:      " << withAddress(s.to, s.dest)
      << "\nSubject: " << TerminalText(s.subject) << "\nDate:    " << s.date << " " << s.time
      << "\n";
  if (!s.attributes.empty()) out << "Flags:   " << JoinedFlags(s.attributes) << "\n";
}

bool ParseNumber(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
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
      error = "unknown option " + arg;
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
    error = "unknown command " + options.command;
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
        error = "not a message number: " + positional[i];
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
  OpenResult opened = OpenForReading(options.areaId);
  if (!opened.knownStore) {
    err << "brevmsg: " << options.areaId
        << ": an area begins with F (*.MSG), J (JAM) or S (Squish), followed by its path\n";
    return kExitUsage;
  }
  if (!opened.area) {
    err << "brevmsg: cannot open area " << options.areaId << ": "
        << msgbase::ErrorWordText(opened.error) << "\n";
    return kExitFailure;
  }
  msgbase::MessageArea& area = *opened.area;
  int exitCode = kExitOk;

  if (options.command == "count") {
    std::int32_t count = area.MessageCount();
    std::int32_t highest = area.HighestNumber();
    if (options.json) {
      out << "{\"area\":" << JsonString(options.areaId) << ",\"count\":" << count
          << ",\"highest\":" << highest << "}\n";
    } else {
      out << count << (count == 1 ? " message" : " messages") << ", highest number " << highest
          << "\n";
    }
  } else if (options.command == "list") {
    for (area.FindFrom(1); area.FindOk(); area.FindNext()) {
      MessageSummary s = ReadSummary(area);
      if (options.json) {
        out << "{" << JsonSummaryMembers(s) << "}\n";
      } else {
        out << ListLine(s) << "\n";
      }
    }
  } else {
    bool first = true;
    for (long number : options.numbers) {
      if (!FindExactly(area, static_cast<std::int32_t>(number))) {
        err << "brevmsg: no message " << number << " in area " << options.areaId << "\n";
        exitCode = kExitFailure;
        continue;
      }
      MessageSummary s = ReadSummary(area);
      if (options.json) {
        MessageBody body = ReadBody(area);
        out << "{" << JsonSummaryMembers(s) << ",\"msgid\":" << JsonString(area.MsgIdText())
            << ",\"kludges\":" << JsonList(body.controlLines)
            << ",\"lines\":" << JsonList(body.textLines) << "}\n";
        continue;
      }
      if (!first) out << "\n";
      first = false;
      PrintHeader(s, out);
      out << std::string(static_cast<std::size_t>(options.width), '-') << "\n";
      for (const auto& line :
           WrappedLines(area, static_cast<std::uint16_t>(options.width), options.kludges)) {
        out << TerminalText(line) << "\n";
      }
    }
  }
  msgbase::CloseAreaById(opened.area);
  return exitCode;
}

}  // namespace reader
