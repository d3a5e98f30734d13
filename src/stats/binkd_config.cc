#include "stats/binkd_config.h"

#include "core/text.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/env.h"

namespace stats {

namespace {

// binkd itself gives up on includes nested deeper than this.
constexpr int kMostNestedIncludes = 8;
constexpr std::size_t kMostConfigBytes = 4u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A value as binkd reads it: the rest of the line, without the quotes round
// it when it is quoted.
std::string Unquoted(std::string_view value) {
  value = Trimmed(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// The directory part of a path, with its separator; empty when it has none.
std::string DirectoryOf(std::string_view path) {
  const std::size_t end = path.find_last_of("/\\");
  return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

// A file named in the configuration: host bytes (UTF-8 as a rule) to the
// code page 437 the Env takes; a relative name from the configuration's
// directory.
std::string NamedFile(std::string_view value, const std::string& configFile) {
  std::string name = platform::HostNameToCp437(Unquoted(value));
  if (!name.empty() && name.front() != '/') name = DirectoryOf(configFile) + name;
  return name;
}

// The words of an `address` line: binkd's addresses, the first its main.
void AddAddresses(std::string_view value, BinkdConfig& config) {
  std::size_t from = 0;
  while (from < value.size()) {
    while (from < value.size() && IsBlank(value[from])) ++from;
    std::size_t to = from;
    while (to < value.size() && !IsBlank(value[to])) ++to;
    if (to > from) config.addresses.emplace_back(value.substr(from, to - from));
    from = to;
  }
}

// A line's keyword, lower case, and its value without a comment after it;
// false for a blank line or a comment.
bool KeyAndValue(std::string_view line, std::string& key, std::string_view& value) {
  line = Trimmed(line);
  if (line.empty() || line.front() == '#') return false;
  std::size_t keyEnd = 0;
  while (keyEnd < line.size() && !IsBlank(line[keyEnd])) ++keyEnd;
  key = core::LowerCase(line.substr(0, keyEnd));
  value = Trimmed(line.substr(keyEnd));
  // A comment may follow a value after blanks.
  if (const std::size_t hash = value.find(" #"); hash != std::string_view::npos) {
    value = Trimmed(value.substr(0, hash));
  }
  return true;
}

std::optional<core::FileFailure> ReadInto(const std::string& file, BinkdConfig& config, int depth);

// One keyword of the file `file`; an include is read at once, where it stands.
std::optional<core::FileFailure> TakeLine(const std::string& key, std::string_view value,
                                          const std::string& file, BinkdConfig& config, int depth) {
  if (key == "log") {
    config.logFile = NamedFile(value, file);
  } else if (key == "address") {
    AddAddresses(value, config);
  } else if (key == "sysname") {
    config.systemName = Unquoted(value);
  } else if (key == "sysop") {
    config.sysop = Unquoted(value);
  } else if (key == "location") {
    config.location = Unquoted(value);
  } else if (key == "loglevel") {
    std::int32_t level = 0;
    if (core::TextToLong(value, level)) config.logLevel = level;
  } else if (key == "include") {
    const std::string included = NamedFile(value, file);
    config.included.push_back(included);
    return ReadInto(included, config, depth + 1);
  }
  return std::nullopt;
}

std::optional<core::FileFailure> ReadInto(const std::string& file, BinkdConfig& config, int depth) {
  if (depth > kMostNestedIncludes) {
    return core::FileFailure{platform::dos::kTooManyOpenFiles, "including", file};
  }
  std::string text;
  if (auto failure = core::ReadFileHead(file, kMostConfigBytes, false, text)) return failure;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    std::string key;
    std::string_view value;
    if (!KeyAndValue(line, key, value)) continue;
    if (auto failure = TakeLine(key, value, file, config, depth)) return failure;
  }
  return std::nullopt;
}

}  // namespace

std::optional<core::FileFailure> ReadBinkdConfig(const std::string& file, BinkdConfig& config) {
  config = BinkdConfig{};
  config.file = file;
  if (auto failure = ReadInto(file, config, 0)) return failure;
  for (const std::string& address : config.addresses) {
    // "2:5020/1@fidonet": the domain is binkd's.
    const std::string_view plain = std::string_view(address).substr(0, address.find('@'));
    core::FidoAddress parsed;
    if (core::ParseAddress(plain, core::FidoAddress{}, parsed) && parsed.Zone != 0) {
      config.mainAddress = parsed;
      break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> BinkdConfigName(const std::optional<std::string>& fromCommandLine) {
  if (fromCommandLine) return fromCommandLine;
  std::optional<std::string> named = platform::CurrentEnv().GetVariable(kBinkdConfVariable);
  if (named && named->empty()) named.reset();
  return named;
}

}  // namespace stats
