// One run of the generator on fuzzed inputs of its own: BREVLIN.CFG and
// brevlin.dat in the BBS directory C:\BBS, FD.SYS in C:\IM (the directory IM
// names) and the task files LASTCALL.IM to LASTCALL.008 beside it. An empty
// part is a file that does not exist. The run may end in a runtime error,
// which is caught here; its message must name the file the failure is about,
// as the sysop named it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "fuzz/input_parts.h"
#include "fuzz/sandbox.h"
#include "platform/printable_text.h"
#include "platform/runtime_error.h"
#include "stats/config_record.h"
#include "stats/intermail_inputs.h"
#include "stats/last_call_record.h"
#include "stats/run_driver.h"
#include "stats/status_screen.h"

namespace {

using fuzzing::Finding;

constexpr int kTaskFiles = 8;

// The files a runtime error of this run may name: its own files, and the
// display files the configuration names.
bool NamesAFileOfTheRun(const std::string& file, const std::vector<std::string>& parts) {
  const std::string upper = core::UpperCase(file);
  if (upper == "BREVLIN.CFG" || upper == "BREVLIN.DAT" || upper == "C:\\IM\\FD.SYS" ||
      file == "standard output") {
    return true;
  }
  for (int task = 1; task <= kTaskFiles; ++task) {
    const std::string name = *stats::LastCallFileName(task);
    if (upper.size() >= name.size() &&
        upper.compare(upper.size() - name.size(), name.size(), core::UpperCase(name)) == 0) {
      return true;
    }
  }
  if (parts[0].size() >= stats::kConfigRecordSize) {
    const stats::ConfigRecord config =
        stats::DecodeConfigRecord(reinterpret_cast<const std::uint8_t*>(parts[0].data()));
    // The message shows a name as printable text: its control bytes as stand-ins.
    if (file == platform::PrintableCp437(config.AnsiFileName) ||
        file == platform::PrintableCp437(config.AsciiFileName)) {
      return true;
    }
  }
  return false;
}

void CheckMessage(const platform::RuntimeFailure& failure, const std::vector<std::string>& parts) {
  const std::string& message = failure.Message();
  const std::string prefix = "brevlin: runtime error " + std::to_string(failure.Code()) + " (";
  const std::size_t meaningEnd = message.find(") ");
  if (failure.Code() == 0 || message.compare(0, prefix.size(), prefix) != 0 ||
      meaningEnd == std::string::npos || meaningEnd == prefix.size()) {
    Finding("a runtime error without its number and meaning: " + message);
  }
  // "<operation> <file>" up to the end of the first line; the operation is one
  // word or, for a rename, "renaming X to".
  const std::string rest = message.substr(meaningEnd + 2, message.find('\n') - meaningEnd - 2);
  // A system directory on a drive that is not mapped: the directory is named.
  constexpr std::string_view kTaskFiles = "reading the task files in ";
  if (rest.starts_with(kTaskFiles)) {
    std::string systemPath;
    if (stats::ReadSystemPath("C:\\IM\\", systemPath) ||
        rest.substr(kTaskFiles.size()) !=
            platform::PrintableCp437(stats::TaskFilePath(systemPath, ""))) {
      Finding("a runtime error that names another directory than FD.SYS gives: " + message);
    }
    return;
  }
  const std::size_t space = rest.find(' ');
  const std::string file = space == std::string::npos ? "" : rest.substr(space + 1);
  if (file.empty() || !NamesAFileOfTheRun(file, parts)) {
    Finding("a runtime error that names no file of the run: " + message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The status lines are of no interest here.
  if (!std::freopen("/dev/null", "w", stdout)) Finding("cannot silence standard output");
  setenv("IM", "C:\\IM", 1);
  platform::SetProgramName("brevlin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  const std::vector<std::string> parts = SplitInput(data, size, 3 + kTaskFiles);
  Sandbox& sandbox = Sandbox::Get();
  sandbox.Clear();
  const std::pair<int, std::string> files[] = {
      {0, "bbs/BREVLIN.CFG"}, {1, "bbs/brevlin.dat"}, {2, "im/FD.SYS"}};
  for (const auto& [part, name] : files) {
    if (!parts[part].empty()) sandbox.Write(name, parts[part]);
  }
  for (int task = 1; task <= kTaskFiles; ++task) {
    if (!parts[2 + task].empty()) {
      sandbox.Write("im/" + *stats::LastCallFileName(task), parts[2 + task]);
    }
  }
  for (const char* dir : {"bbs/display", "mail/netmail", "mail/jam", "mail/squish"}) {
    std::filesystem::create_directories(sandbox.Root() / dir);
  }
  std::filesystem::current_path(sandbox.Root() / "bbs");

  platform::ScopedEnv env(sandbox.Env());
  stats::StatusScreen screen(stats::StatusScreen::Output::kPlainLines, false);
  try {
    stats::RunGenerator(screen);
  } catch (const platform::RuntimeFailure& failure) {
    CheckMessage(failure, parts);
  }
  std::filesystem::current_path(sandbox.Root());
  return 0;
}
