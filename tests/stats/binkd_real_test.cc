// Debian's binkd, for real: two nodes and a caller in a private network
// namespace on 127.0.0.1, each with its own configuration, outbound, inbound
// and log, over two days under a fake clock that crosses midnight and the
// year's end. Then the generator on the first node's configuration, twice,
// with a rotation of the log between the runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/version.h"
#include "stats/ascii_display_file.h"
#include "stats/config_record.h"
#include "stats/day_history.h"
#include "stats/last_call_record.h"
#include "support/private_network.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kBinkd = "/usr/sbin/binkd";
constexpr const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Seconds since 1970 of a UTC time.
std::time_t Utc(int year, int month, int day, int hour, int minute) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return timegm(&tm);
}

// The children of a process, as the kernel lists them.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; in >> child;) children.push_back(child);
  return children;
}

// The network namespace of the test: a child that made it and brought its
// loopback up holds it until the test ends; every binkd joins it.
class PrivateNetwork {
 public:
  PrivateNetwork() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    holder_ = ::fork();
    if (holder_ == 0) {
      ::close(ready[0]);
      if (::unshare(CLONE_NEWNET) != 0 || !testsupport::LoopbackUp()) ::_exit(1);
      if (::write(ready[1], "1", 1) != 1) ::_exit(1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    if (holder_ > 0 && ::read(ready[0], &byte, 1) == 1) {
      namespaceFd_ = ::open(("/proc/" + std::to_string(holder_) + "/ns/net").c_str(), O_RDONLY);
    }
    ::close(ready[0]);
  }
  ~PrivateNetwork() {
    if (namespaceFd_ >= 0) ::close(namespaceFd_);
    if (holder_ > 0) {
      ::kill(holder_, SIGKILL);
      ::waitpid(holder_, nullptr, 0);
    }
  }
  int Fd() const { return namespaceFd_; }

 private:
  pid_t holder_ = -1;
  int namespaceFd_ = -1;
};

// binkd processes, each started in the namespace under the fake clock and
// stopped by its PID, with the session processes it forked.
class BinkdProcesses {
 public:
  BinkdProcesses(int namespaceFd, fs::path dir) : namespaceFd_(namespaceFd), dir_(std::move(dir)) {
    // Session children whose parent is killed come to the test, which reaps
    // them too.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~BinkdProcesses() {
    for (const pid_t pid : std::set<pid_t>(started_)) Stop(pid);
  }

  // The fake clock stands at `fakeNow` as the process starts, and runs on.
  void SetClock(std::time_t fakeNow) { offset_ = fakeNow - std::time(nullptr); }

  pid_t Start(const std::vector<std::string>& args) {
    const std::string faketime =
        "FAKETIME=" + std::string(offset_ >= 0 ? "+" : "") + std::to_string(offset_);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setns(namespaceFd_, CLONE_NEWNET) != 0) ::_exit(126);
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/bin", "TZ=UTC",
                                      std::string("LD_PRELOAD=") + kFaketime, faketime,
                                      "FAKETIME_DONT_FAKE_MONOTONIC=1"};
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::vector<std::string> argStrings = {kBinkd};
      argStrings.insert(argStrings.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : argStrings) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execve(kBinkd, argv.data(), envp.data());
      ::_exit(127);
    }
    started_.insert(pid);
    return pid;
  }

  // Waits for a `binkd -p` to end of itself; false when it is still running
  // at the bound (it is then stopped).
  bool Wait(pid_t pid, std::chrono::seconds bound = 20s) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        started_.erase(pid);
        return WIFEXITED(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    Stop(pid);
    return false;
  }

  // Stops a binkd and every process under it: a killed `binkd -p` leaves its
  // session child running, so the children are taken first.
  void Stop(pid_t pid, int signal = SIGTERM) {
    std::vector<pid_t> all = {pid};
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (const pid_t child : ChildrenOf(all[i])) all.push_back(child);
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) ::kill(*it, signal);
    for (const pid_t p : all) {
      const auto until = std::chrono::steady_clock::now() + 5s;
      while (::waitpid(p, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
      }
      if (::waitpid(p, nullptr, WNOHANG) == 0) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
      }
      started_.erase(p);
    }
  }

 private:
  int namespaceFd_;
  fs::path dir_;
  std::time_t offset_ = 0;
  std::set<pid_t> started_;
};

std::string Read(const fs::path& file) { return testsupport::ReadHostFile(file); }

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound = 10s) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class RealBinkd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBinkd)) GTEST_SKIP() << "binkd is not installed (Debian: binkd)";
    if (!fs::exists(kFaketime)) GTEST_SKIP() << "libfaketime is not installed (Debian: faketime)";
    network_ = std::make_unique<PrivateNetwork>();
    if (network_->Fd() < 0) {
      GTEST_SKIP() << "no private network namespace (unshare -n needs root or a user namespace)";
    }
    binkd_ = std::make_unique<BinkdProcesses>(network_->Fd(), tree_.Root());
    for (const char* dir : {"files", "bbs", "mail/stats"}) tree_.MakeDir(dir);
    for (int n = 1; n <= 3; ++n) {
      for (const char* sub : {"in", "insecure", "tmp", "outb"}) {
        tree_.MakeDir("n" + std::to_string(n) + "/" + sub);
      }
    }
    // A file request is answered by a script through binkd's exec hook: it
    // names the file asked for in the response list of the SRIF file.
    tree_.WriteFile("files/NODELIST.ZIP", std::string(4000, 'N'));
    tree_.WriteFile("freq.sh",
                    "#!/bin/sh\n"
                    "list=$(sed -n 's/^ResponseList //p' \"$1\")\n"
                    "echo \"+" +
                        (tree_ / "files/NODELIST.ZIP").string() + "\" > \"$list\"\n");
    fs::permissions(tree_ / "freq.sh", fs::perms::owner_all);
  }

  // Node n's configuration: its own address, port, directories and log, the
  // system texts given, and the lines for its links.
  void Configure(int n, const std::string& sysop, const std::string& sysname,
                 const std::string& links) const {
    const std::string d = (tree_ / ("n" + std::to_string(n))).string();
    tree_.WriteFile("n" + std::to_string(n) + "/binkd.conf",
                    "domain fidonet " + d +
                        "/outb 2\n"
                        "address 2:5020/" +
                        std::to_string(n) +
                        "@fidonet\n"
                        "sysname \"" +
                        sysname +
                        "\"\n"
                        "sysop \"" +
                        sysop +
                        "\"\n"
                        "location \"Place " +
                        std::to_string(n) +
                        "\"\n"
                        "nodeinfo 115200,TCP,BINKP\n"
                        "log " +
                        d +
                        "/binkd.log\n"
                        "loglevel 4\nconlog 0\n"
                        "iport " +
                        std::to_string(24553 + n) +
                        "\n"
                        "inbound " +
                        d + "/in\ninbound-nonsecure " + d +
                        "/insecure\n"
                        "temp-inbound " +
                        d +
                        "/tmp\n"
                        "pid-file " +
                        d +
                        "/binkd.pid\n"
                        "try 1\nhold 0\nkill-old-bsy 1h\n" +
                        links);
  }
  void ConfigureNodes(const std::string& n1Extra, const std::string& n3Password) const {
    Configure(1, "Sysop One", "Node One",
              "node 2:5020/2@fidonet 127.0.0.1:24555 pw12 i\n"
              "node 2:5020/3@fidonet - pw13 i\n"
              "node 2:5020/9@fidonet 127.0.0.1:24999 - i\n"
              "exec \"" +
                  (tree_ / "freq.sh").string() + " *S\" *.req\n" + n1Extra);
    // The remotes' texts: UTF-8 from node two, code page 437 from three.
    Configure(2, "Bj\xC3\xB6rn", "Bj\xC3\xB6rn's Node",
              "node 2:5020/1@fidonet 127.0.0.1:24554 pw12 i\n");
    Configure(3,
              "Ren\x82"
              "e",
              "Node \xB3 Three", "node 2:5020/1@fidonet 127.0.0.1:24554 " + n3Password + " i\n");
  }

  pid_t Server(int n) {
    const fs::path log = tree_ / ("n" + std::to_string(n)) / "binkd.log";
    const std::size_t listens = CountIn(log, "servmgr listen");
    const pid_t pid = binkd_->Start({"-s", "n" + std::to_string(n) + "/binkd.conf"});
    EXPECT_TRUE(WaitFor([&] { return CountIn(log, "servmgr listen") > listens; }))
        << "node " << n << " does not listen";
    return pid;
  }
  // A server between two sessions, killed: binkd's own line on SIGTERM is
  // dated by the real clock, not the fake one the test runs binkd under.
  void StopServer(pid_t pid) { binkd_->Stop(pid, SIGKILL); }
  pid_t Poll(int n, const std::string& node) {
    return binkd_->Start({"-p", "-P", node, "n" + std::to_string(n) + "/binkd.conf"});
  }
  void PollAndWait(int n, const std::string& node) {
    EXPECT_TRUE(binkd_->Wait(Poll(n, node))) << "node " << n << " polling " << node;
  }
  static std::size_t CountIn(const fs::path& file, const std::string& text) {
    const std::string content = Read(file);
    std::size_t count = 0;
    for (std::size_t at = content.find(text); at != std::string::npos;
         at = content.find(text, at + 1)) {
      ++count;
    }
    return count;
  }
  void Outbound(int n, const std::string& name, std::size_t size) const {
    tree_.WriteFile("n" + std::to_string(n) + "/outb/" + name, std::string(size, 'p'));
  }

  testsupport::ProgramResult Brevlin(std::time_t fakeNow) const {
    return testsupport::RunProgram(
        "brevlin", {"--binkd", (tree_ / "n1/binkd.conf").string(), "--html", "page.html"},
        tree_ / "bbs",
        {{"TZ", "UTC"},
         {"LD_PRELOAD", kFaketime},
         {"FAKETIME", "@" + FakeText(fakeNow)},
         {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
         // The sanitizers' runtime wants to be loaded first; the fake clock
         // is loaded before it.
         {"ASAN_OPTIONS", "verify_asan_link_order=0"},
         {"BREVLIN_DRIVE_C", tree_.Root().string()},
         {"BREVLIN_STATE_DIR", (tree_ / "state").string()}});
  }
  static std::string FakeText(std::time_t when) {
    char text[32];
    std::tm tm = {};
    gmtime_r(&when, &tm);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
  }

  testsupport::TempTree tree_;
  std::unique_ptr<PrivateNetwork> network_;
  std::unique_ptr<BinkdProcesses> binkd_;
};

TEST_F(RealBinkd, ADayOfSessionsAcrossTheYearsEndGivesTheBulletinsReportAndHistory) {
  // December 31: node one sends mail, calls a node that is down, meets a
  // wrong password, answers a file request while a second call comes in,
  // and loses a transfer killed mid-file.
  binkd_->SetClock(Utc(2026, 12, 31, 22, 0));
  ConfigureNodes("limit-rate all 40k *\n", "pwWRONG");
  pid_t s1 = Server(1);
  pid_t s2 = Server(2);
  Outbound(1, "139c0002.out", 3000);
  tree_.WriteFile("n1/attach6.txt", "attach");
  tree_.WriteFile("n1/attach20000.zip", std::string(20000, 'a'));
  tree_.WriteFile("n1/outb/139c0002.flo", (tree_ / "n1/attach6.txt").string() + "\n" +
                                              (tree_ / "n1/attach20000.zip").string() + "\n");
  PollAndWait(1, "2:5020/2");
  PollAndWait(1, "2:5020/9");
  Outbound(3, "139c0001.out", 500);
  PollAndWait(3, "2:5020/1");
  ConfigureNodes("limit-rate all 40k *\n", "pw13");
  tree_.WriteFile("n2/outb/139c0001.req", "NODELIST.ZIP\r\n");
  Outbound(2, "139c0001.out", 1200);
  const pid_t two = Poll(2, "2:5020/1");
  const pid_t three = Poll(3, "2:5020/1");
  EXPECT_TRUE(binkd_->Wait(two));
  EXPECT_TRUE(binkd_->Wait(three));
  tree_.WriteFile("n1/big.zip", std::string(200000, 'b'));
  tree_.WriteFile("n1/outb/139c0002.flo", (tree_ / "n1/big.zip").string() + "\n");
  const pid_t killed = Poll(1, "2:5020/2");
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& entry : fs::directory_iterator(tree_ / "n2/tmp")) {
      if (entry.is_regular_file() && entry.file_size() >= 20000) return true;
    }
    return false;
  })) << "the big file never started";
  binkd_->Stop(killed, SIGKILL);
  // The busy flags the killed call left, as the sysop's restart of binkd
  // clears them.
  for (const auto& entry : fs::directory_iterator(tree_ / "n1/outb")) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".bsy" || extension == ".csy") fs::remove(entry.path());
  }
  StopServer(s1);
  StopServer(s2);

  // January 1: the transfer is resumed, node two sends mail back, node three
  // calls in.
  binkd_->SetClock(Utc(2027, 1, 1, 9, 0));
  // Node one now logs at loglevel 6, where binkd writes the remote's lines
  // twice.
  ConfigureNodes("loglevel 6\n", "pw13");
  s1 = Server(1);
  s2 = Server(2);
  Outbound(2, "139c0001.out", 777);
  PollAndWait(1, "2:5020/2");
  Outbound(3, "139c0001.out", 900);
  PollAndWait(3, "2:5020/1");
  ASSERT_EQ(Read(tree_ / "n2/in/big.zip").size(), 200000u) << "the transfer was not resumed";
  ASSERT_NE(Read(tree_ / "n2/in/NODELIST.ZIP").size(), 0u) << "the request was not answered";
  EXPECT_GT(CountIn(tree_ / "n1/binkd.log", "rcvd msg NUL SYS"), 0u);
  // It went on from where the killed call stopped.
  const std::string received = Read(tree_ / "n2/binkd.log");
  EXPECT_EQ(CountIn(tree_ / "n2/binkd.log", "receiving big.zip (200000 byte(s), off "), 2u);
  EXPECT_EQ(CountIn(tree_ / "n2/binkd.log", "receiving big.zip (200000 byte(s), off 0)"), 1u)
      << received;

  ConfigRecord config = GeneratorDefaults();
  config.BbsType = 2;
  config.SendMessage = 1;
  config.Address = {};
  config.AnsiFileName = "C:\\BBS\\BREVLIN.ANS";
  config.AsciiFileName = "C:\\BBS\\BREVLIN.TXT";
  config.MsgFormat = MessageFormat::kMsgDir;
  config.MsgBasePath = "C:\\MAIL\\STATS";
  const auto bytes = EncodeConfigRecord(config);
  tree_.WriteFile("bbs/BREVLIN.CFG", std::string(bytes.begin(), bytes.end()));
  tree_.WriteFile("bbs/brevlin.dat", "Wednesday December 30, 2026\r\n");

  const std::time_t noon = Utc(2027, 1, 1, 12, 0);
  testsupport::ProgramResult r = Brevlin(noon);
  ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << Read(tree_ / "n1/binkd.log");
  const std::string version(core::kVersion);
  LastCallRecord node;
  node.InName =
      "Ren\x82"
      "e";
  node.InSystem = "Node \xB3 Three, Place 3";
  node.OutName = "Bj\xC3\xB6rn";
  node.OutSystem = "Bj\xC3\xB6rn's Node, Place 2";
  // Out: the resumed file, whole; in: two packets.
  EXPECT_EQ(Read(tree_ / "bbs/brevlin.txt"),
            AsciiDisplayText(2, node, DayStats{1, 1, 0, 2, 1, 0, 1677, 200000}, version))
      << Read(tree_ / "n1/binkd.log");
  // December 31 in the report and the history: calls in from three (the
  // wrong password), two and three at once; calls made to two, twice (the
  // second killed); the packets, attaches and the answered request.
  std::vector<std::string> messages;
  for (const auto& entry : fs::directory_iterator(tree_ / "mail/stats")) {
    messages.push_back(entry.path().string());
  }
  ASSERT_EQ(messages.size(), 1u);
  const std::string message = Read(messages[0]);
  for (const std::string& line : {std::string("\x01MSGID: 2:5020/1.0 "),
                                  std::string("\r Report For Date              - Thursday "
                                              "December 31, 2026\r"),
                                  std::string("\r Total calls in today         - 3 "),
                                  std::string("\r Total calls out today        - 2 "),
                                  std::string("\r Total files received today   - 2 "),
                                  std::string("\r Total files sent today       - 4 "),
                                  std::string("\r Total files requested        - 1 "),
                                  std::string("\r Total K-bytes received today - 1 "),
                                  std::string("\r Total K-bytes sent today     - 26 ")}) {
    EXPECT_NE(message.find(line), std::string::npos) << line << "\n"
                                                     << Read(tree_ / "n1/binkd.log");
  }
  EXPECT_NE(Read(tree_ / "bbs/brevlin-history.csv").find("\n2026-12-31,3,2,0,2,4,1,1,26\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(tree_ / "bbs/page.html"));

  // The log is rotated (binkd stopped, its log renamed), then node two calls
  // in: the next run reads the rest of the old file and the new one, loses
  // no line and counts none twice, and posts no second report.
  StopServer(s1);
  fs::rename(tree_ / "n1/binkd.log", tree_ / "n1/binkd.log.1");
  s1 = Server(1);
  Outbound(2, "139c0001.out", 333);
  PollAndWait(2, "2:5020/1");
  StopServer(s1);
  StopServer(s2);
  r = Brevlin(noon + 3600);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  node.InName = "Bj\xC3\xB6rn";
  node.InSystem = "Bj\xC3\xB6rn's Node, Place 2";
  EXPECT_EQ(Read(tree_ / "bbs/brevlin.txt"),
            AsciiDisplayText(2, node, DayStats{2, 1, 0, 3, 1, 0, 2010, 200000}, version))
      << Read(tree_ / "n1/binkd.log");
  EXPECT_EQ(std::distance(fs::directory_iterator(tree_ / "mail/stats"), fs::directory_iterator()),
            1);
  const std::string history = Read(tree_ / "bbs/brevlin-history.csv");
  EXPECT_EQ(history.find("2026-12-31"), history.rfind("2026-12-31"));
}

}  // namespace
}  // namespace stats
