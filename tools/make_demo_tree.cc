// make_demo_tree DIR [--history-days N]: a small BBS for the demo under DIR,
// as drive C:.
//   DIR/c/im/        InterMail: FD.SYS and the task files of three nodes
//   DIR/c/bbs/       the BBS directory: BREVLIN.CFG and brevlin.dat, posting
//                    the daily report into the *.MSG netmail area
//   DIR/c/bbs/jam-echo/, DIR/c/bbs/squish-local/   two more configurations,
//                    posting into a JAM echomail and a Squish local area
//   DIR/c/bbs/display/   where the bulletins go
//   DIR/c/mail/netmail/, jam/, squish/   the areas' directories (the demo
//                    script creates the JAM and Squish bases in them)
// brevlin.dat holds yesterday, so the first run posts the daily report;
// brevlin-history.csv in C:\BBS\ holds six weeks of days before that (or the
// N days --history-days asks for), so the statistics page has charts to show
// (the run adds yesterday itself).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/stats/mailer_files.h"
#include "stats/config_record.h"
#include "stats/day_history.h"

namespace fs = std::filesystem;
using namespace stats::testing_files;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_demo_tree: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

std::tm LocalDaysAgo(int days) {
  const std::time_t then = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() -
                                                                std::chrono::hours(24 * days));
  std::tm local{};
  localtime_r(&then, &local);
  return local;
}

// `days` of a small BBS ending the day before yesterday: more calls at the
// weekend, a quiet day now and then, and two days the system was down.
std::string DemoHistory(int days) {
  std::string text = stats::HistoryHeader() + "\n";
  for (int back = days + 1; back >= 2; --back) {
    if (back == 17 || back == 18) continue;
    const std::tm day = LocalDaysAgo(back);
    const int weekend = day.tm_wday == 0 || day.tm_wday == 6 ? 12 : 0;
    const int wave = (back * 7) % 11;
    stats::HistoryDay history;
    history.date = {day.tm_year + 1900, day.tm_mon + 1, day.tm_mday};
    history.values = {40 + weekend + wave,
                      14 + wave / 2,
                      25 + weekend + wave,
                      9 + wave % 5,
                      7 + wave % 4,
                      wave % 3,
                      1500 + 140 * wave + 40 * weekend,
                      700 + 90 * wave};
    text += stats::HistoryLine(history) + "\n";
  }
  return text;
}

// Yesterday as the generator writes a date into brevlin.dat.
std::string YesterdayLongDate() {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  const std::tm local = LocalDaysAgo(1);
  return std::string(kDays[local.tm_wday]) + " " + kMonths[local.tm_mon] + " " +
         std::to_string(local.tm_mday) + ", " + std::to_string(local.tm_year + 1900);
}

}  // namespace

int main(int argc, char** argv) {
  int historyDays = 42;
  if (argc == 4 && std::string(argv[2]) == "--history-days") historyDays = std::atoi(argv[3]);
  if ((argc != 2 && argc != 4) || historyDays < 1) {
    std::fprintf(stderr, "usage: make_demo_tree DIR [--history-days N]\n");
    return 2;
  }
  const fs::path c = fs::path(argv[1]) / "c";

  Write(c / "im/FD.SYS", FdSysBytes("C:\\IM\\"));
  Write(c / "im/LASTCALL.IM", TaskFileBytes({"Marta Kowalczyk",
                                             "Northern Lights BBS, Gdansk",
                                             "Hub 280",
                                             "Ostrevel Mail Hub",
                                             {37, 12, 21, 14, 9, 3, 1843200, 965632},
                                             {41, 15, 24, 11, 13, 2, 2202009, 1187840}}));
  Write(c / "im/LASTCALL.002", TaskFileBytes({"Jan de Vries",
                                              "The Windmill, Zwolle",
                                              "Pieter Bakker",
                                              "Polder Point BBS, a system with a long name",
                                              {18, 6, 11, 5, 4, 1, 512000, 204800},
                                              {22, 4, 15, 8, 6, 0, 733184, 98304}}));
  Write(c / "im/LASTCALL.003",
        TaskFileBytes(
            {"Guest", "", "", "", {3, 0, 3, 0, 2, 0, 0, 61440}, {5, 1, 4, 1, 0, 0, 1023, 2048}}));

  // One configuration per message-base format, each in a directory of its
  // own, as a sysop keeps a second configuration: the generator reads
  // BREVLIN.CFG and brevlin.dat from the directory it is started in.
  struct Setup {
    const char* dir;
    stats::MessageFormat format;
    stats::MessageBaseKind kind;
    const char* basePath;
  };
  const Setup setups[] = {
      {"bbs", stats::MessageFormat::kMsgDir, stats::MessageBaseKind::kNetmail, "C:\\MAIL\\NETMAIL"},
      {"bbs/jam-echo", stats::MessageFormat::kJam, stats::MessageBaseKind::kEchomail,
       "C:\\MAIL\\JAM\\STATS"},
      {"bbs/squish-local", stats::MessageFormat::kSquish, stats::MessageBaseKind::kLocal,
       "C:\\MAIL\\SQUISH\\STATS"},
  };
  for (const Setup& setup : setups) {
    stats::ConfigRecord config = stats::GeneratorDefaults();
    config.BbsType = 1;  // Nexus
    config.BbsName = "Ostrevel BBS";
    config.MsgFormat = setup.format;
    config.MsgBaseKind = setup.kind;
    config.LastCallNode = 2;
    config.MsgBasePath = setup.basePath;
    config.AnsiFileName = "C:\\BBS\\DISPLAY\\BREVLIN.ANS";
    config.AsciiFileName = "C:\\BBS\\DISPLAY\\BREVLIN.TXT";
    config.Address = {2, 280, 1234, 0};
    const auto record = stats::EncodeConfigRecord(config);
    Write(c / setup.dir / "BREVLIN.CFG", std::string(record.begin(), record.end()));
    Write(c / setup.dir / "brevlin.dat", YesterdayLongDate() + "\r\n");
  }
  Write(c / "bbs" / stats::kHistoryFile, DemoHistory(historyDays));
  fs::create_directories(c / "bbs/display");
  fs::create_directories(c / "mail/netmail");
  fs::create_directories(c / "mail/jam");
  fs::create_directories(c / "mail/squish");
  return 0;
}
