#include "reader/mbox_export.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/cp437.h"
#include "reader/message_choice.h"

namespace reader {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// RFC 2047: an encoded word is at most 75 characters; 45 bytes of text make
// 60 of base64, which leaves room for "=?UTF-8?B?" and "?=".
constexpr std::size_t kEncodedWordBytes = 45;
constexpr std::size_t kHeaderWidth = 78;

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) platform::AppendUtf8(ch, out);
  return out;
}

// Header texts hold no control characters: each becomes a '?'.
std::u32string WithoutControls(std::u32string text) {
  for (char32_t& ch : text) {
    if (ch < 0x20 || ch == 0x7F) ch = U'?';
  }
  return text;
}

bool IsAscii(std::u32string_view text) {
  for (const char32_t ch : text) {
    if (ch >= 0x80) return false;
  }
  return true;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

// Encoded words for a text that is not ASCII, split between characters,
// each on a line of its own after the first (folded with a blank).
std::string EncodedWords(std::u32string_view text) {
  std::string words, chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    if (!words.empty()) words += "\n ";
    words += "=?UTF-8?B?" + Base64(chunk) + "?=";
    chunk.clear();
  };
  for (const char32_t ch : text) {
    std::string bytes;
    platform::AppendUtf8(ch, bytes);
    if (chunk.size() + bytes.size() > kEncodedWordBytes) flush();
    chunk += bytes;
  }
  flush();
  return words;
}

// A display name: quoted ASCII, or encoded words.
std::string Phrase(const std::u32string& name) {
  const std::u32string clean = WithoutControls(name);
  if (!IsAscii(clean)) return EncodedWords(clean);
  std::string quoted = "\"";
  for (const char32_t ch : clean) {
    if (ch == U'"' || ch == U'\\') quoted += '\\';
    quoted += static_cast<char>(ch);
  }
  return quoted + "\"";
}

// An unstructured header's text (Subject, X-FTN-): as it stands when it is
// ASCII, else encoded words.
std::string Unstructured(const std::u32string& text) {
  const std::u32string clean = WithoutControls(text);
  return IsAscii(clean) ? Utf8(clean) : EncodedWords(clean);
}

bool IsAtomChar(char32_t ch) {
  return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9') ||
         ch == U'-' || ch == U'_';
}

// The gateways' mailbox of a FidoNet user: the name with dots for blanks,
// at p.f.n.z of the address.
std::string Mailbox(const std::u32string& name, const core::FidoAddress& address) {
  std::string local;
  for (const char32_t ch : name) {
    if (ch == U' ') {
      if (!local.empty() && local.back() != '.') local += '.';
    } else {
      local += IsAtomChar(ch) ? static_cast<char>(ch) : '_';
    }
  }
  while (!local.empty() && local.back() == '.') local.pop_back();
  if (local.empty()) local = "_";
  std::string domain;
  if (address.Point != 0) domain = "p" + std::to_string(address.Point) + ".";
  domain += "f" + std::to_string(address.Node) + ".n" + std::to_string(address.Net) + ".z" +
            std::to_string(address.Zone) + ".fidonet.org";
  return Phrase(name) + " <" + local + "@" + domain + ">";
}

bool HasAddress(const core::FidoAddress& a) { return a.Net != 0 || a.Node != 0 || a.Point != 0; }

// An addressee without an address (echomail's "All") is a group of no
// members: "All: ;" is valid where a mailbox would need a domain.
std::string Recipient(const MessageSummary& s) {
  if (HasAddress(s.dest)) return Mailbox(s.to, s.dest);
  return Phrase(s.to) + ": ;";
}

// A MSGID as the left part of a Message-ID: letters, digits, '-' and '.'
// stay, a blank becomes '_', every other byte =XX, so that the identifier
// stays one atom and can be read back.
std::string MessageIdOf(std::string_view msgId) {
  std::string id = "<MSGID_";
  for (const char c : msgId) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (IsAtomChar(byte) && c != '_') || (c == '.' && id.back() != '.');
    if (c == ' ') {
      id += '_';
    } else if (kept) {
      id += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", byte);
      id += hex;
    }
  }
  return id + "@fidonet.org>";
}

struct WrittenAt {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::string weekday;
};

std::optional<WrittenAt> WrittenTime(const MessageSummary& s) {
  const std::string iso = IsoDateOf(s);
  if (iso.empty() || s.time.size() < 5) return std::nullopt;
  WrittenAt at;
  std::sscanf(iso.c_str(), "%d-%d-%d", &at.year, &at.month, &at.day);
  at.hour = static_cast<int>(s.time[0] - U'0') * 10 + static_cast<int>(s.time[1] - U'0');
  at.minute = static_cast<int>(s.time[3] - U'0') * 10 + static_cast<int>(s.time[4] - U'0');
  const std::chrono::year_month_day date{std::chrono::year(at.year),
                                         std::chrono::month(static_cast<unsigned>(at.month)),
                                         std::chrono::day(static_cast<unsigned>(at.day))};
  if (!date.ok() || at.hour > 23 || at.minute > 59) return std::nullopt;
  at.weekday = kWeekdays[std::chrono::weekday(std::chrono::sys_days(date)).c_encoding()];
  return at;
}

// "Mon, 21 Dec 2026 23:59:00 -0500"; -0000 where the message gives no
// offset: the local time of a zone not known.
std::string DateHeader(const WrittenAt& at, const std::string& tzutc) {
  std::string zone = "-0000";
  if (tzutc.size() >= 4) zone = (tzutc.front() == '-' ? "" : "+") + tzutc;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:00 %s", at.weekday.c_str(), at.day,
                kMonths[at.month - 1], at.year, at.hour, at.minute, zone.c_str());
  return text;
}

// The envelope's asctime form; the epoch where the message has no date.
std::string EnvelopeDate(const std::optional<WrittenAt>& at) {
  if (!at) return "Thu Jan  1 00:00:00 1970";
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:00 %04d", at->weekday.c_str(),
                kMonths[at->month - 1], at->day, at->hour, at->minute, at->year);
  return text;
}

// A header line folded before blanks to fit 78 columns where it can; the
// blanks stay, so the value unfolds to what it was. Encoded words come
// folded already.
std::string Folded(const std::string& name, const std::string& value) {
  std::string out = name + ": ";
  if (value.find('\n') != std::string::npos) return out + value + "\n";
  std::size_t column = out.size();
  for (std::size_t pos = 0; pos < value.size();) {
    std::size_t next = value.find(' ', pos + 1);
    if (next == std::string::npos) next = value.size();
    const std::size_t length = next - pos;
    if (pos > 0 && column + length > kHeaderWidth) {
      out += '\n';
      column = 0;
    }
    out.append(value, pos, length);
    column += length;
    pos = next;
  }
  return out + "\n";
}

// The keyword of a control line ("MSGID", "SEEN-BY") and its value.
void SplitControl(const std::u32string& line, std::u32string& key, std::u32string& value) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != U':' && line[end] != U' ') ++end;
  key = line.substr(0, end);
  for (char32_t& ch : key) {
    if (ch >= U'a' && ch <= U'z') ch = ch - U'a' + U'A';
    if (!IsAtomChar(ch)) ch = U'-';
  }
  std::size_t rest = end;
  if (rest < line.size() && line[rest] == U':') ++rest;
  while (rest < line.size() && line[rest] == U' ') ++rest;
  value = line.substr(rest);
}

// mboxrd: a line that reads "From " after any '>' gets one '>' more.
bool ReadsAsEnvelope(std::string_view line) {
  std::size_t quotes = 0;
  while (quotes < line.size() && line[quotes] == '>') ++quotes;
  return line.substr(quotes).starts_with("From ");
}

}  // namespace

std::string MboxMessage(const MessageSummary& s, const std::vector<BodyLine>& body) {
  const std::optional<WrittenAt> at = WrittenTime(s);
  std::string from = Mailbox(s.from, s.orig);
  const std::size_t open = from.rfind('<');
  std::string out =
      "From " + from.substr(open + 1, from.size() - open - 2) + " " + EnvelopeDate(at) + "\n";
  out += "From: " + from + "\n";
  out += "To: " + Recipient(s) + "\n";
  out += "Subject: " + Unstructured(s.subject) + "\n";
  if (at) out += "Date: " + DateHeader(*at, s.tzutc) + "\n";
  if (!s.msgId.empty()) out += "Message-ID: " + MessageIdOf(s.msgId) + "\n";
  if (!s.replyId.empty()) out += "In-Reply-To: " + MessageIdOf(s.replyId) + "\n";
  out +=
      "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: 8bit\n";
  std::vector<std::string> text;
  for (const BodyLine& line : body) {
    const bool seenBy = !line.control && line.text.starts_with(U"SEEN-BY: ");
    if (line.control || seenBy) {
      std::u32string key, value;
      SplitControl(line.text, key, value);
      out += Folded("X-FTN-" + Utf8(key), Unstructured(value));
      continue;
    }
    std::string utf8;
    for (const char32_t ch : line.text) {
      if (ch != 0) platform::AppendUtf8(ch, utf8);
    }
    if (ReadsAsEnvelope(utf8)) utf8.insert(0, 1, '>');
    text.push_back(std::move(utf8));
  }
  out += "\n";
  for (const std::string& line : text) out += line + "\n";
  return out + "\n";
}

}  // namespace reader
