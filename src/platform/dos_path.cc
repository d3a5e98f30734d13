#include "platform/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/cp437.h"
#include "platform/host_dir.h"

namespace platform {
namespace {

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = DosUpper(c);
  return out;
}

bool EntryPresent(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

bool IsHostDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

// The host name in `dir` that DOS would take for `name`: as spelled, then in
// upper case (the first in byte order of all case spellings), then in lower
// case, and only then a listing of the directory, which names of fewer than
// two letters never need.
std::optional<std::string> MatchName(const std::string& dir, std::string_view name) {
  const std::string spelled = Cp437NameToHost(name);
  if (EntryPresent(JoinHostPath(dir, spelled))) return spelled;
  for (const std::string& variant :
       {Cp437NameToHost(UpperCaseName(name)), Cp437NameToHost(LowerCaseName(name))}) {
    if (variant != spelled && EntryPresent(JoinHostPath(dir, variant))) return variant;
  }
  int letters = 0;
  for (char c : name) letters += (DosUpper(c) >= 'A' && DosUpper(c) <= 'Z') ? 1 : 0;
  if (letters < 2) return std::nullopt;

  std::optional<std::string> best;
  ListHostDirectory(dir, [&](const std::string& hostName) {
    if (SameDosName(HostNameToCp437(hostName), name) && (!best || hostName < *best)) {
      best = hostName;
    }
  });
  return best;
}

}  // namespace

std::string DriveVariableName(char letter) {
  return std::string("BREVLIN_DRIVE_") + DosUpper(letter);
}

char DriveLetterOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  const char letter = DosUpper(path[0]);
  return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

std::optional<std::string> DriveRoot(char letter) {
  const char* value = std::getenv(DriveVariableName(letter).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return CanonicalDirectory(value);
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

  // Where the walk starts, and the root that ".." never leaves.
  std::string current;
  std::string root;
  if (const char letter = DriveLetterOf(path)) {
    const auto driveRoot = DriveRoot(letter);
    if (!driveRoot) return dos::kInvalidDrive;
    root = *driveRoot;
    path.remove_prefix(2);
    const std::string cwd = CurrentDirectory();
    current = (!path.empty() && IsDosSeparator(path[0])) || !IsInside(cwd, root) ? root : cwd;
  } else if (!path.empty() && path[0] == '/') {
    root = current = "/";
  } else {
    const std::string cwd = CurrentDirectory();
    root = CurrentDriveRoot(cwd);
    current = (!path.empty() && path[0] == '\\') ? root : cwd;
  }

  std::size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && IsDosSeparator(path[pos])) ++pos;
    std::size_t end = pos;
    while (end < path.size() && !IsDosSeparator(path[end])) ++end;
    const std::string_view name = path.substr(pos, end - pos);
    pos = end;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (current != root) {
        const std::size_t slash = current.rfind('/');
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
        if (!IsInside(current, root)) current = root;
      }
      continue;
    }
    const bool last = path.find_first_not_of("\\/", pos) == std::string_view::npos;
    const auto match = MatchName(current, name);
    if (last) {
      current = JoinHostPath(current, match ? *match : Cp437NameToHost(LowerCaseName(name)));
    } else {
      if (!match || !IsHostDirectory(JoinHostPath(current, *match))) return dos::kPathNotFound;
      current = JoinHostPath(current, *match);
    }
  }
  hostPath = current;
  return dos::kOk;
}

}  // namespace platform
