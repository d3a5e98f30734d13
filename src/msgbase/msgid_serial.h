// MSGID serial numbers unique on this system. The serial is the packed DOS
// date and time of the posting, as it always was, but never one handed out
// before by any configuration of the system: two reports within the same two
// seconds would otherwise carry the same MSGID, and dupe checkers drop the
// second. The last serial handed out is kept in one small file that all
// configurations share, read and rewritten under a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/address.h"

namespace msgbase {

// Moves the directory of the serial file (tests, or a system-wide place).
inline constexpr std::string_view kStateDirVariable = "BREVLIN_STATE_DIR";
inline constexpr std::string_view kSerialFileName = "msgid-serial";

// Where the system keeps its state beyond the working directory:
// BREVLIN_STATE_DIR, else $XDG_STATE_HOME/brevlin, else
// $HOME/.local/state/brevlin. A system user's cron often has no home
// (HOME=/nonexistent): without any of them, or with a home that is no
// directory, the state is kept beside BREVLIN.CFG, in the current directory.
struct StatePlace {
  std::string dir;           // empty: the current directory
  std::string besideConfig;  // when kept there: why, for the sysop
};
StatePlace StateDirectory();

struct SerialOutcome {
  std::optional<std::uint32_t> serial;
  std::string problem;  // without a serial: what went wrong, naming the file
  std::string note;     // with a serial: where the serial file was kept and why
};

// What keeps a run from taking a serial, found without changing anything
// (brevlin --check): a serial file that cannot be read or holds no serial.
// Nothing when a run can take one; `path` receives the serial file's name.
std::optional<std::string> SerialFileProblem(std::string& path);

// `candidate` when it is above the last serial handed out, else the one after
// that; the serial file then holds the serial handed out. Makes the state
// directory when it is missing.
SerialOutcome TakeMsgIdSerial(std::uint32_t candidate);

// The MSGID value of a message from `orig` with `serial`: the 4D address and
// the serial as eight lower-case hexadecimal digits ("1:2/3.0 1a2b3c4d").
std::string MsgIdValue(const core::FidoAddress& orig, std::uint32_t serial);

}  // namespace msgbase
