// brevmsg: lists, shows, searches and counts the messages of a *.MSG, JAM or
// Squish area from the command line, as text or as JSON, and posts new ones.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/version.h"
#include "platform/runtime_error.h"
#include "platform/terminal_size.h"
#include "reader/commands.h"
#include "reader/terminal_charset.h"

namespace {

int Run(const reader::Options& options, std::ostream& out, std::ostream& err) {
  if (options.command == "post") {
    // Typed at the terminal, the text ends where the user ends the input.
    if (options.post.file.empty() && isatty(STDIN_FILENO)) {
      err << "brevmsg: type the text, and end it with Ctrl-D on a line of its own\n";
    }
    return reader::RunPost(options.post, std::cin, out, err);
  }
  return reader::RunCommand(options, out, err);
}

int Main(int argc, char** argv) {
  platform::SetProgramName("brevmsg");
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << reader::UsageText();
      return reader::kExitOk;
    }
    if (arg == "--version") {
      std::cout << "brevmsg " << core::kVersion << " (Brevlin)\n";
      return reader::kExitOk;
    }
  }
  reader::Options options;
  std::string error;
  if (!reader::ParseArguments(args, options, error)) {
    std::cerr << "brevmsg: " << error << "\n" << reader::UsageText();
    return reader::kExitUsage;
  }
  options.columns = platform::TerminalColumns();
  const std::string codeset = reader::LocaleCodeset();
  options.post.rules.localeCodeset = codeset;
  // JSON and mail are UTF-8 always; text follows the user's locale.
  if (options.json || options.command == "export" || codeset == "UTF-8") {
    return Run(options, std::cout, std::cerr);
  }
  auto charset = std::make_shared<reader::TerminalCharset>(codeset);
  if (!charset->Usable()) return Run(options, std::cout, std::cerr);
  reader::ConvertingBuffer outBuffer(std::cout.rdbuf(), charset);
  reader::ConvertingBuffer errBuffer(std::cerr.rdbuf(), charset);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const int code = Run(options, out, err);
  out.flush();
  err.flush();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunMain([&] { return Main(argc, argv); });
}
