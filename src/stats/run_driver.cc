#include "stats/run_driver.h"

#include "core/file_layer.h"
#include "platform/env.h"
#include "stats/ansi_display_file.h"
#include "stats/ascii_display_file.h"
#include "stats/daily_report.h"
#include "stats/day_history.h"
#include "stats/intermail_inputs.h"
#include "stats/run_state.h"
#include "stats/stats_page.h"

namespace stats {

ConfigRecord LoadOrCreateConfig() {
  if (core::EntryExists(kGeneratorConfigName)) return LoadConfig(kGeneratorConfigName);
  ConfigRecord config = GeneratorDefaults();
  SaveConfig(kGeneratorConfigName, config);
  return config;
}

int RunGenerator(StatusScreen& screen, const RunOptions& options) {
  RunState state;
  state.Options = options;
  screen.ShowStartupScreen(state.Version);
  state.Config = LoadOrCreateConfig();

  const std::string im = platform::CurrentEnv().GetVariable("IM").value_or("");
  state.InterMailDir = core::FixTrailingBackslash(im, true);
  const std::string fdSys = state.InterMailDir + "FD.SYS";
  if (!core::EntryExists(fdSys)) {
    screen.ShowFdSysFailure();
    screen.AdviseIfDriveUnmapped(fdSys);
    return 0;
  }

  state.SystemPath = ReadSystemPath(state.InterMailDir);
  state.DailyTotals = SumTaskFiles(state.SystemPath, screen);
  const bool createFiles = state.Config.CreateFiles == 1;
  if (createFiles) {
    screen.Wait(100);
    screen.ShowStatus("Creating Display Files");
  }
  state.NodeLastCall = ReadNodeLastCall(state.SystemPath, state.Config.LastCallNode, screen);
  state.History = KeepHistory(state.SystemPath, state.DailyTotals.PreviousDay);
  if (createFiles) {
    if (!state.Config.AnsiFileName.empty()) WriteAnsiDisplayFile(state, screen);
    if (!state.Config.AsciiFileName.empty()) WriteAsciiDisplayFile(state, screen);
  }
  if (state.Config.SendMessage == 1) RunDailyReport(state, screen);
  if (options.HtmlFile) WriteStatsPage(*options.HtmlFile, state);
  screen.EndScreen();
  return 0;
}

}  // namespace stats
