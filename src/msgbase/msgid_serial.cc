#include "msgbase/msgid_serial.h"

#include <array>

#include "core/file_layer.h"
#include "core/text.h"
#include "msgbase/message_area.h"
#include "platform/env.h"

namespace msgbase {

namespace {

namespace dos = platform::dos;
using platform::DosError;

// Eight lower-case hexadecimal digits and a line feed.
constexpr std::size_t kSerialDigits = 8;
constexpr std::size_t kSerialFileSize = kSerialDigits + 1;

std::optional<std::string> NonEmptyVariable(std::string_view name) {
  std::optional<std::string> value = platform::CurrentEnv().GetVariable(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::string InDirectory(std::string dir, std::string_view name) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir + std::string(name);
}

std::optional<std::uint32_t> ParseSerial(std::string_view text) {
  if (text.size() == kSerialFileSize && text.back() == '\n') text.remove_suffix(1);
  if (text.size() != kSerialDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char ch : text) {
    int digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::string ErrorText(DosError code, std::string_view doing) {
  return ErrorWordText({ErrorOwner::kDos, code}) + " " + std::string(doing);
}

// Reads the last serial, hands out the next and writes it back, under the
// lock on the file's first byte; another configuration taking its serial is
// waited for, as a base's lock is.
SerialOutcome NextSerial(core::SharedFile& file, std::uint32_t candidate) {
  const std::string name = "the MSGID serial file " + file.Name();
  if (const DosError code = file.Lock(0, 1))
    return {{}, name + ": " + ErrorText(code, "locking it"), {}};

  std::array<char, kSerialFileSize + 1> bytes{};
  std::size_t got = 0;
  if (const DosError code = file.ReadAt(0, bytes.data(), bytes.size(), got)) {
    return {{}, name + ": " + ErrorText(code, "reading it"), {}};
  }
  std::uint32_t serial = candidate;
  if (got > 0) {
    const std::optional<std::uint32_t> last = ParseSerial(std::string_view(bytes.data(), got));
    if (!last) {
      return {{},
              name +
                  " holds no serial (8 hexadecimal digits); remove it, and the serials "
                  "start again from the clock",
              {}};
    }
    if (serial <= *last) serial = *last + 1;
  }

  const std::string text = core::LowerCase(core::HexLong(serial)) + "\n";
  if (const DosError code = file.WriteAt(0, text.data(), text.size())) {
    return {{}, name + ": " + ErrorText(code, "writing it"), {}};
  }
  // On the disk before a message carries it: after a power cut the serial
  // handed out is not handed out again.
  if (const DosError code = file.Sync()) {
    return {{}, name + ": " + ErrorText(code, "writing it"), {}};
  }
  return {serial, {}, {}};
}

}  // namespace

StatePlace StateDirectory() {
  if (std::optional<std::string> dir = NonEmptyVariable(kStateDirVariable)) return {*dir, {}};
  // A relative XDG_STATE_HOME is not valid and counts as unset.
  if (std::optional<std::string> xdg = NonEmptyVariable("XDG_STATE_HOME");
      xdg && xdg->front() == '/') {
    return {InDirectory(*xdg, "brevlin"), {}};
  }
  const std::optional<std::string> home = NonEmptyVariable("HOME");
  if (home && core::DirExists(*home)) return {InDirectory(*home, ".local/state/brevlin"), {}};
  return {{},
          (home ? "the home directory " + *home + " does not exist"
                : std::string("neither ") + std::string(kStateDirVariable) +
                      ", XDG_STATE_HOME nor HOME is set") +
              ", so the MSGID serial file is kept beside BREVLIN.CFG"};
}

std::optional<std::string> SerialFileProblem(std::string& path) {
  const std::string dir = StateDirectory().dir;
  path = InDirectory(dir, kSerialFileName);
  // A missing directory is made by the run: it cannot be where a file stands
  // in the way.
  std::string up = dir;
  while (!up.empty() && !core::EntryExists(up)) {
    while (!up.empty() && up.back() == '/') up.pop_back();
    const std::size_t slash = up.rfind('/');
    up.resize(slash == std::string::npos ? 0 : slash);
  }
  if (!up.empty() && !core::DirExists(up)) {
    return "the state directory " + dir + " cannot be made: " + up + " is not a directory";
  }
  if (!core::EntryExists(path)) return std::nullopt;  // the first run makes it
  core::SharedFile file;
  if (const DosError code = file.Open(path, platform::open_mode::kReadShared)) {
    return "the MSGID serial file " + path + ": " + ErrorText(code, "opening it");
  }
  std::array<char, kSerialFileSize + 1> bytes{};
  std::size_t got = 0;
  if (const DosError code = file.ReadAt(0, bytes.data(), bytes.size(), got)) {
    return "the MSGID serial file " + path + ": " + ErrorText(code, "reading it");
  }
  if (got > 0 && !ParseSerial(std::string_view(bytes.data(), got))) {
    return "the MSGID serial file " + path + " holds no serial (8 hexadecimal digits)";
  }
  return std::nullopt;
}

SerialOutcome TakeMsgIdSerial(std::uint32_t candidate) {
  const StatePlace place = StateDirectory();
  if (!place.dir.empty()) {
    // The levels above are made as any directory is; the state directory
    // itself is the user's alone.
    std::string dir = place.dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::size_t slash = dir.rfind('/');
    const bool parentMade = slash == std::string::npos || slash == 0 ||
                            core::MakePath(std::string_view(dir).substr(0, slash));
    const platform::DosError code =
        parentMade ? platform::CurrentEnv().MakePrivateDir(dir) : dos::kPathNotFound;
    if (code != dos::kOk) {
      return {{},
              "the state directory " + place.dir +
                  " cannot be made or used: " + ErrorText(code, "making it"),
              {}};
    }
  }
  const std::string path = InDirectory(place.dir, kSerialFileName);
  core::SharedFile file;
  if (const DosError code = file.OpenOrCreate(path, platform::open_mode::kReadWriteShared)) {
    return {{}, "the MSGID serial file " + path + ": " + ErrorText(code, "opening it"), {}};
  }
  SerialOutcome outcome = NextSerial(file, candidate);
  outcome.note = place.besideConfig;
  // Closing lets the lock go; a close that fails has still released it, but
  // the serial may not have been kept.
  const DosError closed = file.Close();
  if (outcome.serial && closed != dos::kOk) {
    return {{}, "the MSGID serial file " + path + ": " + ErrorText(closed, "closing it"), {}};
  }
  return outcome;
}

std::string MsgIdValue(const core::FidoAddress& orig, std::uint32_t serial) {
  return core::AddressText4D(orig) + " " + core::LowerCase(core::HexLong(serial));
}

}  // namespace msgbase
