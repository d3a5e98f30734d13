#include "support/jam_gateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "support/private_network.h"

namespace testsupport {

namespace {

constexpr int kNoNamespace = 77;
constexpr int kPollMs = 10000;  // bound of every wait for the gateway's answer
// The gateway needs a moment to listen; on a loaded machine it may be long.
constexpr int kConnectAttempts = 1200;  // 25 ms apart
// The child's whole conversation: the wait to connect and the answers.
constexpr int kConversationMs = 12 * kPollMs;

// A line of the NNTP conversation without its CR LF; false on a time-out or
// a closed connection.
bool ReadLine(int s, std::string& pending, std::string& line) {
  for (;;) {
    std::size_t end = pending.find("\r\n");
    if (end != std::string::npos) {
      line = pending.substr(0, end);
      pending.erase(0, end + 2);
      return true;
    }
    pollfd p{s, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(s, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
  }
}

bool Send(int s, const std::string& command) {
  const std::string bytes = command + "\r\n";
  return write(s, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Inside the namespace: greeting, GROUP, ARTICLE 1 (head and body up to the
// lone full stop), QUIT. The transcript of the article, or "" on failure.
std::string FetchArticle(const std::string& group) {
  int s = -1;
  for (int attempt = 0; attempt < kConnectAttempts && s < 0; ++attempt) {
    s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(5000);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(s);
      s = -1;
      usleep(25000);
    }
  }
  if (s < 0) return "";
  std::string pending, line, article;
  bool ok = ReadLine(s, pending, line) && line.starts_with("200") && Send(s, "GROUP " + group) &&
            ReadLine(s, pending, line) && line.starts_with("211") && Send(s, "ARTICLE 1") &&
            ReadLine(s, pending, line) && line.starts_with("220");
  while (ok && ReadLine(s, pending, line) && line != ".") article += line + "\n";
  Send(s, "QUIT");
  close(s);
  return ok ? article : "";
}

// Runs in a child process in a new network namespace: starts the gateway,
// fetches the article, writes it to `out`, stops the gateway.
[[noreturn]] void GatewayChild(const TempTree& tree, int out) {
  if (unshare(CLONE_NEWNET) != 0 || !LoopbackUp()) _exit(kNoNamespace);
  pid_t gateway = fork();
  if (gateway == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string groups = (tree / "groups").string(), allow = (tree / "allow").string(),
                      users = (tree / "users").string(), xlat = (tree / "xlat").string(),
                      log = (tree / "gateway.log").string();
    execl(kJamGateway, kJamGateway, "-p", "5000", "-g", groups.c_str(), "-a", allow.c_str(), "-u",
          users.c_str(), "-x", xlat.c_str(), "-l", log.c_str(), "-noecholog",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string article = gateway > 0 ? FetchArticle("BREVLIN.TEST") : "";
  ssize_t ignored = write(out, article.data(), article.size());
  (void)ignored;
  if (gateway > 0) {
    kill(gateway, SIGTERM);
    waitpid(gateway, nullptr, 0);
  }
  _exit(article.empty() ? 1 : 0);
}

}  // namespace

std::string ServedArticle(const TempTree& tree, const std::string& basePath, std::string& skipped) {
  tree.WriteFile("groups", "BREVLIN.TEST A 1:2/3.4 " + basePath + "\n");
  tree.WriteFile("allow", "127.0.0.1 * *\n");
  tree.WriteFile("users", "");
  // Texts pass untranslated: the report below is plain ASCII.
  tree.WriteFile("xlat",
                 "defaultread LATIN-1\nread LATIN-1 iso-8859-1\n"
                 "defaultpost iso-8859-1\npost iso-8859-1 LATIN-1\n");

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "";
  pid_t child = fork();
  if (child < 0) return "";
  if (child == 0) {
    close(pipeFds[0]);
    GatewayChild(tree, pipeFds[1]);
  }
  close(pipeFds[1]);
  std::string article;
  for (;;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, kConversationMs) <= 0) {
      kill(child, SIGKILL);  // its gateway dies with it
      break;
    }
    char buffer[4096];
    ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    article.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
    skipped = "no private network namespace here (unshare needs root)";
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? article : "";
}

}  // namespace testsupport
