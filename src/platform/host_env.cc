// The host environment: path resolution, drives, temporary names, the
// environment, the clock and sleeping. Files, directory search and the
// host's answers under path resolution live in host_files.cc,
// host_search.cc and host_dir.cc.
#include "platform/host_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/dos_path.h"

namespace platform {

namespace {

// The next number of a temporary name: a linear congruential sequence seeded
// once per process. A process forked from one that has already made names
// (the workers of a tosser) inherits the sequence, so on its first call it
// mixes in its own process id; else it and its brothers would try the same
// names in the same order and lose one exclusive creation after another.
std::uint32_t NextTempNumber() {
  static std::uint32_t next = std::random_device{}();
  static pid_t seededIn = getpid();
  if (const pid_t pid = getpid(); pid != seededIn) {
    seededIn = pid;
    // Multiplying by an odd number spreads neighbouring ids over the whole
    // sequence, and two ids never give the same state.
    next ^= static_cast<std::uint32_t>(pid) * 0x9E3779B9u;
  }
  next = next * 1664525u + 1013904223u;
  return next;
}

}  // namespace

Env& HostEnv() {
  static HostEnvironment host;
  return host;
}

DosError HostEnvironment::ResolvePath(std::string_view path, std::string& hostPath) {
  return ResolveDosPath(path, hostPath);
}

DosError HostEnvironment::CreateTempFile(std::string_view dir, std::string& name,
                                         FileHandle& handle) {
  handle = kNoHandle;
  std::string hostDir;
  if (const DosError error = ResolveDosPath(dir, hostDir)) return error;
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos::kPathNotFound;

  // Names like the ones DOS makes up: eight hex digits, no extension. The
  // name is reserved by creating the file exclusively, and the file is kept
  // open, so no other program can take it or change what the caller writes.
  const std::string separator =
      dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':'
          ? ""
          : (dir.front() == '/' ? "/" : "\\");
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(NextTempNumber()));
    const std::string hostPath = hostDir + (hostDir == "/" ? "" : "/") + LowerCaseName(digits);
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle = fd;
      name = std::string(dir) + separator + digits;
      return dos::kOk;
    }
    if (errno != EEXIST) return DosErrorFromErrno(errno);
  }
  return dos::kAccessDenied;
}

ProcessId HostEnvironment::CurrentProcess() { return getpid(); }

// A signal of 0 only asks whether it could be sent: a process of another user
// is refused (EPERM), yet it runs.
bool HostEnvironment::ProcessRuns(ProcessId process) {
  if (process <= 0 || process != static_cast<pid_t>(process)) return false;
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

std::optional<std::string> HostEnvironment::HostVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

LocalDateTime HostEnvironment::Now() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local = {};
  localtime_r(&now.tv_sec, &local);
  LocalDateTime result;
  result.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  result.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  result.day = static_cast<std::uint16_t>(local.tm_mday);
  result.weekday = static_cast<std::uint16_t>(local.tm_wday);
  result.hour = static_cast<std::uint16_t>(local.tm_hour);
  result.minute = static_cast<std::uint16_t>(local.tm_min);
  result.second = static_cast<std::uint16_t>(local.tm_sec);
  result.hundredths = static_cast<std::uint16_t>(now.tv_nsec / 10000000);
  result.utcOffsetMinutes = static_cast<std::int16_t>(local.tm_gmtoff / 60);
  return result;
}

void HostEnvironment::SleepMs(std::uint32_t milliseconds) {
  timespec remaining = {static_cast<time_t>(milliseconds / 1000),
                        static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
