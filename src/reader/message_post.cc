/*
 * Turns the arguments of the post command into a request and saves the message it describes in an
 * area. ParsePostArguments fills the PostRequest; RunPost then carries an Outgoing through
 * Complete, ReadInput and Encode before it touches the area, so that a refused text or name leaves
 * the base as it was. Only with the area open does it take a MSGID serial, add the control and
 * closing lines, and save. The helpers report a refusal by returning false with the reason in a
 * string, which RunPost prints.
 */
#include "reader/message_post.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>

#include "core/colour_code.h"
#include "core/file_layer.h"
#include "core/text.h"
#include "core/version.h"
#include "msgbase/message_area.h"
#include "msgbase/msgid_serial.h"
#include "msgbase/outgoing_message.h"
#include "platform/cp437.h"
#include "platform/env.h"
#include "reader/charset.h"
#include "reader/commands.h"
#include "reader/display_text.h"
#include "reader/open_failure.h"
#include "stats/config_record.h"

namespace reader {

namespace {

// A packet's header keeps 36 bytes for a name and 72 for the subject, each
// with its NUL: what goes beyond would be cut on the way.
constexpr std::size_t kNameLength = 35;
constexpr std::size_t kSubjectLength = 71;
// What brevmsg and the stores read of one text.
constexpr std::size_t kMaxTextBytes = 16u << 20;

// Both separators are asked for before parsing, so that a short form such as "3/4" is refused
// instead of passing without its zone. Zone 0 is refused as well.
bool ParseFullAddress(std::string_view text, core::FidoAddress& address) {
  return text.find(':') != std::string_view::npos && text.find('/') != std::string_view::npos &&
         core::ParseAddress(text, {}, address) && address.Zone != 0;
}

// What BREVLIN.CFG in the current directory (the BBS directory) gives a
// post that does not say it: the system's address and the BBS's name.
struct SystemDefaults {
  std::optional<core::FidoAddress> address;
  std::optional<std::string> bbsName;
};

// A file that is missing or cannot be read is no error here: both fields stay empty, and Complete
// decides whether the post can do without them.
SystemDefaults ReadSystemDefaults() {
  SystemDefaults defaults;
  stats::ConfigRecord config;
  if (!core::EntryExists(stats::kGeneratorConfigName) ||
      stats::ReadConfig(stats::kGeneratorConfigName, config)) {
    return defaults;
  }
  // Zone 0 counts as no address, as it does for one typed by the user.
  if (config.Address.Zone != 0) defaults.address = config.Address;
  // Its colour codes mean nothing beyond the BBS.
  const std::string name =
      core::TrimRightChar(core::TrimLeftChar(core::StripColourCodes(config.BbsName), ' '), ' ');
  // A name that held nothing but colour codes and blanks counts as none, so Complete asks for
  // --origin rather than writing an empty origin.
  if (!name.empty()) defaults.bbsName = name;
  return defaults;
}

// The message as it goes into the base, every text already in its bytes,
// and the origin line's text of an echomail.
struct Outgoing {
  msgbase::OutgoingMessage posted;
  // Set by Complete from the BBS's name or by Encode from --origin, never by both; CompleteLines
  // builds the closing line from it.
  std::string origin;
};

// Every field the user gave, in the message's character set; false with
// the problem when one is refused.
bool Encode(const PostRequest& request, const std::string& input, Outgoing& message,
            std::string& problem) {
  // The members are references: `value` reads from the request and `out` writes straight into the
  // message, so both must outlive the list of fields.
  struct Field {
    const std::string& value;
    const char* what;
    std::size_t limit;
    std::string& out;
  };
  std::vector<Field> fields = {
      {request.from, "the --from name", kNameLength, message.posted.from},
      {request.to, "the --to name", kNameLength, message.posted.to},
      {request.subject, "the --subject text", kSubjectLength, message.posted.subject},
  };
  if (request.origin)
    fields.push_back({*request.origin, "the --origin text", std::string::npos, message.origin});
  for (const Field& field : fields) {
    EncodedText encoded = EncodeField(field.value, field.what, request.rules);
    if (!encoded.problem.empty()) {
      problem = encoded.problem;
      return false;
    }
    // An empty value may encode to no lines at all, so the first line is taken only when there is
    // one.
    field.out = encoded.lines.empty() ? std::string() : encoded.lines[0];
    // The limit counts encoded bytes, not typed characters: a name of 18 "é" is 18 bytes in CP437
    // and fits, but 36 in UTF-8 and is refused.
    if (field.out.size() > field.limit) {
      problem = std::string(field.what) + " is " + std::to_string(field.out.size()) +
                " bytes long; a message takes at most " + std::to_string(field.limit);
      return false;
    }
  }
  // ReadInput stops reading soon after the limit without complaint; the text that is too long is
  // refused here.
  if (input.size() > kMaxTextBytes) {
    problem = "the text is longer than 16 MiB, more than readers take of a message";
    return false;
  }
  EncodedText text = EncodeText(input, request.rules);
  if (!text.problem.empty()) {
    problem = "the text's " + text.problem;
    return false;
  }
  message.posted.lines = std::move(text.lines);
  return true;
}

// The control lines of the message and the closing lines of echomail,
// as the daily report writes its own, around the text.
void CompleteLines(const PostRequest& request, Outgoing& message, std::uint32_t serial) {
  // Must run after Complete, which sets the addresses the MSGID and netmail lines are made of, and
  // after Encode, which replaces the message's lines as a whole and would wipe out the closing
  // lines added below.
  std::vector<std::string>& control = message.posted.controlLines;
  control.push_back(
      msgbase::ControlLine("MSGID: " + msgbase::MsgIdValue(message.posted.orig, serial)));
  if (request.kind == PostKind::kNet) {
    msgbase::AddNetmailLines(control, message.posted.orig, message.posted.dest);
  }
  control.push_back(msgbase::ControlLine("PID: brevmsg " + std::string(core::kVersion)));
  if (request.tzutc) {
    control.push_back(msgbase::ControlLine(
        "TZUTC: " + core::TzutcText(platform::CurrentEnv().Now().utcOffsetMinutes)));
  }
  // UTF-8 text is announced whether or not --chrs was given; CP437 text gets its CHRS line only on
  // request.
  if (request.rules.target == PostCharset::kUtf8) {
    control.push_back(msgbase::ControlLine("CHRS: UTF-8 4"));
  } else if (request.chrs) {
    control.push_back(msgbase::ControlLine("CHRS: CP437 2"));
  }
  if (request.kind == PostKind::kEcho) {
    // The tear line and the origin line close an echomail in this order, so they are added behind
    // the last line of the text.
    message.posted.lines.push_back("--- brevmsg " + std::string(core::kVersion));
    message.posted.lines.push_back(" * Origin: " + message.origin + " (" +
                                   core::AddressText(message.posted.orig) + ")");
  }
}

bool ReadInput(const PostRequest& request, std::istream& in, std::string& input,
               std::string& problem) {
  std::ifstream file;
  std::istream* source = &in;
  if (!request.file.empty()) {
    file.open(request.file, std::ios::binary);
    if (!file) {
      problem = "cannot read the text file " + ShownArgument(request.file);
      return false;
    }
    source = &file;
  }
  // Read no further than a byte past what a message takes: an endless
  // input (/dev/zero, a pipe that never closes its end) is refused, not
  // held in memory.
  input.clear();
  char chunk[65536];
  // 16 MiB is 256 chunks exactly. At that size the loop still runs once more, which tells a text
  // that just fits from a longer one; the input can therefore exceed the limit by up to one chunk.
  while (input.size() <= kMaxTextBytes) {
    source->read(chunk, sizeof chunk);
    // The bytes are kept before the stream is tested: a last, partly filled chunk sets the fail
    // state too, and testing first would lose the end of the text.
    input.append(chunk, static_cast<std::size_t>(source->gcount()));
    if (!*source) break;
  }
  // The end of the input and a read error both end the loop; only the error sets bad().
  if (source->bad()) {
    problem = request.file.empty()
                  ? "reading the text from stdin failed"
                  : "reading the text file " + ShownArgument(request.file) + " failed";
    return false;
  }
  return true;
}

// The addresses and the origin the request leaves to BREVLIN.CFG; false
// with the problem when neither gives what the kind of mail needs.
bool Complete(const PostRequest& request, Outgoing& message, std::string& problem) {
  // BREVLIN.CFG is read only when something is missing. A post with --orig, and for echomail also
  // --origin, works from any directory. An --origin given as empty text still counts as given.
  const bool wantsDefaults = !request.orig || (request.kind == PostKind::kEcho && !request.origin);
  const SystemDefaults defaults = wantsDefaults ? ReadSystemDefaults() : SystemDefaults{};
  const std::optional<core::FidoAddress> orig = request.orig ? request.orig : defaults.address;
  if (!orig) {
    problem =
        "no address to post from: give --orig ZONE:NET/NODE, or run brevmsg in the BBS "
        "directory, where BREVLIN.CFG holds the system's address";
    return false;
  }
  message.posted.orig = *orig;
  message.posted.kind = request.kind == PostKind::kNet    ? msgbase::kNetMail
                        : request.kind == PostKind::kEcho ? msgbase::kEchoMail
                                                          : msgbase::kLocalMail;
  message.posted.isPrivate = request.isPrivate;
  if (request.kind == PostKind::kNet) {
    // Only the presence of the address is tested here; its form was checked when --dest was
    // parsed.
    if (!request.dest) {
      problem = "netmail needs the address it goes to: give --dest ZONE:NET/NODE";
      return false;
    }
    message.posted.dest = *request.dest;
  }
  // With --origin given, the message's origin stays empty at this point and Encode fills it in,
  // converting it like the other typed fields.
  if (request.kind == PostKind::kEcho && !request.origin) {
    if (!defaults.bbsName) {
      problem =
          "echomail needs an origin line: give --origin TEXT, or run brevmsg in the BBS "
          "directory, where BREVLIN.CFG names the BBS";
      return false;
    }
    // BREVLIN.CFG keeps the name in code page 437, as the report writes it.
    message.origin = request.rules.target == PostCharset::kUtf8
                         ? platform::Cp437ToUtf8(*defaults.bbsName)
                         : *defaults.bbsName;
  }
  return true;
}

// An option of post that takes a value; false with the problem.
bool ParsePostValue(const std::string& arg, const std::string& value, PostRequest& request,
                    std::string& error) {
  if (arg == "--from") {
    request.from = value;
  } else if (arg == "--to") {
    request.to = value;
  } else if (arg == "--subject") {
    request.subject = value;
  } else if (arg == "--kind") {
    constexpr std::pair<std::string_view, PostKind> kKinds[] = {
        {"local", PostKind::kLocal}, {"echo", PostKind::kEcho}, {"net", PostKind::kNet}};
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const auto& known) { return known.first == value; });
    if (kind == std::end(kKinds)) {
      error = "--kind takes local, echo or net, not " + ShownArgument(value);
      return false;
    }
    request.kind = kind->second;
  } else if (arg == "--orig" || arg == "--dest") {
    // Parsed into a local first, so a refused address never reaches the request.
    core::FidoAddress address;
    if (!ParseFullAddress(value, address)) {
      error = arg + " takes an address ZONE:NET/NODE or ZONE:NET/NODE.POINT, not " +
              ShownArgument(value);
      return false;
    }
    (arg == "--orig" ? request.orig : request.dest) = address;
  } else if (arg == "--origin") {
    request.origin = value;
  } else if (arg == "--file") {
    request.file = value;
  } else {  // --charset
    // This branch takes whatever the others did not, and relies on ParsePostArguments passing on
    // just the options it lists as taking a value. An option added to that list without a branch
    // of its own here would be read as a character set.
    const std::string upper = core::UpperCase(value);
    if (upper != "UTF-8" && upper != "UTF8" && upper != "CP437" && upper != "IBMPC") {
      error = "--charset takes cp437 or utf-8, not " + ShownArgument(value);
      return false;
    }
    // The spellings were checked above, so what is not UTF-8 here is CP437 or IBMPC, two names for
    // one choice.
    request.rules.target =
        upper == "UTF-8" || upper == "UTF8" ? PostCharset::kUtf8 : PostCharset::kCp437;
  }
  return true;
}

// A flag of post; false when `arg` is none.
bool ParsePostFlag(const std::string& arg, PostRequest& request) {
  if (arg == "--private") {
    request.isPrivate = true;
  } else if (arg == "--tzutc") {
    request.tzutc = true;
  } else if (arg == "--chrs") {
    request.chrs = true;
  } else if (arg == "--lossy") {
    request.rules.lossy = true;
  } else {
    // Not yet an error: the caller still has to tell an unknown option from the name of the area.
    return false;
  }
  return true;
}

}  // namespace

bool ParsePostArguments(const std::vector<std::string>& args, PostRequest& request,
                        std::string& error) {
  // These record that an option was seen, not that its value holds text, so --subject "" satisfies
  // the check below.
  bool fromGiven = false, toGiven = false, subjectGiven = false;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--from" || arg == "--to" || arg == "--subject" ||
                            arg == "--kind" || arg == "--orig" || arg == "--dest" ||
                            arg == "--origin" || arg == "--file" || arg == "--charset";
    // Only the presence of a next argument is tested, not its look: in "--from --to", the name
    // becomes "--to".
    if (takesValue && i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    if (takesValue) {
      fromGiven |= arg == "--from";
      toGiven |= arg == "--to";
      subjectGiven |= arg == "--subject";
      if (!ParsePostValue(arg, args[++i], request, error)) return false;
    } else if (!ParsePostFlag(arg, request)) {
      // A lone "-" is not taken for an option and counts as the area.
      if (arg.size() > 1 && arg[0] == '-') {
        error = "post: unknown option " + ShownArgument(arg);
        return false;
      }
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "post needs the area to post into" : "post takes one area";
    return false;
  }
  request.areaId = positional[0];
  if (!fromGiven || !toGiven || !subjectGiven) {
    error = "post needs --from NAME, --to NAME and --subject TEXT";
    return false;
  }
  // Checked after the loop because the options come in any order: --origin may stand before the
  // --kind echo that allows it.
  if (request.origin && request.kind != PostKind::kEcho) {
    error = "--origin goes with --kind echo";
    return false;
  }
  if (request.dest && request.kind != PostKind::kNet) {
    error = "--dest goes with --kind net";
    return false;
  }
  return true;
}

// Only the new message's number goes to `out`; warnings and problems go to `err`, so a script can
// read the number alone. A path that is too long or names no area returns the usage code, any
// other refusal the failure code.
int RunPost(const PostRequest& request, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string area = ShownArgument(request.areaId);
  if (std::string tooLong = PathTooLongText(request.areaId); !tooLong.empty()) {
    err << tooLong;
    return kExitUsage;
  }
  std::string input, problem;
  Outgoing message;
  // Complete comes first, so a missing address is reported before the user has typed a text for
  // nothing.
  if (!Complete(request, message, problem) || !ReadInput(request, in, input, problem)) {
    err << "brevmsg: " << problem << "\n";
    return kExitFailure;
  }
  if (!Encode(request, input, message, problem)) {
    err << "brevmsg: " << problem << "; nothing was posted\n";
    return kExitFailure;
  }

  std::unique_ptr<msgbase::MessageArea> opened;
  if (!msgbase::CreateAreaObject(opened, request.areaId)) {
    err << NotAnAreaText(request.areaId);
    return kExitUsage;
  }
  err << TwinSpellingWarnings(*opened);
  opened->OpenArea();
  // The error is fetched into a local before the area object is destroyed, since the text printed
  // afterwards needs it. An area that failed to open is destroyed; from here on, every way out
  // closes it instead.
  if (const msgbase::OwnedError error = opened->OperationError(); error.code != 0) {
    msgbase::DestroyAreaObject(opened);
    err << OpenFailureText(request.areaId, error);
    return kExitFailure;
  }
  // Taken only after the area has opened, so a failed opening uses up no serial.
  const msgbase::SerialOutcome serial = msgbase::TakeMsgIdSerial(core::PackedNow());
  if (!serial.serial) {
    msgbase::CloseAreaById(opened);
    err << "brevmsg: " << area << ": " << serial.problem << "; nothing was posted\n";
    return kExitFailure;
  }
  if (!serial.note.empty()) err << "brevmsg: " << serial.note << "\n";
  CompleteLines(request, message, *serial.serial);
  msgbase::ComposeMessage(*opened, message.posted);
  opened->SaveMessage();
  const msgbase::OwnedError saved = opened->OperationError();
  // The number, the repair result and the sync result are all read before the area is closed
  // below, as each comes from the open object. Without a good save there is no number to ask for
  // and nothing to sync.
  const std::int32_t number = saved.code == 0 ? opened->MsgNumber() : 0;
  const msgbase::OwnedError repair = opened->SaveRepair();
  const msgbase::ErrorWord synced = saved.code == 0 ? opened->SyncArea() : 0;
  msgbase::CloseAreaById(opened);
  if (saved.code != 0) {
    err << "brevmsg: " << area << ": " << msgbase::ErrorWordText(saved)
        << " saving the message; nothing was posted\n";
    return kExitFailure;
  }
  // From here on the message is in the base, so a failed repair or sync is only a warning: the
  // number is still printed and the result is success. A failure code would suggest that nothing
  // was posted, and a second try would post it twice.
  if (repair.code != 0) {
    err << "brevmsg: " << area << ": the message was saved, but " << msgbase::ErrorWordText(repair)
        << "\n";
  }
  if (synced != 0) {
    err << "brevmsg: " << area << ": the message was saved, but putting it on the disk failed: "
        << msgbase::ErrorWordText({msgbase::ErrorOwner::kDos, synced}) << "\n";
  }
  out << number << "\n";
  return kExitOk;
}

}  // namespace reader
