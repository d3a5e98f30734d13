// The *.MSG store: the area directory, its message numbers, and composing and
// saving a new message.
#include "msgbase/msg_dir_area.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/file_layer.h"
#include "core/text.h"
#include "msgbase/msg_dir_layout.h"
#include "platform/env.h"

namespace msgbase {

using namespace msgfile;

std::string_view MsgDirErrorMeaning(ErrorWord code) {
  switch (code) {
    case kMsgAreaMissing:
      return "the message directory does not exist";
    case kMsgAreaNotMade:
      return "the message directory could not be made";
    case kMsgFileMissing:
      return "no message file has that number";
    case kMsgFileUnopenable:
      return "the message file cannot be opened";
    case kMsgNoTempName:
      return "no temporary file could be made in the directory";
    case kMsgTempUnopenable:
      return "the temporary file cannot be opened";
    case kMsgNumbersExhausted:
      return "every message number up to 31999 is taken";
    default:
      return {};
  }
}

namespace {

namespace dos = platform::dos;

constexpr std::int32_t kMessageBufferSize = 4000;

// The number a file name stands for: its part before the first dot in
// decimal digits, from 1 to `highest`; 0 for any other name (README.MSG).
std::int32_t NumberOfName(std::string_view name, std::int32_t highest) {
  const std::string_view stem = name.substr(0, name.find('.'));
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), value);
  if (error != std::errc() || end != stem.data() + stem.size()) return 0;
  if (value < 1 || value > static_cast<std::uint32_t>(highest)) return 0;
  return static_cast<std::int32_t>(value);
}

// The name this store gives message `n`.
std::string PlainMessageName(std::int32_t n) { return core::LongToStr(n) + ".msg"; }

}  // namespace

MsgDirArea::MsgDirArea() : tempFile_(std::in_place, kMessageBufferSize) {}

MsgDirArea::~MsgDirArea() {
  if (msgOpen_) CloseReadFile();
  if (tempOpen_) DiscardTemp();
}

// Area level.

void MsgDirArea::AssignPath(std::string_view path) {
  areaPath_ = std::string(path.substr(0, kMaxPath));
  core::AddBackslash(areaPath_);
}

ErrorWord MsgDirArea::OpenArea() {
  RescanNumbers();
  return AreaExists() ? 0 : OwnCode(kMsgAreaMissing);
}

ErrorWord MsgDirArea::CloseArea() { return 0; }

ErrorWord MsgDirArea::CreateArea(std::uint16_t, std::uint16_t) {
  return core::MakePath(areaPath_) ? 0 : OwnCode(kMsgAreaNotMade);
}

bool MsgDirArea::AreaExists() {
  return core::DirExists(core::FixTrailingBackslash(areaPath_, false));
}

std::int32_t MsgDirArea::HighestNumber() {
  for (std::int32_t n = kHighestNumber; n >= 1; --n) {
    if (usedNumbers_[n]) return n;
  }
  return 0;
}

std::int32_t MsgDirArea::MessageCount() { return static_cast<std::int32_t>(usedNumbers_.count()); }

void MsgDirArea::DeleteMessage() {
  if (msgOpen_) CloseReadFile();
  // No result: a file that cannot be erased is not reported.
  platform::CurrentEnv().Erase(MessageFileName(currentNumber_));
  if (IsUsed(currentNumber_)) {
    usedNumbers_.reset(currentNumber_);
    foundNames_.erase(currentNumber_);
  }
}

void MsgDirArea::RewriteHeader() {}  // the header is always written in place

void MsgDirArea::PutDefaultZone(std::uint16_t zone) { defaultZone_ = zone; }

std::string MsgDirArea::MessageFileName(std::int32_t n) const {
  const auto found = foundNames_.find(n);
  if (found != foundNames_.end()) return areaPath_ + found->second;
  return areaPath_ + PlainMessageName(n);
}

bool MsgDirArea::IsUsed(std::int32_t n) const {
  return n >= 1 && n <= kHighestNumber && usedNumbers_[n];
}

// One listing of the directory, however many messages it holds; only the
// names are needed. A name spelled other than "12.msg" (12.MSG, 012.msg) is
// kept to open the message by. Where two names stand for one number (12.MSG
// and 12.msg made by different programs), the first in name order is the one
// opened, so the choice does not depend on the order of the listing.
void MsgDirArea::RescanNumbers() {
  usedNumbers_.reset();
  foundNames_.clear();
  std::vector<std::string> names;
  if (platform::CurrentEnv().ListNames(areaPath_, "*.MSG", names) != dos::kOk) names.clear();
  for (std::string& name : names) {
    const std::int32_t n = NumberOfName(name, kHighestNumber);
    if (n == 0) continue;
    const bool plain = name == PlainMessageName(n);
    if (!usedNumbers_[n]) {
      usedNumbers_.set(n);
      if (!plain) foundNames_.emplace(n, std::move(name));
      continue;
    }
    const auto kept = foundNames_.find(n);
    if (name >= (kept != foundNames_.end() ? kept->second : PlainMessageName(n))) continue;
    if (plain) {
      foundNames_.erase(kept);
    } else if (kept != foundNames_.end()) {
      kept->second = std::move(name);
    } else {
      foundNames_.emplace(n, std::move(name));
    }
  }
}

void MsgDirArea::CloseReadFile() {
  readFile_.Close();
  msgOpen_ = false;
}

// A close that fails leaves the file object unable to open the next file, so
// it is replaced by a fresh one: its handle is released and bytes that could
// not be written are dropped.
void MsgDirArea::DiscardTemp() {
  if (tempFile_->IsOpen() && tempFile_->Close() != 0) tempFile_.emplace(kMessageBufferSize);
  platform::CurrentEnv().Erase(tempName_);  // nothing more can be done if this fails
  tempOpen_ = false;
}

// Bytes of the message read, or of the temporary file of the message being
// composed.
std::string MsgDirArea::ReadBytesAt(std::int32_t position, std::int32_t count) {
  if (count <= 0) return {};
  if (msgOpen_) return readFile_.Read(position, count);
  std::string bytes(static_cast<std::size_t>(count), '\0');
  std::size_t have = 0;
  platform::DosError code = tempFile_->Seek(position);
  while (code == 0 && have < bytes.size()) {
    const auto wanted =
        static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size() - have, 0xFFFF));
    std::uint16_t got = 0;
    code = tempFile_->Read(bytes.data() + have, wanted, got);
    have += got;
    if (got < wanted) break;  // the end of the file
  }
  // A message being composed that cannot be read back may come out wrong.
  if (code != 0) NoteComposeFailure(code);
  bytes.resize(have);
  return bytes;
}

void MsgDirArea::WriteBytesAt(std::int32_t position, std::string_view bytes) {
  if (msgOpen_) {
    readFile_.Write(position, bytes);
    return;
  }
  platform::DosError code = tempFile_->Seek(position);
  while (code == 0 && !bytes.empty()) {
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
    code = tempFile_->Write(bytes.data(), count);
    bytes.remove_prefix(count);
  }
  if (code != 0) NoteComposeFailure(code);
}

// The first failure is kept: it is what went wrong.
void MsgDirArea::NoteComposeFailure(ErrorWord code) {
  if (tempOpen_ && composeError_ == 0) composeError_ = code;
}

std::uint8_t MsgDirArea::ReadByteAt(std::int32_t position) {
  const std::string byte = ReadBytesAt(position, 1);
  return byte.empty() ? 0 : static_cast<std::uint8_t>(byte[0]);
}

std::uint16_t MsgDirArea::ReadWordAt(std::int32_t position) {
  return static_cast<std::uint16_t>(ReadByteAt(position + 1) << 8 | ReadByteAt(position));
}

std::string MsgDirArea::ReadStringAt(std::int32_t position, std::int32_t maxLen) {
  std::string text = ReadBytesAt(position, maxLen);
  return text.substr(0, text.find('\0'));
}

void MsgDirArea::WriteWordAt(std::int32_t position, std::uint16_t w) {
  const char bytes[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  WriteBytesAt(position, std::string_view(bytes, 2));
}

void MsgDirArea::WriteStringAt(std::int32_t position, std::string_view s) {
  std::string field(s);
  field += '\0';
  WriteBytesAt(position, field);
}

void MsgDirArea::MarkAttribute(std::uint16_t mask, bool on) {
  const std::int32_t offset = mask <= 0xFF ? kAttributeOffset : kAttributeOffset + 1;
  const std::uint8_t bit = static_cast<std::uint8_t>(mask <= 0xFF ? mask : mask >> 8);
  std::uint8_t byte = ReadByteAt(offset);
  byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
  WriteBytesAt(offset, std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

bool MsgDirArea::HasAttribute(std::uint16_t mask) {
  return (ReadWordAt(kAttributeOffset) & mask) != 0;
}

// Composing.

void MsgDirArea::BeginNewMessage() {
  directFlag_ = false;
  fileStatus_ = 0;
  composeError_ = 0;
  textPos_ = kHeaderSize;
  dest_.Zone = dest_.Point = 0;
  orig_.Zone = orig_.Point = 0;
  if (tempOpen_) {
    DiscardTemp();
  } else if (msgOpen_) {
    CloseReadFile();
  }

  // The name is reserved by creating the empty file; it is opened from here.
  tempName_ = core::TempFileName(areaPath_);
  if (tempName_.empty()) {
    fileStatus_ = kMsgNoTempName;
    return;
  }
  if (tempFile_->Open(tempName_, platform::open_mode::kReadWriteShared) != 0) {
    fileStatus_ = kMsgTempUnopenable;
    platform::CurrentEnv().Erase(tempName_);
    return;
  }
  tempOpen_ = true;
  WriteBytesAt(0, std::string(kHeaderSize, '\0'));
}

void MsgDirArea::PutFromName(std::string_view s) {
  WriteStringAt(kFromOffset, s.substr(0, kFromLength));
}
void MsgDirArea::PutToName(std::string_view s) { WriteStringAt(kToOffset, s.substr(0, kToLength)); }
void MsgDirArea::PutSubject(std::string_view s) {
  WriteStringAt(kSubjectOffset, s.substr(0, kSubjectLength));
}
void MsgDirArea::PutCost(std::uint16_t cost) { WriteWordAt(kCostOffset, cost); }

void MsgDirArea::PutReplyTo(std::int32_t n) {
  WriteWordAt(kReplyToOffset, static_cast<std::uint16_t>(n));
}

void MsgDirArea::PutFirstReply(std::int32_t n) {
  WriteWordAt(kFirstReplyOffset, static_cast<std::uint16_t>(n));
}

// "MM-DD-YY" becomes the header's "DD Mon YY  "; the time follows it.
void MsgDirArea::PutDateText(std::string_view s) {
  dateStr_ = std::string(s.substr(0, 8));
  const std::string date = core::PadRight(s, ' ', 8);
  const std::string month = core::MonthAbbrev(core::StrToLong(date.substr(0, 2)));
  WriteBytesAt(kDateOffset, date.substr(3, 2) + " " + month + " " + date.substr(6, 2) + "  ");
}

// HH:MM gets ":00" for its seconds; HH:MM:SS keeps them.
void MsgDirArea::PutTimeText(std::string_view s) {
  timeStr_ = std::string(s.substr(0, 5));
  WriteStringAt(kTimeOffset, (std::string(s) + ":00").substr(0, 8));
}

void MsgDirArea::MarkLocal(bool on) { MarkAttribute(kLocal, on); }
void MsgDirArea::MarkHold(bool on) { MarkAttribute(kHold, on); }
void MsgDirArea::MarkReceived(bool on) { MarkAttribute(kReceived, on); }
void MsgDirArea::MarkPrivate(bool on) { MarkAttribute(kPrivate, on); }
void MsgDirArea::MarkCrash(bool on) { MarkAttribute(kCrash, on); }
void MsgDirArea::MarkKillSent(bool on) { MarkAttribute(kKillSent, on); }
void MsgDirArea::MarkSent(bool on) { MarkAttribute(kSent, on); }
void MsgDirArea::MarkFileAttach(bool on) { MarkAttribute(kFileAttach, on); }
void MsgDirArea::MarkReceiptRequest(bool on) { MarkAttribute(kReceiptRequest, on); }
void MsgDirArea::MarkAuditRequest(bool on) { MarkAttribute(kAuditRequest, on); }
void MsgDirArea::MarkIsReceipt(bool on) { MarkAttribute(kIsReceipt, on); }
void MsgDirArea::MarkFileRequest(bool on) { MarkAttribute(kFileRequest, on); }

// Direct has no attribute bit in a stored message: it is the FLAGS DIR line.
void MsgDirArea::MarkDirect(bool on) {
  if (!on) return;
  AppendLine(std::string(1, kSoh) + "FLAGS DIR");
  directFlag_ = true;
}

// Netmail carries its zones in an INTL line, and its points in TOPT and FMPT
// lines, where the text stands now. INTL goes with every netmail, also within
// zone 1: a mailer routes a netmail without it by its own zone, so one from
// 1:105/42 to 2:250/10 would go to 1:250/10. Only an address whose zone is
// not known (0) gives no INTL, as it would name a zone that does not exist.
void MsgDirArea::PutDestAddr(const FidoAddress& addr) {
  dest_ = addr;
  WriteAddressWords(kDestAddressWords, addr);
  if (MailKindValue() != kNetMail) return;
  if (addr.Point != 0) AppendControlLineOfItsOwn("TOPT " + core::LongToStr(addr.Point));
  if (orig_.Zone != 0 && dest_.Zone != 0) {
    AppendControlLineOfItsOwn("INTL " + core::AddressText3D(dest_) + " " +
                              core::AddressText3D(orig_));
  }
}

void MsgDirArea::PutOrigAddr(const FidoAddress& addr) {
  orig_ = addr;
  WriteAddressWords(kOrigAddressWords, addr);
  if (MailKindValue() == kNetMail && addr.Point != 0) {
    AppendControlLineOfItsOwn("FMPT " + core::LongToStr(addr.Point));
  }
}

void MsgDirArea::WriteAddressWords(const AddressWords& words, const FidoAddress& addr) {
  WriteWordAt(words.node, addr.Node);
  WriteWordAt(words.net, addr.Net);
  WriteWordAt(words.zone, addr.Zone);
  WriteWordAt(words.point, addr.Point);
}

// A control line made from a header value starts on a line of its own.
void MsgDirArea::AppendControlLineOfItsOwn(std::string_view text) {
  if (textPos_ != kHeaderSize && ReadByteAt(textPos_ - 1) != '\r') AppendChar('\r');
  AppendLine(std::string(1, kSoh) + std::string(text));
}

void MsgDirArea::AppendText(std::string_view s) {
  WriteBytesAt(textPos_, s);
  textPos_ += static_cast<std::int32_t>(s.size());
}

void MsgDirArea::AppendChar(char c) { AppendText(std::string_view(&c, 1)); }

void MsgDirArea::AppendLine(std::string_view s) {
  AppendText(s);
  AppendChar('\r');
}

// Saving: the complete file gets its number by a rename, which never replaces
// a file, so a message is never seen half-written and never overwrites one.

ErrorWord MsgDirArea::SaveMessage() {
  if (fileStatus_ == kMsgNoTempName || fileStatus_ == kMsgTempUnopenable) {
    return OwnCode(fileStatus_);
  }
  if (!tempOpen_) return dos::kFileNotOpen;  // nothing composed since the last save
  AppendChar('\0');
  ErrorWord result = composeError_;
  if (result == 0) result = tempFile_->Close();
  if (result == 0) result = RenameIntoPlace();
  if (result != 0) {
    // An incomplete message is not kept, under any name.
    DiscardTemp();
    return result;
  }
  tempOpen_ = false;
  return 0;
}

// Number 1 is never given: tossers keep 1.msg as their high-water mark and
// overwrite it. Another program may save under the chosen number between the
// scan and the rename; the rename then finds the name taken, and the numbers
// above are tried in turn. Trying them one by one is what lets a slow
// directory keep up with busy neighbours: a fresh scan each time would be
// outrun by every program that saves meanwhile. A taken number is no failure,
// however many others took before it (a saver held up by a busy machine
// meets one for every message saved meanwhile), so only the end of the
// numbers stops the search.
ErrorWord MsgDirArea::RenameIntoPlace() {
  const auto nextFree = [this] { return std::max(HighestNumber() + 1, 2); };
  std::int32_t n = nextFree();
  if (core::FileExists(MessageFileName(n))) {
    RescanNumbers();  // others have saved since the last scan
    n = nextFree();
  }
  platform::Env& env = platform::CurrentEnv();
  for (;; ++n) {
    if (n > kHighestNumber) return OwnCode(kMsgNumbersExhausted);
    const std::string target = MessageFileName(n);
    const platform::DosError code = env.Rename(tempName_, target);
    if (code == dos::kOk) {
      usedNumbers_.set(n);
      currentNumber_ = n;
      return 0;
    }
    // The rename never replaces a file: 5 with the name now there means the
    // number was taken.
    if (code != dos::kAccessDenied || !core::FileExists(target)) return code;
    usedNumbers_.set(n);
  }
}

}  // namespace msgbase
