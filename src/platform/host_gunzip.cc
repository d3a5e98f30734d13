// gzip as a child process: the packed bytes go to its standard input, the
// unpacked ones come from its standard output, both through pipes driven by
// one poll loop so that neither side waits on the other.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/gunzip.h"

namespace platform {

namespace {

// Both ends of a pipe, closed when it goes.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    CloseEnd(0);
    CloseEnd(1);
  }
  void CloseEnd(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
};

// A write to gzip after it has gone must fail with EPIPE, not end the
// program; the disposition the program had comes back afterwards.
class IgnoredSigpipe {
 public:
  IgnoredSigpipe() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~IgnoredSigpipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

 private:
  struct sigaction previous_ = {};
};

}  // namespace

DosError Gunzip(std::string_view packed, const std::function<void(std::string_view)>& sink) {
  Pipe in, out;
  if (::pipe2(in.fd, O_CLOEXEC) != 0 || ::pipe2(out.fd, O_CLOEXEC) != 0) return dos::kDiskRead;
  const IgnoredSigpipe quietPipe;
  const pid_t child = ::fork();
  if (child < 0) return dos::kDiskRead;
  if (child == 0) {
    // Standard error stays the program's, so gzip's own word on damaged
    // data reaches the sysop.
    if (::dup2(in.fd[0], 0) < 0 || ::dup2(out.fd[1], 1) < 0) ::_exit(127);
    ::signal(SIGPIPE, SIG_DFL);
    char name[] = "gzip";
    char decompress[] = "-dc";
    char* const argv[] = {name, decompress, nullptr};
    ::execvp(name, argv);
    ::_exit(127);
  }
  in.CloseEnd(0);
  out.CloseEnd(1);
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

  std::size_t written = 0;
  if (packed.empty()) in.CloseEnd(1);
  std::string buffer(1 << 16, '\0');
  bool readFailed = false;
  while (out.fd[0] >= 0) {
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
    const nfds_t count = in.fd[1] >= 0 ? 2 : 1;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      readFailed = true;
      break;
    }
    if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = ::write(in.fd[1], packed.data() + written, packed.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == packed.size()) {
        in.CloseEnd(1);
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ::read(out.fd[0], buffer.data(), buffer.size());
      if (n > 0) {
        sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      } else if (n == 0) {
        out.CloseEnd(0);
      } else if (errno != EINTR && errno != EAGAIN) {
        readFailed = true;
        break;
      }
    }
  }
  in.CloseEnd(1);
  out.CloseEnd(0);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool unpacked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return !readFailed && unpacked && written == packed.size() ? dos::kOk : dos::kDiskRead;
}

}  // namespace platform
