// The first reading of a binkd log of a hub (1 000 000 lines, no state of an
// earlier run), in the program's own code and as the whole generator run,
// against `grep -c done` of the same file: one pass over its lines that
// counts and keeps nothing. Then a later run, which finds nothing new.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "stats/binkd_source.h"
#include "stats/config_record.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// A day's sessions as binkd 1.1 logs them at loglevel 4, over and over,
// `lines` lines in all, spread over the days before `runDay`.
void WriteHubLog(const fs::path& file, int lines) {
  // An outgoing session has 15 lines and an incoming one 12, so a pair takes 27. For 1000000 lines
  // that is 37037 full pairs and one line of session 74074, which falls on 25 January.
  std::ofstream out(file, std::ios::binary);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int written = 0;
  for (int session = 0; written < lines; ++session) {
    // A day holds 3000 sessions and a month 28 days, valid in every month; 3000 * 28 = 84000 is
    // where the month moves on. Session 3000 is thus 02 Jan and session 84000 is 01 Feb. The clock
    // advances one second per session regardless of the day, so session 3000 is stamped 00:50:00.
    const int day = 1 + (session / 3000) % 28;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d %s %02d:%02d:%02d", day,
                  kMonths[(session / 84000) % 12], session / 3600 % 24, session / 60 % 60,
                  session % 60);
    const std::string pid = " [" + std::to_string(10000 + session % 30000) + "] ";
    const std::string node =
        "2:50" + std::to_string(session % 90) + "/" + std::to_string(session % 997) + "@fidonet";
    // Even sessions call out, odd ones are called; the choice sets both the opening lines and the
    // "to" or "from" in the closing one.
    const bool out_ = session % 2 == 0;
    std::vector<std::string> session_lines;
    if (out_) {
      session_lines = {"+ call to " + node,
                       "  trying 192.0.2." + std::to_string(session % 250) + " [192.0.2." +
                           std::to_string(session % 250) + "]...",
                       "  connected", "+ outgoing session with 192.0.2.7:24554"};
    } else {
      session_lines = {"+ incoming session with node" + std::to_string(session % 997) +
                       ".example.org [192.0.2.9]"};
    }
    for (const std::string& text : std::vector<std::string>{
             "- SYS The Node Number " + std::to_string(session % 997), "- ZYZ Sysop Of That Node",
             "- LOC Somewhere, Far Away", "- NDL 115200,TCP,BINKP",
             "- TIME Sat, 02 Jan 2027 14:00:05 +0100", "- VER binkd/1.1a-115/Linux binkp/1.1",
             "+ addr: " + node, "+ pwd protected session (MD5)",
             "+ rcvd: 0000" + std::to_string(session % 9000) + ".pkt (" +
                 std::to_string(1000 + session % 50000) + ", 2500.00 CPS, " + node + ")",
             "+ sent: /var/spool/ftn/outb/" + std::to_string(session % 9000) + ".pkt (" +
                 std::to_string(300 + session % 7000) + ", 1500.00 CPS, " + node + ")",
             "+ done (" + std::string(out_ ? "to " : "from ") + node +
                 ", OK, S/R: 1/1 (300/1000 bytes))"}) {
      session_lines.push_back(text);
    }
    for (const std::string& text : session_lines) {
      // Stops in the middle of a session if need be, so the file has exactly the number of lines
      // that FirstRead checks for.
      if (written == lines) break;
      // The first two characters are the level mark and its space, and the stamp and process
      // number go in after them. Session 0 begins "+ 01 Jan 00:00:00 [10000] call to
      // 2:500/0@fidonet".
      out << text.substr(0, 2) << stamp << pid << text.substr(2) << '\n';
      ++written;
    }
  }
}

// `lines` also tells Hub whether the log is already there: 0 means not yet built.
struct HubLog {
  fs::path dir;
  int lines = 0;
  std::string Log() const { return (dir / "binkd.log").string(); }
  std::string Conf() const { return (dir / "binkd.conf").string(); }
};

// Builds the log on the first call and hands the same one to all the benchmarks of that size, also
// when the library calls a benchmark function several times to settle its iterations. The size has
// to be positive, since 0 matches the unbuilt state and would return an empty directory path.
HubLog& Hub(int lines) {
  static HubLog hub;
  if (hub.lines != lines) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brevlin-binkd-bench-XXXXXX";
    hub.dir = mkdtemp(pattern.data());
    hub.lines = lines;
    WriteHubLog(hub.dir / "binkd.log", lines);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // program is started on it.
    std::ofstream(hub.dir / "binkd.conf") << "address 2:5020/1@fidonet\nlog " << hub.Log() << "\n";
    // A configuration that writes nothing: the run is the reading.
    stats::ConfigRecord config = stats::GeneratorDefaults();
    config.CreateFiles = 0;
    config.SendMessage = 0;
    const auto bytes = stats::EncodeConfigRecord(config);
    // Written into the directory that RunQuietly changes to before it starts the program.
    std::ofstream(hub.dir / "BREVLIN.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Registered after `hub` was constructed, so it runs before `hub` is destroyed and can still
    // read its directory.
    std::atexit([] { fs::remove_all(hub.dir); });
  }
  return hub;
}

void FirstRead(benchmark::State& state, int lines) {
  const HubLog& hub = Hub(lines);
  const fs::path before = fs::current_path();
  // The current directory belongs to the whole process, so it is put back after the loop for the
  // benchmarks that follow.
  fs::current_path(hub.dir);
  fs::remove(hub.dir / stats::kBinkdStateFile);
  std::int64_t read = 0;
  for (auto _ : state) {
    // The stamps carry no year and go no further than 28 December, so the last day of a year lies
    // after all of them. The fixed date also keeps the result independent of the day the benchmark
    // is run.
    const stats::BinkdReading reading = stats::ReadBinkdLog(hub.Log(), {2027, 12, 31});
    read = reading.linesRead;
    benchmark::DoNotOptimize(reading.state.days.size());
  }
  fs::current_path(before);
  if (read != lines) state.SkipWithError("the log was not read whole");
  // The total over all iterations, from which the library works out bytes per second; GrepDone
  // uses the same formula, so the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(hub.Log())));
}

void FirstRun(benchmark::State& state, std::string brevlin, int lines) {
  const HubLog& hub = Hub(lines);
  for (auto _ : state) {
    state.PauseTiming();
    // Has to happen before each iteration, or the second would find the first one's state and be a
    // later run. The pause keeps the removal out of the time.
    fs::remove(hub.dir / stats::kBinkdStateFile);
    state.ResumeTiming();
    if (RunQuietly(brevlin, {"--binkd", hub.Conf()}, hub.dir.string()) != 0) {
      state.SkipWithError("brevlin failed");
      break;
    }
  }
}

void LaterRun(benchmark::State& state, std::string brevlin, int lines) {
  const HubLog& hub = Hub(lines);
  // An untimed run leaves the state behind, so the timed ones do not depend on FirstRun having
  // been selected or run before.
  RunQuietly(brevlin, {"--binkd", hub.Conf()}, hub.dir.string());
  for (auto _ : state) {
    if (RunQuietly(brevlin, {"--binkd", hub.Conf()}, hub.dir.string()) != 0) {
      state.SkipWithError("brevlin failed");
      break;
    }
  }
}

// Needs a log of at least 15 lines: the first "done" closes session 0, which is 15 lines long, and
// without a match grep's exit status would count as a failure here.
void GrepDone(benchmark::State& state, int lines) {
  const HubLog& hub = Hub(lines);
  for (auto _ : state) {
    // grep exits 1 when nothing matches; the log has done lines.
    if (RunQuietly("grep", {"-c", "done", hub.Log()}, hub.dir.string(), {},
                   (hub.dir / "grep.out").string()) != 0) {
      state.SkipWithError("grep failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(hub.Log())));
}

}  // namespace

void RegisterBinkdBenchmarks(const std::string& brevlin, int lines) {
  // The size becomes part of each name, as in binkd/first_read/1000000. Registering only stores
  // the functions and their arguments; the log is written when the first of them runs, so a run
  // that filters them all out does not pay for it.
  const std::string n = "/" + std::to_string(lines);
  benchmark::RegisterBenchmark(("binkd/first_read" + n).c_str(), FirstRead, lines)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("baseline/grep_c_done" + n).c_str(), GrepDone, lines)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("binkd/first_run" + n).c_str(), FirstRun, brevlin, lines)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("binkd/later_run" + n).c_str(), LaterRun, brevlin, lines)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
