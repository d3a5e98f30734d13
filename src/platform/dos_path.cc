#include "platform/dos_path.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/cp437.h"
#include "platform/env.h"
#include "platform/host_dir.h"

namespace platform {
namespace {

using Kind = HostEntryInfo::Kind;

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = DosUpper(c);
  return out;
}

// The host's answer for a name that is not there, as against one that could
// not be looked up (an I/O error, no permission to search a directory),
// which ends the resolution with that error.
bool IsAbsent(DosError code) { return code == dos::kFileNotFound || code == dos::kPathNotFound; }

bool IsAsciiLetter(char c) { return DosUpper(c) >= 'A' && DosUpper(c) <= 'Z'; }

bool IsInside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Root of the current drive: the deepest mapped drive root holding the
// current directory, else the host root.
std::string CurrentDriveRoot(const std::string& cwd) {
  std::string best = "/";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto root = DriveRoot(letter);
    if (root && IsInside(cwd, *root) && root->size() > best.size()) best = *root;
  }
  return best;
}

// Names with at most this many letters that are in none of the three usual
// spellings are looked up in each of their other case spellings: 64 lookups
// cost less than one listing of a message directory of a few hundred files,
// and "12345.MSG" has three letters.
constexpr std::size_t kMostLettersToSpell = 6;

// The host entry in `dir` that DOS would take for `name`, left empty when
// there is none.
DosError MatchName(Env& env, const std::string& dir, std::string_view name,
                   std::optional<HostNameMatch>& found) {
  return MatchDosName(
      name,
      [&](const std::string& host, Kind& kind) {
        HostEntryInfo info;
        const DosError error = env.ExamineHostEntry(JoinHostPath(dir, host), false, info);
        kind = info.kind;
        return error;
      },
      [&](std::vector<std::string>& hostNames) { return env.ListHostNames(dir, hostNames); },
      found);
}

// DOS drops the blanks at the end of a name ("NEW.ANS   " names NEW.ANS), so
// a name typed into a fixed-width field or written by another program with
// its padding still finds its file, and no new name ends in blanks.
std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// The names of a path, in order, without the separators and each without its
// trailing blanks; a name of blanks alone is left out like an empty one.
std::vector<std::string_view> NamesOf(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && IsDosSeparator(path[pos])) ++pos;
    std::size_t end = pos;
    while (end < path.size() && !IsDosSeparator(path[end])) ++end;
    const std::string_view name = WithoutTrailingBlanks(path.substr(pos, end - pos));
    if (!name.empty()) names.push_back(name);
    pos = end;
  }
  return names;
}

// Control bytes (0x01-0x1F and 0x7F) are not allowed in DOS names.
bool HasControlByte(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A host path is nearly always spelled as the host spells it. When the whole
// of it is there as spelled, every name in it is its own exact match, and one
// lookup does the work of one per name: 0 with `host` set. "." and ".." are
// left to the walk, and so is a path not there as spelled (a code for which
// IsAbsent holds); any other code is the host's failure.
DosError AsSpelledOnHost(Env& env, const std::vector<std::string_view>& names, std::string& host) {
  host.clear();
  for (const std::string_view name : names) {
    if (name == "." || name == "..") return dos::kPathNotFound;
    host += '/' + Cp437NameToHost(name);
  }
  if (host.empty()) return dos::kPathNotFound;
  HostEntryInfo info;
  return env.ExamineHostEntry(host, false, info);
}

}  // namespace

// As spelled, then in lower case (as this system and the Linux mail programs
// make names: a base copied from DOS beside the one a tosser made is the
// tosser's), then in upper case. Only then are the mixed spellings tried in
// byte order: each in turn
// for a short name, through a listing of the directory for a longer one. A
// '?' in the name also stands for host characters that code page 437 cannot
// spell, which only a listing finds.
DosError MatchDosName(std::string_view name, const HostNameLookUp& lookUp,
                      const HostNameLister& list, std::optional<HostNameMatch>& found) {
  found.reset();
  // 0 when the host spelling is there (and `found` set), a code for which
  // IsAbsent holds when it is not.
  const auto tryName = [&](std::string host) -> DosError {
    Kind kind = Kind::kOther;
    const DosError error = lookUp(host, kind);
    if (error == dos::kOk) found = HostNameMatch{std::move(host), kind};
    return error;
  };
  if (const DosError error = tryName(Cp437NameToHost(name)); !IsAbsent(error)) return error;
  const std::string upper = UpperCaseName(name);
  const std::string lower = LowerCaseName(name);
  for (const std::string& spelling : {lower, upper}) {
    if (spelling == name) continue;
    if (const DosError error = tryName(Cp437NameToHost(spelling)); !IsAbsent(error)) return error;
  }

  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsAsciiLetter(name[i])) letters.push_back(i);
  }
  if (letters.size() <= kMostLettersToSpell && name.find('?') == std::string_view::npos) {
    // Counting up with the first letter as the highest bit and 1 for lower
    // case walks the spellings in byte order.
    std::string spelling = upper;
    for (unsigned mask = 1; mask + 1 < (1u << letters.size()); ++mask) {
      for (std::size_t j = 0; j < letters.size(); ++j) {
        const bool isLower = (mask >> (letters.size() - 1 - j)) & 1u;
        spelling[letters[j]] = isLower ? lower[letters[j]] : upper[letters[j]];
      }
      if (spelling == name) continue;
      if (const DosError error = tryName(Cp437NameToHost(spelling)); !IsAbsent(error)) {
        return error;
      }
    }
    return dos::kOk;
  }

  std::vector<std::string> hostNames;
  if (const DosError error = list(hostNames)) {
    return IsAbsent(error) ? dos::kOk : error;
  }
  const std::string* best = nullptr;
  for (const std::string& hostName : hostNames) {
    if (SameDosName(HostNameToCp437(hostName), name) && (best == nullptr || hostName < *best)) {
      best = &hostName;
    }
  }
  if (best == nullptr) return dos::kOk;
  const DosError error = tryName(*best);
  return IsAbsent(error) ? dos::kOk : error;  // absent: gone since the listing
}

std::string DriveVariableName(char letter) {
  return std::string("BREVLIN_DRIVE_") + DosUpper(letter);
}

std::string DriveMappingFix(char letter) {
  return "set " + DriveVariableName(letter) + " to the host directory of drive " +
         std::string(1, DosUpper(letter)) + ":";
}

std::string UnmappedDriveAdvice(std::string_view program, char letter) {
  return std::string(program) + ": drive " + std::string(1, DosUpper(letter)) +
         ": is not mapped; " + DriveMappingFix(letter) + "\n";
}

char DriveLetterOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  const char letter = DosUpper(path[0]);
  return (letter >= 'A' && letter <= 'Z') ? letter : '\0';
}

char UnmappedDriveOf(std::string_view dosPath) {
  const char letter = DriveLetterOf(dosPath);
  std::string hostPath;
  if (letter == 0 || CurrentEnv().ResolvePath(dosPath, hostPath) != dos::kInvalidDrive) return 0;
  return letter;
}

std::optional<std::string> DriveRoot(char letter) {
  std::string root;
  if (FindDriveRoot(letter, root) != dos::kOk) return std::nullopt;
  return root;
}

DosError FindDriveRoot(char letter, std::string& root) {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return dos::kInvalidDrive;
  Env& env = CurrentEnv();
  const std::optional<std::string> value = env.HostVariable(DriveVariableName(letter));
  if (!value || value->empty()) return dos::kInvalidDrive;
  // A mapping to a directory that is not there is no drive; one whose
  // directory cannot be read is a drive that fails.
  const auto examine = [&env](const std::string& path, HostEntryInfo& info) -> DosError {
    const DosError error = env.ExamineHostEntry(path, true, info);
    if (IsAbsent(error) || (error == dos::kOk && info.kind != Kind::kDirectory)) {
      return dos::kInvalidDrive;
    }
    return error;
  };
  HostEntryInfo named;
  if (const DosError error = examine(*value, named)) return error;

  // Every path on the drive needs its root, and finding the canonical
  // spelling reads every link on the way; it is found once per value of the
  // variable and then only checked to lead to the same directory still.
  struct KnownRoot {
    std::string value;
    std::string canonical;
  };
  static std::array<std::optional<KnownRoot>, 26> known;
  auto& cached = known[static_cast<std::size_t>(letter - 'A')];
  if (cached && cached->value == *value) {
    HostEntryInfo still;
    if (cached->canonical == cached->value ||
        (env.ExamineHostEntry(cached->canonical, true, still) == dos::kOk &&
         still.device == named.device && still.inode == named.inode)) {
      root = cached->canonical;
      return dos::kOk;
    }
  }
  cached.reset();
  std::string canonical;
  if (const DosError error = env.CanonicalHostPath(*value, canonical)) {
    return IsAbsent(error) ? dos::kInvalidDrive : error;
  }
  HostEntryInfo info;
  if (const DosError error = examine(canonical, info)) return error;
  cached = KnownRoot{*value, canonical};
  root = std::move(canonical);
  return dos::kOk;
}

std::string LowerCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  }
  return true;
}

namespace {

// A walk over the names of a path: the host directory it has reached, and
// the root that ".." never leaves.
struct Walk {
  std::string current;
  // Unknown, for a path relative to the current directory, until a ".."
  // needs it.
  std::optional<std::string> root;
  std::string cwd;  // the host's current directory, when it was asked for

  const std::string& Root() {
    if (!root) root = CurrentDriveRoot(cwd);
    return *root;
  }
};

// Where the walk starts, with the drive taken off the path. The current
// directory and the current drive are asked for only when the path needs
// them: most paths name their drive and start at its root.
DosError StartWalk(Env& env, std::string_view& path, Walk& walk) {
  if (const char letter = DriveLetterOf(path)) {
    walk.root.emplace();
    if (const DosError error = FindDriveRoot(letter, *walk.root)) return error;
    path.remove_prefix(2);
    walk.current = *walk.root;
    if (path.empty() || !IsDosSeparator(path[0])) {
      if (const DosError error = env.HostCurrentDirectory(walk.cwd)) return error;
      if (IsInside(walk.cwd, *walk.root)) walk.current = walk.cwd;
    }
    return dos::kOk;
  }
  if (!path.empty() && path[0] == '/') {
    walk.root = walk.current = "/";
    return dos::kOk;
  }
  if (const DosError error = env.HostCurrentDirectory(walk.cwd)) return error;
  if (!path.empty() && path[0] == '\\') {
    walk.root = walk.current = CurrentDriveRoot(walk.cwd);
  } else {
    walk.current = walk.cwd;
  }
  return dos::kOk;
}

// "..": one directory up, never above the walk's root.
void StepUp(Walk& walk) {
  if (walk.current == walk.Root()) return;
  const std::size_t slash = walk.current.rfind('/');
  walk.current = slash == 0 ? std::string("/") : walk.current.substr(0, slash);
  if (!IsInside(walk.current, walk.Root())) walk.current = walk.Root();
}

// A name before the last: the walk goes into the entry it names, which must
// be a directory or a link to one.
DosError StepInto(Env& env, std::string& current, std::string_view name) {
  std::optional<HostNameMatch> match;
  if (const DosError error = MatchName(env, current, name, match)) return error;
  if (!match) return dos::kPathNotFound;
  current = JoinHostPath(current, match->name);
  if (match->kind == Kind::kDirectory) return dos::kOk;
  if (match->kind != Kind::kLink) return dos::kPathNotFound;
  // A link is followed to see whether it leads to a directory.
  HostEntryInfo target;
  const DosError error = env.ExamineHostEntry(current, true, target);
  if (error != dos::kOk && !IsAbsent(error)) return error;
  return error == dos::kOk && target.kind == Kind::kDirectory ? dos::kOk : dos::kPathNotFound;
}

// The last name: the entry it names, or else a new name in lower case.
DosError StepToLast(Env& env, std::string& current, std::string_view name) {
  std::optional<HostNameMatch> match;
  if (const DosError error = MatchName(env, current, name, match)) return error;
  current = JoinHostPath(current, match ? match->name : Cp437NameToHost(LowerCaseName(name)));
  return dos::kOk;
}

DosError StepOver(Env& env, Walk& walk, std::string_view name, bool last) {
  if (name == ".") return dos::kOk;
  if (name == "..") {
    StepUp(walk);
    return dos::kOk;
  }
  return last ? StepToLast(env, walk.current, name) : StepInto(env, walk.current, name);
}

}  // namespace

DosError ResolveDosPath(std::string_view path, std::string& hostPath) {
  Env& env = CurrentEnv();
  path = path.substr(0, path.find('\0'));
  Walk walk;
  if (const DosError error = StartWalk(env, path, walk)) return error;

  const std::vector<std::string_view> names = NamesOf(path);
  // DOS refuses a name with a control byte as it refuses a missing
  // directory, with 3, so no host name with an escape or a bell in it is
  // ever created, nor looked for.
  if (std::any_of(names.begin(), names.end(), HasControlByte)) return dos::kPathNotFound;
  if (walk.current == "/") {
    std::string spelled;
    const DosError error = AsSpelledOnHost(env, names, spelled);
    if (error == dos::kOk) {
      hostPath = std::move(spelled);
      return dos::kOk;
    }
    if (!IsAbsent(error)) return error;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (const DosError error = StepOver(env, walk, names[i], i + 1 == names.size())) return error;
  }
  hostPath = walk.current;
  return dos::kOk;
}

std::optional<TwinSpelling> FindTwinSpelling(std::string_view path) {
  Env& env = CurrentEnv();
  std::string host;
  if (ResolveDosPath(path, host) != dos::kOk) return std::nullopt;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  const std::string name = host.substr(slash + 1);
  HostEntryInfo info;
  std::vector<std::string> names;
  if (name.empty() || env.ExamineHostEntry(host, false, info) != dos::kOk ||
      env.ListHostNames(dir, names) != dos::kOk) {
    return std::nullopt;
  }
  TwinSpelling twin{host, {}};
  const std::string dosName = HostNameToCp437(name);
  for (const std::string& other : names) {
    if (other != name && SameDosName(HostNameToCp437(other), dosName)) {
      twin.others.push_back((dir == "/" ? "" : dir) + "/" + other);
    }
  }
  if (twin.others.empty()) return std::nullopt;
  std::sort(twin.others.begin(), twin.others.end());
  return twin;
}

std::string TwinSpellingText(const TwinSpelling& twin) {
  std::string text = HostNameToCp437(twin.chosen) + " is also there as ";
  for (std::size_t i = 0; i < twin.others.size(); ++i) {
    text += (i == 0 ? "" : " and ") + HostNameToCp437(twin.others[i]);
  }
  return text + "; this one is used";
}

}  // namespace platform
