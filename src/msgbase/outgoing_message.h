// A new message as a value: what a program that posts (the daily report,
// brevmsg post) has made of it, every text already in the bytes the message
// keeps. Composing it is the same for every store and every poster.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message_area.h"

namespace msgbase {

struct OutgoingMessage {
  std::string from, to, subject;
  FidoAddress orig, dest;
  MailKind kind = kLocalMail;
  bool isPrivate = false;
  std::vector<std::string> controlLines;  // each starting with its SOH
  std::vector<std::string> lines;         // the text, closing lines included
};

// A control line: SOH, then the keyword and its value ("MSGID: 1:2/3 ...").
std::string ControlLine(std::string_view text);

// The addressing lines of a netmail: INTL in its zone:net/node form, with
// FMPT and TOPT carrying the points.
void AddNetmailLines(std::vector<std::string>& lines, const FidoAddress& orig,
                     const FidoAddress& dest);

// Begins a new message in `area` and writes `message` into it: control
// lines, text, then the header, marked local and dated now. The kind comes
// last, once the message carries its netmail lines: a store that makes
// such lines from a netmail's addresses then does not make them twice.
// Nothing is saved.
void ComposeMessage(MessageArea& area, const OutgoingMessage& message);

}  // namespace msgbase
