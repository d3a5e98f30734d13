// The brevmsg commands: list, show, search and count the messages of one
// area, or find the areas under a directory.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "reader/message_choice.h"
#include "reader/message_post.h"

namespace reader {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the area cannot be opened, or no such message
inline constexpr int kExitUsage = 2;    // also for a message number out of range

struct Options {
  std::string command;      // list, show, search, thread, count, areas, export, post
  std::string areaId;       // areas: the directory searched
  std::vector<Pick> picks;  // show: at least one; list: at most one range; thread: one number;
                            // export: any, none for every message
  Filters filters;          // list, show, search
  std::u32string searched;  // search: the text looked for
  bool json = false;
  bool kludges = false;
  bool mbox = false;       // export: the form asked for (mbox is the one there is)
  std::string outputFile;  // export -o: the file written; empty for stdout
  int columns = 0;         // width of the terminal the output goes to; 0 for none
  PostRequest post;        // post: the message and where it goes
};

// Parses the arguments after the program name; false with a message in
// `error` on a usage error.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// Runs a command that reads (every one but post, which RunPost runs);
// prints results to `out`, failures to `err`.
int RunCommand(const Options& given, std::ostream& out, std::ostream& err);

// The usage text of --help.
std::string UsageText();

}  // namespace reader
