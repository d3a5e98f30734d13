// The *.MSG store: the area directory, its message numbers, and composing and
// saving a new message.
#include "msgbase/msg_dir_area.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

#include "core/file_layer.h"
#include "core/held_directory.h"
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
    case kMsgAreaReadOnly:
      return "the message area was opened for reading only";
    default:
      return {};
  }
}

namespace {

namespace dos = platform::dos;

constexpr std::int32_t kMessageBufferSize = 4000;

// The name this store gives message `n`.
std::string PlainMessageName(std::int32_t n) { return core::LongToStr(n) + ".msg"; }

// The last four bytes of a name of four or more, as one number, for telling
// the extension in one comparison.
std::uint32_t LastFourBytes(std::string_view name) {
  std::uint32_t bytes;
  std::memcpy(&bytes, name.data() + name.size() - 4, 4);
  return bytes;
}

const std::uint32_t kPlainExtension = LastFourBytes(".msg");
// Setting these bits makes the letters of ".MSG" lower case, and no other
// byte ".msg".
const std::uint32_t kLowerCaseBits = LastFourBytes(std::string_view("\0   ", 4));

// Whether a name is one the scan looks at for a number: "*.MSG" in any case.
bool HasMessageExtension(std::string_view name) {
  return name.size() > 4 && (LastFourBytes(name) | kLowerCaseBits) == kPlainExtension;
}

// The number a listed name stands for: a "*.MSG" name (in any case) whose
// part before the first dot is decimal digits, from 1 to `highest`; 0
// for any other name (README.MSG). `plain` tells whether it is spelled as
// this store spells it: the digits without a leading zero, then ".msg". One
// pass over the name, as a listing hands over thousands of them.
std::int32_t NumberOfMessageName(std::string_view name, std::int32_t highest, bool& plain) {
  plain = false;
  if (!HasMessageExtension(name)) return 0;
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; name[digits] >= '0' && name[digits] <= '9'; ++digits) {
    value = value * 10 + (name[digits] - '0');
    if (value > highest) return 0;
  }
  if (digits == 0 || name[digits] != '.' || value == 0) return 0;
  plain = name[0] != '0' && digits == name.size() - 4 && LastFourBytes(name) == kPlainExtension;
  return static_cast<std::int32_t>(value);
}

// A temporary file of this store: brevlin-<process id>-<serial>.tmp.
constexpr std::string_view kTempPrefix = "BREVLIN-";
constexpr std::string_view kTempExtension = ".TMP";

std::string TempName(platform::ProcessId process, std::uint32_t serial) {
  return "brevlin-" + std::to_string(process) + "-" + std::to_string(serial) + ".tmp";
}

// The process that made a temporary file of this store's naming, in any
// case; 0 for any other name.
platform::ProcessId OwnerOfTemp(std::string_view name) {
  const std::string upper = core::UpperCase(name);
  if (upper.size() <= kTempPrefix.size() + kTempExtension.size() ||
      upper.compare(0, kTempPrefix.size(), kTempPrefix) != 0 ||
      upper.compare(upper.size() - kTempExtension.size(), kTempExtension.size(), kTempExtension) !=
          0) {
    return 0;
  }
  const std::string_view middle(upper.data() + kTempPrefix.size(),
                                upper.size() - kTempPrefix.size() - kTempExtension.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return 0;
  platform::ProcessId process = 0;
  std::uint32_t serial = 0;
  const auto [pidEnd, pidError] = std::from_chars(middle.data(), middle.data() + dash, process);
  const auto [serialEnd, serialError] =
      std::from_chars(middle.data() + dash + 1, middle.data() + middle.size(), serial);
  if (pidError != std::errc() || pidEnd != middle.data() + dash || serialError != std::errc() ||
      serialEnd != middle.data() + middle.size() || process <= 0) {
    return 0;
  }
  return process;
}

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

ErrorWord MsgDirArea::DoOpenArea() {
  const bool held = HoldDirectory();
  numbersKnown_ = false;
  lookedUpNumber_ = 0;
  return held ? 0 : OwnCode(kMsgAreaMissing);
}

ErrorWord MsgDirArea::DoCloseArea() { return 0; }

ErrorWord MsgDirArea::DoCreateArea(std::uint16_t, std::uint16_t) {
  if (!MayChange()) return OwnCode(kMsgAreaReadOnly);
  return core::MakePath(areaPath_) ? 0 : OwnCode(kMsgAreaNotMade);
}

bool MsgDirArea::AreaExists() {
  return core::DirExists(core::FixTrailingBackslash(areaPath_, false));
}

std::int32_t MsgDirArea::HighestNumber() {
  KnowNumbers();
  return highestUsed_;
}

void MsgDirArea::MarkUsed(std::int32_t n) {
  KnowNumbers();
  usedNumbers_.set(static_cast<std::size_t>(n));
  highestUsed_ = std::max(highestUsed_, n);
}

void MsgDirArea::MarkFree(std::int32_t n) {
  KnowNumbers();
  usedNumbers_.reset(static_cast<std::size_t>(n));
  while (highestUsed_ > 0 && !usedNumbers_[static_cast<std::size_t>(highestUsed_)]) --highestUsed_;
}

std::int32_t MsgDirArea::MessageCount() {
  KnowNumbers();
  return static_cast<std::int32_t>(usedNumbers_.count());
}

void MsgDirArea::DeleteMessage() {
  if (!MayChange()) return;
  KnowNumbers();
  if (msgOpen_) CloseReadFile();
  // No result: a file that cannot be erased is not reported.
  if (HoldDirectory() && directory_.Erase(MessageName(currentNumber_)) == dos::kFileNotFound) {
    std::string spelled;
    if (directory_.MatchName(PlainMessageName(currentNumber_), spelled) == dos::kOk) {
      directory_.Erase(spelled);
    }
  }
  if (IsUsed(currentNumber_)) {
    MarkFree(currentNumber_);
    foundNames_.erase(currentNumber_);
  }
}

void MsgDirArea::RewriteHeader() {}  // the header is always written in place

void MsgDirArea::PutDefaultZone(std::uint16_t zone) { defaultZone_ = zone; }

bool MsgDirArea::HoldDirectory() {
  return directory_.IsOpen() || directory_.Open(areaPath_) == dos::kOk;
}

// The name of message `n` as the last scan found it spelled, or as FindFrom
// found it before any scan.
std::string MsgDirArea::MessageName(std::int32_t n) const {
  if (!numbersKnown_ && n == lookedUpNumber_) return lookedUpName_;
  const auto found = foundNames_.find(n);
  if (found != foundNames_.end()) return found->second;
  return PlainMessageName(n);
}

// Whether the directory holds `name` in any spelling (12.MSG for 12.msg).
bool MsgDirArea::NameTaken(std::string_view name) const {
  std::string spelled;
  return directory_.MatchName(name, spelled) == dos::kOk;
}

// Opens message `n` for reading, and for changes in place unless the area
// was opened to read. Only a file that is there is opened: one that another
// program deletes meanwhile is missing, never made again as an empty file.
// The name is the one the scan found; a file spelled otherwise since is
// found in any case.
platform::DosError MsgDirArea::OpenMessage(std::int32_t n) {
  if (!HoldDirectory()) return dos::kPathNotFound;
  const std::uint8_t mode =
      MayChange() ? platform::open_mode::kReadWriteShared : platform::open_mode::kReadShared;
  platform::DosError code = readFile_.Open(directory_.Handle(), MessageName(n), mode);
  if (code == dos::kFileNotFound) {
    std::string spelled;
    if (directory_.MatchName(PlainMessageName(n), spelled) == dos::kOk) {
      code = readFile_.Open(directory_.Handle(), spelled, mode);
    }
  }
  return code;
}

bool MsgDirArea::IsUsed(std::int32_t n) const {
  return n >= 1 && n <= kHighestNumber && usedNumbers_[n];
}

// One listing of the directory, however many messages it holds; only the
// names are needed. A name spelled other than "12.msg" (12.MSG, 012.msg) is
// kept to open the message by. Where two names stand for one number (12.MSG
// and 12.msg made by different programs), the first in name order is the one
// opened, so the choice does not depend on the order of the listing. The
// same listing finds the temporary files of other processes.
void MsgDirArea::RescanNumbers() {
  const auto forget = [this] {
    usedNumbers_.reset();
    highestUsed_ = 0;
    foundNames_.clear();
    othersTemps_.clear();
  };
  forget();
  numbersKnown_ = true;
  if (!HoldDirectory()) return;
  const platform::DosError listed = directory_.VisitNames("*", [this](std::string_view name) {
    bool plain = false;
    const std::int32_t n = NumberOfMessageName(name, kHighestNumber, plain);
    if (n == 0) {
      if (OwnerOfTemp(name) != 0 && name != tempName_) {
        othersTemps_.emplace_back(name);
      }
      return;
    }
    if (!usedNumbers_[n]) {
      MarkUsed(n);
      if (!plain) foundNames_.emplace(n, name);
      return;
    }
    const auto kept = foundNames_.find(n);
    if (name >= (kept != foundNames_.end() ? kept->second : PlainMessageName(n))) return;
    if (plain) {
      foundNames_.erase(kept);
    } else if (kept != foundNames_.end()) {
      kept->second = name;
    } else {
      foundNames_.emplace(n, name);
    }
  });
  if (listed != dos::kOk) forget();  // a listing cut short is no listing
}

// A message numbered `n` is the first from `n` on: where the directory has
// not been listed yet, the number's spellings (12.msg, 12.MSG, 12.Msg ...)
// are looked up, and only a number not there in any of them (a gap, or a
// name with leading zeros, 012.msg) lists the directory.
void MsgDirArea::FindFrom(std::int32_t n) {
  std::string spelled;
  if (!numbersKnown_ && n >= 1 && n <= kHighestNumber && HoldDirectory() &&
      directory_.MatchName(PlainMessageName(n), spelled) == dos::kOk) {
    lookedUpNumber_ = n;
    lookedUpName_ = std::move(spelled);
    currentNumber_ = n;
    return;
  }
  SearchUpFrom(n);
}

void MsgDirArea::CloseReadFile() {
  readFile_.Close();
  msgOpen_ = false;
}

// A close that fails leaves the file object unable to open the next file, so
// it is replaced by a fresh one: its handle is released and bytes that could
// not be written are dropped. An unnamed file goes with its handle.
void MsgDirArea::DiscardTemp() {
  if (tempFile_->IsOpen() && tempFile_->Close() != 0) tempFile_.emplace(kMessageBufferSize);
  if (!tempName_.empty()) directory_.Erase(tempName_);  // nothing more can be done if this fails
  tempName_.clear();
  tempOpen_ = false;
}

// The file the message is composed in: a file without a name where the file
// system has them, so that a process killed while composing leaves nothing;
// elsewhere a name of this process that no file has, reserved by creating
// the file.
ErrorWord MsgDirArea::CreateTemp() {
  core::SharedFile file;
  platform::DosError code = dos::kInvalidFunction;
  if (!namedTempsOnly_) {
    code = file.CreateUnnamedIn(directory_.Handle());
    // Asked once per area: the answer is the file system's.
    namedTempsOnly_ = code == dos::kInvalidFunction;
  }
  if (namedTempsOnly_) {
    const platform::ProcessId self = platform::CurrentEnv().CurrentProcess();
    std::string name;
    code = dos::kFileExists;
    for (int attempt = 0; attempt < 1000 && code == dos::kFileExists; ++attempt) {
      name = TempName(self, ++tempSerial_);
      code = file.CreateNewIn(directory_.Handle(), name);
    }
    if (code == dos::kOk) tempName_ = std::move(name);
  }
  if (code != dos::kOk) return kMsgNoTempName;
  if (tempFile_->AttachNewFile(std::move(file)) != dos::kOk) {
    if (!tempName_.empty()) directory_.Erase(tempName_);
    tempName_.clear();
    return kMsgTempUnopenable;
  }
  return 0;
}

// A temporary file whose process has ended holds a message that was never
// saved (the process was killed while composing it): it is removed, so that
// such files do not pile up. A process that still runs may be composing.
void MsgDirArea::RemoveStaleTemps() {
  KnowNumbers();
  platform::Env& env = platform::CurrentEnv();
  for (const std::string& name : othersTemps_) {
    if (!env.ProcessRuns(OwnerOfTemp(name))) directory_.Erase(name);
  }
  othersTemps_.clear();
}

// Bytes of the message read, or of the temporary file of the message being
// composed (read back into a buffer of the area's own).
std::string_view MsgDirArea::BytesAt(std::int32_t position, std::int32_t count) {
  if (count <= 0) return {};
  if (msgOpen_) return readFile_.View(position, count);
  tempBytes_.resize(static_cast<std::size_t>(count));
  std::size_t have = 0;
  platform::DosError code = tempFile_->Seek(position);
  while (code == 0 && have < tempBytes_.size()) {
    const auto wanted =
        static_cast<std::uint16_t>(std::min<std::size_t>(tempBytes_.size() - have, 0xFFFF));
    std::uint16_t got = 0;
    code = tempFile_->Read(tempBytes_.data() + have, wanted, got);
    have += got;
    if (got < wanted) break;  // the end of the file
  }
  // A message being composed that cannot be read back may come out wrong.
  if (code != 0) NoteComposeFailure(code);
  return std::string_view(tempBytes_).substr(0, have);
}

void MsgDirArea::WriteBytesAt(std::int32_t position, std::string_view bytes) {
  if (msgOpen_) {
    if (MayChange()) readFile_.Write(position, bytes);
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
  const std::string_view byte = BytesAt(position, 1);
  return byte.empty() ? 0 : static_cast<std::uint8_t>(byte[0]);
}

std::uint16_t MsgDirArea::ReadWordAt(std::int32_t position) {
  return static_cast<std::uint16_t>(ReadByteAt(position + 1) << 8 | ReadByteAt(position));
}

std::string MsgDirArea::ReadStringAt(std::int32_t position, std::int32_t maxLen) {
  const std::string_view text = BytesAt(position, maxLen);
  return std::string(text.substr(0, text.find('\0')));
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

  if (!MayChange()) {
    fileStatus_ = kMsgAreaReadOnly;
    return;
  }
  if (!HoldDirectory()) {
    fileStatus_ = kMsgNoTempName;
    return;
  }
  RemoveStaleTemps();
  fileStatus_ = CreateTemp();
  if (fileStatus_ != 0) return;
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

ErrorWord MsgDirArea::DoSaveMessage() {
  if (fileStatus_ == kMsgNoTempName || fileStatus_ == kMsgTempUnopenable ||
      fileStatus_ == kMsgAreaReadOnly) {
    return OwnCode(fileStatus_);
  }
  if (!tempOpen_) return dos::kFileNotOpen;  // nothing composed since the last save
  AppendChar('\0');
  ErrorWord result = composeError_;
  if (result == 0) {
    result = tempName_.empty() ? SaveUnnamed() : SaveNamed();
  }
  if (result != 0) {
    // An incomplete message is not kept, under any name.
    DiscardTemp();
    return result;
  }
  tempOpen_ = false;
  return 0;
}

// The file gets its number while still open (the bytes are written first);
// a close that fails then takes the number away again, as the message may
// be incomplete.
ErrorWord MsgDirArea::SaveUnnamed() {
  const ErrorWord result = GiveNumber([this](const std::string& target) {
    return tempFile_->LinkNameIn(directory_.Handle(), target);
  });
  if (result != 0) return result;
  if (const ErrorWord closed = tempFile_->Close(); closed != 0) {
    directory_.Erase(PlainMessageName(currentNumber_));
    MarkFree(currentNumber_);
    return closed;
  }
  return 0;
}

ErrorWord MsgDirArea::SaveNamed() {
  if (const ErrorWord closed = tempFile_->Close(); closed != 0) return closed;
  const ErrorWord result = GiveNumber(
      [this](const std::string& target) { return directory_.Rename(tempName_, target); });
  if (result == 0) tempName_.clear();
  return result;
}

// The message file last saved, then the directory that holds its name.
ErrorWord MsgDirArea::SyncArea() {
  std::string spelled;
  if (ErrorWord result = directory_.MatchName(PlainMessageName(currentNumber_), spelled)) {
    return result;
  }
  platform::Env& env = platform::CurrentEnv();
  platform::FileHandle handle = platform::kNoHandle;
  std::int64_t size = 0;
  if (ErrorWord result =
          env.OpenIn(directory_.Handle(), spelled, platform::open_mode::kRead, handle, size)) {
    return result;
  }
  const ErrorWord synced = env.SyncFile(handle);
  env.Close(handle);
  if (synced != 0) return synced;
  return env.SyncFile(directory_.Handle());
}

// Number 1 is never given: tossers keep 1.msg as their high-water mark and
// overwrite it. Another program may save under the chosen number between the
// scan and the naming; the number is then taken, and the numbers above are
// tried in turn. The first number found taken rescans the directory once, as
// others have saved since the scan; after that the numbers are tried one by
// one, which is what lets a slow directory keep up with busy neighbours: a
// fresh scan each time would be outrun by every program that saves
// meanwhile. A taken number is no failure, however many others took before
// it (a saver held up by a busy machine meets one for every message saved
// meanwhile), so only the end of the numbers stops the search.
//
// `place` gives the message the name and never replaces a file, so the name
// this store spells (12.msg) is never taken twice. A DOS program or a tosser
// names the message 12.MSG, which is looked for first, so that no message of
// theirs gets a twin. The mixed spellings (12.Msg) are not looked for: no DOS
// program or tosser makes them, they would cost six lookups more per save,
// and a message named so before the scan is counted all the same (the scan,
// like reading, takes a name in any case).
ErrorWord MsgDirArea::GiveNumber(
    const std::function<platform::DosError(const std::string&)>& place) {
  const auto nextFree = [this] { return std::max(HighestNumber() + 1, 2); };
  std::int32_t n = nextFree();
  bool rescanned = false;
  for (;;) {
    if (n > kHighestNumber) return OwnCode(kMsgNumbersExhausted);
    const std::string target = PlainMessageName(n);
    if (directory_.LookUp(core::UpperCase(target)) != dos::kOk) {
      const platform::DosError code = place(target);
      if (code == dos::kOk) {
        MarkUsed(n);
        currentNumber_ = n;
        return 0;
      }
      // 5 with the name now there means the number was taken.
      if (code != dos::kAccessDenied || directory_.LookUp(target) != dos::kOk) return code;
    }
    MarkUsed(n);
    if (rescanned) {
      ++n;
    } else {
      rescanned = true;
      RescanNumbers();
      n = nextFree();
    }
  }
}

}  // namespace msgbase
