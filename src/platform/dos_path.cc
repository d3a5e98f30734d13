#include "platform/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/host_dir.h"

namespace platform {
namespace {

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = DosUpper(c);
  return out;
}

// What lstat says of a host entry (a link is not followed, so that a dangling
// link still holds its name), or nothing when there is no such entry.
std::optional<mode_t> EntryMode(const std::string& hostPath) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return st.st_mode;
}

bool IsHostDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsAsciiLetter(char c) { return DosUpper(c) >= 'A' && DosUpper(c) <= 'Z'; }

// The canonical host spelling of an existing directory, so that the current
// directory (which the host reports canonically) can be compared with it.
std::optional<std::string> CanonicalDirectory(const std::string& hostPath) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(hostPath.c_str(), nullptr), &std::free);
  if (!real || !IsHostDirectory(real.get())) return std::nullopt;
  return std::string(real.get());
}

std::string CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string("/");
}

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

// A name found in a host directory: its host spelling and its lstat mode.
struct HostEntry {
  std::string name;
  mode_t mode = 0;
};

// Names with at most this many letters that are in none of the three usual
// spellings are looked up in each of their other case spellings: 64 lookups
// cost less than one listing of a message directory of a few hundred files,
// and "12345.MSG" has three letters.
constexpr std::size_t kMostLettersToSpell = 6;

// The host entry in `dir` that DOS would take for `name`: as spelled, then in
// upper case (the first in byte order of all case spellings), then in lower
// case (as this system and Linux mail programs make names). Only then are the
// mixed spellings tried in byte order: each in turn for a short name, through
// a listing of the directory for a longer one. A '?' in the name also stands
// for host characters that code page 437 cannot spell, which only a listing
// finds.
std::optional<HostEntry> MatchName(const std::string& dir, std::string_view name) {
  const auto lookUp = [&](std::string_view spelling) -> std::optional<HostEntry> {
    std::string host = Cp437NameToHost(spelling);
    const auto mode = EntryMode(JoinHostPath(dir, host));
    if (!mode) return std::nullopt;
    return HostEntry{std::move(host), *mode};
  };
  if (auto exact = lookUp(name)) return exact;
  const std::string upper = UpperCaseName(name);
  const std::string lower = LowerCaseName(name);
  for (const std::string& spelling : {upper, lower}) {
    if (spelling == name) continue;
    if (auto found = lookUp(spelling)) return found;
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
      if (auto found = lookUp(spelling)) return found;
    }
    return std::nullopt;
  }

  std::optional<std::string> best;
  ListHostDirectory(dir, [&](const std::string& hostName, int) {
    if (SameDosName(HostNameToCp437(hostName), name) && (!best || hostName < *best)) {
      best = hostName;
    }
  });
  if (!best) return std::nullopt;
  const auto mode = EntryMode(JoinHostPath(dir, *best));
  if (!mode) return std::nullopt;  // gone since the listing
  return HostEntry{std::move(*best), *mode};
}

// The names of a path, in order, without the separators.
std::vector<std::string_view> NamesOf(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && IsDosSeparator(path[pos])) ++pos;
    std::size_t end = pos;
    while (end < path.size() && !IsDosSeparator(path[end])) ++end;
    if (end > pos) names.push_back(path.substr(pos, end - pos));
    pos = end;
  }
  return names;
}

// A host path is nearly always spelled as the host spells it. When the whole
// of it is there as spelled, every name in it is its own exact match, and one
// lookup does the work of one per name. "." and ".." are left to the walk.
std::optional<std::string> AsSpelledOnHost(const std::vector<std::string_view>& names) {
  std::string host;
  for (const std::string_view name : names) {
    if (name == "." || name == "..") return std::nullopt;
    host += '/' + Cp437NameToHost(name);
  }
  if (host.empty() || !EntryMode(host)) return std::nullopt;
  return host;
}

}  // namespace

std::string DriveVariableName(char letter) {
  return std::string("BREVLIN_DRIVE_") + DosUpper(letter);
}

std::string UnmappedDriveAdvice(std::string_view program, char letter) {
  const std::string drive = std::string(1, DosUpper(letter)) + ":";
  return std::string(program) + ": drive " + drive + " is not mapped; set " +
         DriveVariableName(letter) + " to the host directory of drive " + drive + "\n";
}

char DriveLetterOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  const char letter = DosUpper(path[0]);
  return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

std::optional<std::string> DriveRoot(char letter) {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const char* value = std::getenv(DriveVariableName(letter).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  struct stat named;
  if (stat(value, &named) != 0 || !S_ISDIR(named.st_mode)) return std::nullopt;

  // Every path on the drive needs its root, and finding the canonical
  // spelling reads every link on the way; it is found once per value of the
  // variable and then only checked to lead to the same directory still.
  struct KnownRoot {
    std::string value;
    std::string canonical;
  };
  static std::array<std::optional<KnownRoot>, 26> known;
  auto& root = known[static_cast<std::size_t>(letter - 'A')];
  if (root && root->value == value) {
    struct stat cached;
    if (root->canonical == root->value ||
        (stat(root->canonical.c_str(), &cached) == 0 && cached.st_dev == named.st_dev &&
         cached.st_ino == named.st_ino)) {
      return root->canonical;
    }
  }
  root.reset();
  auto canonical = CanonicalDirectory(value);
  if (canonical) root = KnownRoot{value, *canonical};
  return canonical;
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

DosError ResolveDosPath(std::string_view path, std::string& hostPath) {
  path = path.substr(0, path.find('\0'));

  // Where the walk starts, and the root that ".." never leaves. The current
  // directory and the current drive are asked for only when the path needs
  // them: most paths name their drive and start at its root.
  std::string current;
  std::optional<std::string> root;
  if (const char letter = DriveLetterOf(path)) {
    root = DriveRoot(letter);
    if (!root) return dos::kInvalidDrive;
    path.remove_prefix(2);
    current = *root;
    if (path.empty() || !IsDosSeparator(path[0])) {
      std::string cwd = CurrentDirectory();
      if (IsInside(cwd, *root)) current = std::move(cwd);
    }
  } else if (!path.empty() && path[0] == '/') {
    root = current = "/";
  } else if (!path.empty() && path[0] == '\\') {
    root = current = CurrentDriveRoot(CurrentDirectory());
  } else {
    current = CurrentDirectory();
  }
  const auto walkRoot = [&]() -> const std::string& {
    if (!root) root = CurrentDriveRoot(CurrentDirectory());
    return *root;
  };

  const std::vector<std::string_view> names = NamesOf(path);
  if (current == "/") {
    if (auto spelled = AsSpelledOnHost(names)) {
      hostPath = std::move(*spelled);
      return dos::kOk;
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name == ".") continue;
    if (name == "..") {
      if (current != walkRoot()) {
        const std::size_t slash = current.rfind('/');
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
        if (!IsInside(current, walkRoot())) current = walkRoot();
      }
      continue;
    }
    const auto match = MatchName(current, name);
    if (i + 1 == names.size()) {
      current = JoinHostPath(current, match ? match->name : Cp437NameToHost(LowerCaseName(name)));
    } else {
      if (!match) return dos::kPathNotFound;
      current = JoinHostPath(current, match->name);
      // A link is followed to see whether it leads to a directory.
      const bool isDirectory =
          S_ISLNK(match->mode) ? IsHostDirectory(current) : S_ISDIR(match->mode);
      if (!isDirectory) return dos::kPathNotFound;
    }
  }
  hostPath = current;
  return dos::kOk;
}

}  // namespace platform
