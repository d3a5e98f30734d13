#include "stats/run_driver.h"

#include <functional>

#include "core/file_layer.h"
#include "platform/cp437.h"
#include "platform/env.h"
#include "platform/runtime_error.h"
#include "stats/ansi_display_file.h"
#include "stats/ascii_display_file.h"
#include "stats/binkd_config.h"
#include "stats/binkd_source.h"
#include "stats/daily_report.h"
#include "stats/day_history.h"
#include "stats/exit_codes.h"
#include "stats/intermail_inputs.h"
#include "stats/run_plan.h"
#include "stats/run_state.h"
#include "stats/stats_page.h"

namespace stats {

// The new record is returned from memory and not read back from the file just created.
ConfigRecord LoadOrCreateConfig() {
  if (core::EntryExists(kGeneratorConfigName)) return LoadConfig(kGeneratorConfigName);
  ConfigRecord config = GeneratorDefaults();
  CreateConfig(kGeneratorConfigName, config);
  return config;
}

namespace {

// Where FD.SYS was looked for, in DOS terms and on the host, and what to do.
std::string FdSysMissingText(const std::optional<std::string>& im, const std::string& fdSys) {
  // The host path is added only when the DOS path resolves; otherwise the message names the DOS
  // path alone.
  std::string text = "no FD.SYS at " + fdSys;
  std::string hostPath;
  if (platform::CurrentEnv().ResolvePath(fdSys, hostPath) == platform::dos::kOk) {
    text += " (" + platform::HostNameToCp437(hostPath) + " on this host)";
  }
  return text + (im ? "; set IM to the InterMail directory"
                    : "; IM is not set: set it to the InterMail directory");
}

// The history line and the page are extras beside the job (the bulletins
// and the report): a file of theirs that fails is told on stderr and ends
// only that extra. True when it was done.
bool RunExtra(StatusScreen& screen, const std::function<void()>& extra) {
  try {
    extra();
    return true;
  } catch (const platform::RuntimeFailure& failure) {
    // Unwound: the files the extra opened are closed; the terminal is
    // left as it is, for the run goes on.
    screen.TellOnStderr(failure.Reason() + "; the bulletins and the report are not affected");
    return false;
  }
}

// A binkd node: the configuration, then what is new in its log. False when
// the run cannot go on (stderr says why): a configuration that names no log,
// a log of console lines.
bool ReadBinkdNode(RunState& state, const std::string& configFile, StatusScreen& screen) {
  BinkdConfig binkd;
  if (const auto failure = ReadBinkdConfig(configFile, binkd))
    throw core::AsRuntimeFailure(*failure);
  if (binkd.logFile.empty()) {
    screen.TellOnStderr(configFile +
                        " names no log file: binkd's `log` line tells brevlin where its log is");
    return false;
  }
  screen.ShowStatus("Reading binkd log");
  BinkdReading reading = ReadBinkdLog(binkd.logFile, state.RunDay);
  if (reading.refusal) {
    screen.TellOnStderr(*reading.refusal);
    return false;
  }
  for (const std::string& warning : reading.warnings) {
    screen.TellOnStderr(warning);
  }
  SaveBinkdState(reading, state.RunDay);
  std::string files;
  for (const std::string& name : reading.filesRead) files += (files.empty() ? "" : ", ") + name;
  screen.Summarize("binkd log read: " + files + " (" + std::to_string(reading.linesRead) +
                   " new lines)");
  state.FromBinkd = true;
  state.DailyTotals = BinkdDailyTotals(reading.state, state.RunDay);
  state.NodeLastCall = BinkdLastCalls(reading.state);
  // The node's main address signs the report where BREVLIN.CFG gives none,
  // and binkd's sysname names the system where it names none.
  if (state.Config.Address.Zone == 0 && binkd.mainAddress)
    state.Config.Address = *binkd.mainAddress;
  if (state.Config.BbsName.empty() && !binkd.systemName.empty()) {
    state.Config.BbsName = platform::HostNameToCp437(binkd.systemName).substr(0, kBbsNameCapacity);
  }
  return true;
}

}  // namespace

int RunGenerator(StatusScreen& screen, const RunOptions& options) {
  RunState state;
  state.Options = options;
  screen.ShowStartupScreen(state.Version);
  screen.WarnOfTwinSpelling(kGeneratorConfigName);
  state.Config = LoadOrCreateConfig();

  const bool createFiles = state.Config.CreateFiles == 1;
  if (const std::optional<std::string> binkd = BinkdConfigName(options.binkdConf)) {
    if (!ReadBinkdNode(state, *binkd, screen)) return kExitFdSysMissing;
    if (createFiles) {
      screen.Wait(100);
      screen.ShowStatus("Creating Display Files");
    }
  } else {
    const std::optional<std::string> im = platform::CurrentEnv().GetVariable("IM");
    state.InterMailDir = core::FixTrailingBackslash(im.value_or(""), true);
    const std::string fdSys = state.InterMailDir + "FD.SYS";
    if (!core::EntryExists(fdSys)) {
      screen.ShowFdSysFailure();
      screen.TellOnStderr(FdSysMissingText(im, fdSys));
      screen.AdviseIfDriveUnmapped(fdSys);
      return kExitFdSysMissing;
    }

    state.SystemPath = ReadSystemPath(state.InterMailDir);
    RequireReachableSystemPath(state.SystemPath);
    state.DailyTotals = SumTaskFiles(state.SystemPath, screen);
    if (createFiles) {
      screen.Wait(100);
      screen.ShowStatus("Creating Display Files");
    }
    state.NodeLastCall = ReadNodeLastCall(state.SystemPath, state.Config.LastCallNode, screen);
  }
  bool extrasDone = true;
  bool reportDone = true;
  for (const PlannedFile& item : PlanWrites(state.Config, options)) {
    switch (item.kind) {
      case PlannedWrite::kHistory:
        if (RunExtra(screen, [&] {
              // binkd's log always gives the previous day, whatever it held.
              state.History = state.FromBinkd
                                  ? RecordHistoryDay({AddDays(state.RunDay, -1),
                                                      CountsOf(state.DailyTotals.PreviousDay)})
                                  : KeepHistory(state.SystemPath, state.DailyTotals.PreviousDay);
            })) {
          screen.Summarize("history kept in " + item.path);
        } else {
          extrasDone = false;
          // A history that could not take the day may still be read for the week.
          RunExtra(screen, [&] { state.History = ReadHistory(); });
        }
        break;
      case PlannedWrite::kAnsiBulletin:
        WriteAnsiDisplayFile(state, screen);
        screen.Summarize("ANSI bulletin written: " + item.path);
        break;
      case PlannedWrite::kAsciiBulletin:
        WriteAsciiDisplayFile(state, screen);
        screen.Summarize("ASCII bulletin written: " + item.path);
        break;
      case PlannedWrite::kReport:
        reportDone = RunDailyReport(state, screen);
        break;
      case PlannedWrite::kPage:
        if (RunExtra(screen, [&] { WriteStatsPage(item.path, state); })) {
          screen.Summarize("statistics page written: " + item.path);
        } else {
          extrasDone = false;
        }
        break;
    }
  }
  screen.EndScreen();
  if (!reportDone) return kExitReportNotPosted;
  return extrasDone ? kExitOk : kExitExtrasFailed;
}

}  // namespace stats
