// brevmsg post: one new message, its text from stdin or a file, saved into
// an existing area of any store with the care of the daily report: a MSGID
// unique on the system, the control lines its kind needs, the store's locks
// and whole saves, and repairs told. Everything the user gives is checked
// before the area is opened, so a refusal leaves the base as it was.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/address.h"
#include "reader/post_text.h"

namespace reader {

enum class PostKind { kLocal, kEcho, kNet };

struct PostRequest {
  std::string areaId;
  std::string from, to, subject;  // as given: UTF-8 or the locale's set
  PostKind kind = PostKind::kLocal;
  std::optional<core::FidoAddress> orig, dest;
  std::optional<std::string> origin;  // echomail: the origin line's text
  std::string file;                   // the text's file; empty for stdin
  bool isPrivate = false;
  bool tzutc = false;
  bool chrs = false;  // a CHRS line also for code page 437 (UTF-8 always has one)
  TextRules rules;
};

// The arguments after "post"; false with the problem in `error`.
bool ParsePostArguments(const std::vector<std::string>& args, PostRequest& request,
                        std::string& error);

// Posts the message; its number on `out`, problems and repairs on `err`.
// The exit code of brevmsg.
int RunPost(const PostRequest& request, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace reader
