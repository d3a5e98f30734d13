// binkd's configuration file, for what the generator takes from it: the log
// file (`log`), the node's addresses (`address`, the first the main one) and
// binkd's own system texts (`sysname`, `sysop`, `location`). `include` lines
// are followed; everything else is binkd's business and passed over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/file_head.h"

namespace stats {

// The variable that names binkd's configuration when --binkd does not.
inline constexpr std::string_view kBinkdConfVariable = "BINKD_CONF";

struct BinkdConfig {
  std::string file;     // the configuration as named (code page 437, as every path)
  std::string logFile;  // `log`; a relative name is taken from the configuration's directory
  std::vector<std::string> addresses;  // as written, domains and all
  std::optional<core::FidoAddress> mainAddress;
  std::string systemName;
  std::string sysop;
  std::string location;
  int logLevel = -1;                  // `loglevel`, -1 when not set
  std::vector<std::string> included;  // the files `include` brought in
};

// Reads `file` and the files it includes. The failure of the first file that
// cannot be read, naming it; an include nested deeper than binkd would go
// (a file including itself) is a failure too, named "including".
std::optional<core::FileFailure> ReadBinkdConfig(const std::string& file, BinkdConfig& config);

// The configuration of a run: the one --binkd named, else BINKD_CONF's;
// nothing when neither is given (an InterMail node).
std::optional<std::string> BinkdConfigName(const std::optional<std::string>& fromCommandLine);

}  // namespace stats
