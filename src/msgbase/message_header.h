// The header of a message as a value: every field the interface gives of
// the message read last, taken by one call, so that a program reading
// messages (brevmsg, the tests, the fuzzers) asks the store once and then
// works on plain data. The interface's own operations stay as they are;
// this is built on them.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/message_area.h"

namespace msgbase {

struct MessageFlags {
  bool isPrivate = false, crash = false, received = false, sent = false, fileAttach = false;
  bool killSent = false, local = false, hold = false, direct = false, fileRequest = false;
  bool receiptRequest = false, isReceipt = false, auditRequest = false;
};

struct MessageHeader {
  // The store's number, unsigned: a Squish base numbers up to 2^32 - 1.
  std::uint32_t number = 0;
  std::int32_t displayNumber = 0;
  std::string date, time;         // the store's texts: MM-DD-YY, HH:MM (Squish: HH:MM:SS)
  std::string from, to, subject;  // the bytes as stored
  FidoAddress orig, dest;
  std::int32_t replyTo = 0;     // the message this one replies to
  std::int32_t firstReply = 0;  // the first reply to this one
  std::int32_t nextReply = 0;   // the next reply to the same message
  MessageFlags flags;
};

// Reads the header of the current message (after a successful find) and
// gives every field of it.
MessageHeader ReadMessageHeader(MessageArea& area);

}  // namespace msgbase
