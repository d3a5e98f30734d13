// The *.MSG store's reading side: moving between message numbers, the header
// and its date text, the control lines in the text, the text itself as
// characters or word-wrapped lines, the addressed search and the per-user
// last-read numbers of the file LastRead.
#include <algorithm>
#include <string>
#include <utility>

#include "core/file_layer.h"
#include "core/text.h"
#include "msgbase/msg_dir_area.h"
#include "msgbase/msg_dir_layout.h"
#include "msgbase/wrapped_line.h"

namespace msgbase {

using namespace msgfile;

namespace {

constexpr std::size_t kMaxControlLine = 255;
constexpr std::size_t kMaxSearchName = 35;
constexpr std::int32_t kMaxLineChunk = 255;

// What a header date that cannot be read shows.
constexpr const char* kUnreadableDate = "09-06-89";
constexpr const char* kUnreadableTime = "19:76";

bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  return core::UpperCase(line.substr(0, keyword.size())) == keyword;
}

std::string Word(std::string_view line, int n) {
  return core::TrimChar(core::ExtractWord(line, n), ' ');
}

// The zone of an address text zone:net/node; false when there is none.
bool ZoneOf(std::string_view address, std::uint16_t& zone) {
  const std::size_t colon = address.find(':');
  std::int32_t value = 0;
  if (colon == std::string_view::npos || !core::TextToLong(address.substr(0, colon), value)) {
    return false;
  }
  zone = static_cast<std::uint16_t>(value);
  return true;
}

// The bytes of the text that one line is taken from, read at once from the
// reading position on.
class ChunkText final : public WrappableText {
 public:
  ChunkText(std::string_view bytes, std::int32_t position) : bytes_(bytes), start_(position) {}
  bool AtEnd() override { return next_ >= bytes_.size(); }
  std::string_view Run() override { return bytes_.substr(next_); }
  void Take(std::size_t count) override { next_ += count; }
  std::int32_t Position() override { return start_ + static_cast<std::int32_t>(next_); }
  void SetPosition(std::int32_t position) override {
    next_ = static_cast<std::size_t>(position - start_);
  }

 private:
  std::string_view bytes_;
  std::int32_t start_;
  std::size_t next_ = 0;
};

// "JAN" to "DEC" in any case give 1 to 12; anything else 0.
int MonthFromName(std::string_view name) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string upper = core::UpperCase(name);
  for (int month = 1; month <= 12; ++month) {
    if (upper == kMonths[month - 1]) return month;
  }
  return 0;
}

}  // namespace

// Positioning.

void MsgDirArea::FindNext() { SearchUpFrom(static_cast<std::int64_t>(currentNumber_) + 1); }

void MsgDirArea::FindPrevious() {
  KnowNumbers();
  std::int64_t n =
      std::min<std::int64_t>(static_cast<std::int64_t>(currentNumber_) - 1, kHighestNumber);
  while (n >= 1 && !usedNumbers_[static_cast<std::size_t>(n)]) --n;
  currentNumber_ = n >= 1 ? static_cast<std::int32_t>(n) : 0;
}

// The first used number from `first` on; 0 when there is none.
void MsgDirArea::SearchUpFrom(std::int64_t first) {
  KnowNumbers();
  std::int64_t n = std::max<std::int64_t>(first, 1);
  while (n <= kHighestNumber && !usedNumbers_[static_cast<std::size_t>(n)]) ++n;
  currentNumber_ = n <= kHighestNumber ? static_cast<std::int32_t>(n) : 0;
}

bool MsgDirArea::FindOk() { return currentNumber_ != 0; }
std::int32_t MsgDirArea::Bookmark() { return currentNumber_; }
void MsgDirArea::GoToBookmark(std::int32_t b) { currentNumber_ = b; }
std::int32_t MsgDirArea::MsgNumber() { return currentNumber_; }
bool MsgDirArea::IsRemoved() { return !HoldDirectory() || !NameTaken(MessageName(currentNumber_)); }
bool MsgDirArea::HasEcho() { return true; }

// The header.

void MsgDirArea::ReadHeader() {
  directFlag_ = false;
  if (msgOpen_) CloseReadFile();
  if (tempOpen_) DiscardTemp();  // a message being composed is thrown away
  lineOpen_ = false;
  // A number without a readable file shows empty texts, not the last message's.
  dateStr_.clear();
  timeStr_.clear();

  const platform::DosError code = OpenMessage(currentNumber_);
  msgOpen_ = code == platform::dos::kOk;
  fileStatus_ = msgOpen_                               ? 0
                : code == platform::dos::kFileNotFound ? kMsgFileMissing
                                                       : kMsgFileUnopenable;
  atEnd_ = false;
  msgSize_ = msgOpen_ ? readFile_.Size() : 0;
  textEnd_ = 0;
  textStart_ = kHeaderSize;
  lastMsgId_.clear();

  // Zones and points are not taken from the header words: only the default
  // zone and the control lines give them.
  dest_ = {defaultZone_, ReadWordAt(kDestNetOffset), ReadWordAt(kDestNodeOffset), 0};
  orig_ = {defaultZone_, ReadWordAt(kOrigNetOffset), ReadWordAt(kOrigNodeOffset), 0};
  textPos_ = textStart_;
  if (fileStatus_ != 0) return;

  if (!ParseDateField()) {
    dateStr_ = kUnreadableDate;
    timeStr_ = kUnreadableTime;
  }

  // The text ends at its NUL; every line before it that a carriage return
  // ends may be a control line.
  const std::string_view text = BytesAt(kHeaderSize, msgSize_ - kHeaderSize);
  const std::size_t nul = text.find('\0');
  const std::string_view body = text.substr(0, nul);
  textEnd_ = nul == std::string::npos ? msgSize_ : kHeaderSize + static_cast<std::int32_t>(nul);
  for (std::size_t start = 0, cr; (cr = body.find('\r', start)) != std::string_view::npos;
       start = cr + 1) {
    ParseControlLine(body.substr(start, std::min(cr - start, kMaxControlLine)));
  }
  msgSize_ = textEnd_;
  RewindText();
}

void MsgDirArea::RewindText() {
  textStart_ = kHeaderSize;
  textPos_ = textStart_;
  atEnd_ = false;
  lineOpen_ = false;
}

// The header's date field in the layouts that mailers and editors write:
//   "07 Mar 96  14:05:33"  FidoNet standard
//   "07 Mar 96 14:05"      one blank before the time
//   "Thu  7 Mar 96 14:05"  weekday first
//   "07-03-1996 14:05"     day-month-year
bool MsgDirArea::ParseDateField() {
  const std::string field = ReadStringAt(kDateOffset, 20);
  if (core::TrimChar(field, ' ').empty()) return false;
  const std::string s = core::PadRight(field, ' ', 20);
  std::string day;
  std::string monthName;
  std::string year;
  if (s[2] == ' ') {
    day = s.substr(0, 2);
    monthName = s.substr(3, 3);
    year = s.substr(7, 2);
    timeStr_ = s[10] == ' ' ? s.substr(11, 5) : s.substr(10, 5);
  } else if (s[3] == ' ') {
    day = s.substr(4, 2);
    monthName = s.substr(7, 3);
    year = s.substr(11, 2);
    timeStr_ = s.substr(14, 5);
  } else if (s[2] == '-') {
    dateStr_ = s.substr(3, 3) + s.substr(0, 3) + s.substr(8, 2);
    timeStr_ = s.substr(11, 5);
  } else {
    return false;
  }
  if (!monthName.empty()) {
    dateStr_ =
        core::PadLeft(core::LongToStr(MonthFromName(monthName)), '0', 2) + "-" + day + "-" + year;
  }
  // A day or hour written with a leading blank gets a leading zero.
  std::replace(dateStr_.begin(), dateStr_.end(), ' ', '0');
  std::replace(timeStr_.begin(), timeStr_.end(), ' ', '0');
  return dateStr_.size() == 8 && timeStr_.size() == 5;
}

// Control lines.

void MsgDirArea::ParseControlLine(std::string_view line) {
  if (!line.empty() && line[0] == '\n') line.remove_prefix(1);  // of a CR LF pair
  if (line.empty() || line[0] != '\x01') return;
  line.remove_prefix(1);
  ParseIntlLine(line);
  ParsePointLines(line);
  ParseFlagsLine(line);
  ParseMsgIdLine(line);
}

// INTL destination origin, each zone:net/node. A zone that is not a number
// leaves the default zone in place.
void MsgDirArea::ParseIntlLine(std::string_view line) {
  if (!StartsWithKeyword(line, "INTL")) return;
  ZoneOf(Word(line, 2), dest_.Zone);
  ZoneOf(Word(line, 3), orig_.Zone);
}

void MsgDirArea::ParsePointLines(std::string_view line) {
  std::uint16_t* point = StartsWithKeyword(line, "TOPT")   ? &dest_.Point
                         : StartsWithKeyword(line, "FMPT") ? &orig_.Point
                                                           : nullptr;
  std::int32_t value = 0;
  if (point != nullptr && core::TextToLong(Word(line, 2), value)) {
    *point = static_cast<std::uint16_t>(value);
  }
}

void MsgDirArea::ParseFlagsLine(std::string_view line) {
  if (StartsWithKeyword(line, "FLAGS") && core::UpperCase(line).find("DIR") != std::string::npos) {
    directFlag_ = true;
  }
}

// MSGID: origin-address serial
void MsgDirArea::ParseMsgIdLine(std::string_view line) {
  if (StartsWithKeyword(line, "MSGID:")) lastMsgId_ = Word(line, 2) + " " + Word(line, 3);
}

// Header getters.

std::string MsgDirArea::FromName() { return ReadStringAt(kFromOffset, kFromLength); }
std::string MsgDirArea::ToName() { return ReadStringAt(kToOffset, kToLength); }
std::string MsgDirArea::Subject() { return ReadStringAt(kSubjectOffset, kSubjectLength); }
std::uint16_t MsgDirArea::Cost() { return ReadWordAt(kCostOffset); }
std::string MsgDirArea::DateText() { return dateStr_; }
std::string MsgDirArea::TimeText() { return timeStr_; }
std::int32_t MsgDirArea::ReplyTo() { return ReadWordAt(kReplyToOffset); }
std::int32_t MsgDirArea::FirstReply() { return ReadWordAt(kFirstReplyOffset); }
void MsgDirArea::OrigAddr(FidoAddress& addr) { addr = orig_; }
void MsgDirArea::DestAddr(FidoAddress& addr) { addr = dest_; }
std::string MsgDirArea::MsgIdText() { return lastMsgId_; }

bool MsgDirArea::HasLocal() { return HasAttribute(kLocal); }
bool MsgDirArea::HasHold() { return HasAttribute(kHold); }
bool MsgDirArea::HasCrash() { return HasAttribute(kCrash); }
bool MsgDirArea::HasDirect() { return directFlag_; }
bool MsgDirArea::HasKillSent() { return HasAttribute(kKillSent); }
bool MsgDirArea::HasSent() { return HasAttribute(kSent); }
bool MsgDirArea::HasFileAttach() { return HasAttribute(kFileAttach); }
bool MsgDirArea::HasReceiptRequest() { return HasAttribute(kReceiptRequest); }
bool MsgDirArea::HasAuditRequest() { return HasAttribute(kAuditRequest); }
bool MsgDirArea::HasIsReceipt() { return HasAttribute(kIsReceipt); }
bool MsgDirArea::HasFileRequest() { return HasAttribute(kFileRequest); }
bool MsgDirArea::HasReceived() { return HasAttribute(kReceived); }
bool MsgDirArea::HasPrivate() { return HasAttribute(kPrivate); }

// The text.

char MsgDirArea::NextChar() {
  const std::uint8_t byte = textPos_ < msgSize_ ? ReadByteAt(textPos_) : 0;
  if (byte == 0) {
    atEnd_ = true;
    return 0;
  }
  ++textPos_;
  return static_cast<char>(byte);
}

bool MsgDirArea::AtTextEnd() { return atEnd_; }
std::int32_t MsgDirArea::TextPosition() { return textPos_; }
void MsgDirArea::SetTextPosition(std::int32_t p) { textPos_ = p; }

void MsgDirArea::SkipLineBreakAndSoh() {
  if (ReadByteAt(textPos_) == '\n') ++textPos_;
  if (ReadByteAt(textPos_) == kSoh) ++textPos_;
}

// Lines are wrapped at most at 254 characters. A line is taken from at most
// 255 bytes of the text, read at once: using them up ends the line (it stays
// open), and the next call goes on after their last byte.
std::string_view MsgDirArea::NextLineView(std::uint16_t maxLen) {
  // Bytes after the NUL are not text, so the chunk stops at the text's end.
  ChunkText text(textPos_ < msgSize_
                     ? BytesAt(textPos_, std::min(kMaxLineChunk, msgSize_ - textPos_))
                     : std::string_view(),
                 textPos_);
  if (text.AtEnd()) atEnd_ = true;
  const std::string_view line = NextWrappedLine(text, std::clamp<std::uint16_t>(maxLen, 1, 254),
                                                SoftReturn::KeepsLineOpen, lineOpen_, lineBuffer_);
  textPos_ = text.Position();
  return line;
}

// The text ends at its NUL or the end of the file, as NextChar reads it.
std::string_view MsgDirArea::NextStoredLine(bool& endedByReturn) {
  endedByReturn = false;
  const std::string_view rest =
      textPos_ < msgSize_ ? BytesAt(textPos_, msgSize_ - textPos_) : std::string_view();
  std::size_t at = 0;
  for (;;) {
    at += wrapping::FindLineStop(rest.substr(at));
    if (at == rest.size() || rest[at] == '\r' || rest[at] == '\0') break;
    ++at;  // a line feed or a soft carriage return is part of the line
  }
  endedByReturn = at < rest.size() && rest[at] == '\r';
  textPos_ += static_cast<std::int32_t>(at + (endedByReturn ? 1 : 0));
  if (!endedByReturn) atEnd_ = true;
  return rest.substr(0, at);
}

// Addressed search: messages to the user's name or alias that have not been
// received yet.

void MsgDirArea::FindAddressedFirst(std::string_view name, std::string_view alias) {
  searchName_ = core::UpperCase(name.substr(0, kMaxSearchName));
  searchAlias_ = core::UpperCase(alias.substr(0, kMaxSearchName));
  currentNumber_ = 0;
  FindAddressedNext();
}

void MsgDirArea::FindAddressedNext() {
  FindNext();
  bool found = false;
  while (currentNumber_ != 0 && !found) {
    ReadHeader();
    const std::string to = core::UpperCase(ToName());
    found = (to == searchAlias_ || to == searchName_) && !HasReceived();
    if (!found) FindNext();
  }
}

bool MsgDirArea::FindAddressedOk() { return FindOk(); }

// Last-read numbers: LastRead in the area directory, one 16-bit number per
// user record, user u at offset 2u; entries beyond the end read as 0.

std::int32_t MsgDirArea::LastReadOf(std::int32_t user) {
  if (user < 0) return 0;
  const std::string name = areaPath_ + "LastRead";
  const std::int64_t position = 2 * static_cast<std::int64_t>(user);
  std::uint8_t entry[2] = {0, 0};
  if (core::FileSizeByName(name) < position + 2 ||
      core::ReadFileAt(name, entry, 2, position) != 0) {
    return 0;
  }
  return entry[0] | entry[1] << 8;
}

void MsgDirArea::StoreLastRead(std::int32_t user, std::int32_t value) {
  if (user < 0 || !MayChange()) return;
  const std::string name = areaPath_ + "LastRead";
  const std::int64_t position = 2 * static_cast<std::int64_t>(user);
  if (core::FileSizeByName(name) < position + 2) core::ExtendFile(name, position + 2);
  std::uint8_t entry[2] = {0, 0};
  if (core::ReadFileAt(name, entry, 2, position) != 0) return;
  entry[0] = static_cast<std::uint8_t>(value & 0xFF);
  entry[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  core::WriteFileAt(name, entry, 2, position);
}

}  // namespace msgbase
