/*
 * Goes through what a run would read and write and reports whether it would succeed, leaving
 * nothing changed. RunCheck has CheckRun collect the lines, CheckReport turn them into text, and
 * derives the exit code from their marks. CheckRun starts with the configuration, then follows
 * either binkd's log or the InterMail files, and last takes the planned writes one by one. The
 * check functions share one Checklist and add their findings to it in call order; a failure seldom
 * stops the others, so one call can show several problems.
 */
#include "stats/run_check.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "core/file_layer.h"
#include "core/text.h"
#include "msgbase/message_area.h"
#include "msgbase/msgid_serial.h"
#include "msgbase/store_table.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/env.h"
#include "platform/printable_text.h"
#include "platform/runtime_error.h"
#include "stats/binkd_config.h"
#include "stats/binkd_source.h"
#include "stats/config_record.h"
#include "stats/daily_report.h"
#include "stats/exit_codes.h"
#include "stats/intermail_inputs.h"
#include "stats/report_message.h"
#include "stats/run_plan.h"

namespace stats {

namespace {

using platform::CurrentEnv;
namespace dos = platform::dos;

// Keeps the findings in the order they are added, which is the order they are printed in. A
// failure cannot be added without its fix, while notes and good lines have none.
class Checklist {
 public:
  void Ok(std::string what) { lines_.push_back({CheckMark::kOk, std::move(what), {}}); }
  void Note(std::string what) { lines_.push_back({CheckMark::kNote, std::move(what), {}}); }
  void Fail(std::string what, std::string fix) {
    lines_.push_back({CheckMark::kFail, std::move(what), std::move(fix)});
  }
  // Moves the lines out, so it is to be called once, when the list is complete.
  std::vector<CheckLine> Take() { return std::move(lines_); }

 private:
  std::vector<CheckLine> lines_;
};

// A text of the configuration or the mailer (code page 437) as the terminal
// shows it: through the one printable filter, as every configured path.
std::string Shown(std::string_view dosText) { return platform::PrintableCp437(dosText); }

// The DOS path, followed by the host path it names.
std::string Located(std::string_view dosPath) {
  std::string host;
  std::string shown = Shown(dosPath);
  // The host path is added only when it resolves and differs from the text already shown.
  // C:\IM\FD.SYS might read "C:\IM\FD.SYS (/srv/im/FD.SYS)"; an unresolved path stands alone.
  if (CurrentEnv().ResolvePath(dosPath, host) == dos::kOk && host != shown) {
    shown += " (" + host + ")";
  }
  return shown;
}

// Separates a drive variable that is set but leads to no directory from one that is unset or
// empty. Both get the same fix, which names the mapping for that letter.
void FailUnmapped(Checklist& list, const std::string& what, char letter) {
  const std::string variable = platform::DriveVariableName(letter);
  const std::string drive = std::string(1, letter) + ":";
  const std::optional<std::string> mapped = CurrentEnv().GetVariable(variable);
  if (mapped && !mapped->empty()) {
    list.Fail(what + ": drive " + drive + " is mapped to " + Shown(*mapped) +
                  ", which is not a directory",
              platform::DriveMappingFix(letter));
  } else {
    list.Fail(what + ": drive " + drive + " is not mapped", platform::DriveMappingFix(letter));
  }
}

// A name that its directory also holds in another spelling: the run takes
// one and warns, and the other programs may take the other.
constexpr std::string_view kTwinFix =
    "remove or merge one of the two spellings: another program may use the other";

void CheckTwinSpelling(Checklist& list, std::string_view path) {
  if (const auto twin = platform::FindTwinSpelling(path)) {
    list.Fail(Shown(platform::TwinSpellingText(*twin)), std::string(kTwinFix));
  }
}

// Whether a new file can be made in the directory `dir` (a DOS path, empty
// for the current one), as the user the check runs as: a file is made there
// and removed at once, which is all the check leaves. The DOS error, 0 when
// it can.
platform::DosError NewFileErrorIn(std::string_view dir) {
  // Really making a file answers for permissions, read-only disks and missing directories at once.
  // The handle is closed before the file is erased, and the name comes from CreateTempFile, so no
  // existing file is touched.
  std::string name;
  platform::FileHandle handle = platform::kNoHandle;
  const platform::DosError code = CurrentEnv().CreateTempFile(dir, name, handle);
  if (code != dos::kOk) return code;
  CurrentEnv().Close(handle);
  CurrentEnv().Erase(name);
  return dos::kOk;
}

// Whether the existing file `name` opens for writing (nothing in it changes).
platform::DosError WriteErrorOf(std::string_view name) {
  platform::FileHandle handle = platform::kNoHandle;
  // The mode opens an existing file without cutting it, and no byte is written before it is closed
  // again.
  const platform::DosError code = CurrentEnv().Open(name, platform::open_mode::kWrite, handle);
  if (code == dos::kOk) CurrentEnv().Close(handle);
  return code;
}

std::string DosErrorText(platform::DosError code) {
  return "DOS error " + std::to_string(code) + ", " + std::string(platform::DosErrorMeaning(code));
}

// The directory part of a DOS or host path, with its separator.
std::string_view DirectoryPart(std::string_view name) {
  // "C:\BBS\STATS.ANS" gives "C:\BBS\", "C:STATS.ANS" gives "C:", and a bare "STATS.ANS" gives an
  // empty view, which NewFileErrorIn takes as the current directory. The result points into `name`
  // and must not outlive it.
  const std::size_t end = name.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// Worded as the runtime error that would end a run.
std::string FailureText(const core::FileFailure& failure) {
  return "runtime error " + std::to_string(failure.code) + " (" +
         std::string(platform::DosErrorMeaning(failure.code)) + ") " + failure.operation + " " +
         Shown(failure.file);
}

// BREVLIN.CFG: the record a run would go on with; none when the run would
// end on it.
std::optional<ConfigRecord> CheckConfig(Checklist& list) {
  // A missing file is a failure, yet the check goes on with the defaults, because a run would
  // create the file with them and continue.
  if (!core::EntryExists(kGeneratorConfigName)) {
    list.Fail("BREVLIN.CFG not found here: a run would create one with the generator's defaults",
              "run brevlin in the directory of BREVLIN.CFG and brevlin.dat, or make BREVLIN.CFG "
              "here with brevset (brevconv for one of the earlier text layout)");
    return GeneratorDefaults();
  }
  ConfigRecord config;
  // Tested before the record is read, so that a file in the old layout is answered with brevconv
  // and not with the advice to make the record again.
  if (IsOldTextLayout(kGeneratorConfigName)) {
    list.Fail("BREVLIN.CFG is of the earlier five-line text layout",
              "run brevconv to convert it (it keeps the old file as BREVLIN.OLD)");
    return std::nullopt;
  }
  if (const auto failure = ReadConfig(kGeneratorConfigName, config)) {
    list.Fail(
        "BREVLIN.CFG cannot be read: " + FailureText(*failure),
        "BREVLIN.CFG must hold the 665-byte configuration record: make it again with brevset");
    return std::nullopt;
  }
  list.Ok("BREVLIN.CFG read: " + Located(kGeneratorConfigName));
  CheckTwinSpelling(list, kGeneratorConfigName);
  return config;
}

// IM, and the InterMail directory a run takes from it.
std::string CheckInterMail(Checklist& list) {
  // Unset and empty are treated alike.
  const std::string im = CurrentEnv().GetVariable("IM").value_or("");
  if (im.empty()) {
    list.Fail("IM is not set: a run would look for FD.SYS in the root directory",
              "set IM to the InterMail directory as a DOS path, e.g. IM='C:\\IM', where brevlin "
              "is started (the crontab line or the service)");
  } else {
    list.Ok("IM is " + Shown(im));
  }
  // Returned even after the failure above, so that FD.SYS is looked for in the same place a run
  // would look.
  return core::FixTrailingBackslash(im, true);
}

// FD.SYS: the system directory it names; none when it cannot be read.
std::optional<std::string> CheckFdSys(Checklist& list, const std::string& interMailDir) {
  const std::string fdSys = interMailDir + "FD.SYS";
  // The drive comes first: on an unmapped drive the file would also seem to be missing, and the
  // fix would point at IM instead of the mapping.
  if (const char letter = platform::UnmappedDriveOf(fdSys)) {
    FailUnmapped(list, "FD.SYS cannot be looked for in " + Shown(interMailDir), letter);
    return std::nullopt;
  }
  if (!core::EntryExists(fdSys)) {
    list.Fail("FD.SYS not found: " + Located(fdSys),
              "set IM to the InterMail directory, the one that holds the mailer's FD.SYS");
    return std::nullopt;
  }
  std::string systemPath;
  if (const auto failure = ReadSystemPath(interMailDir, systemPath)) {
    list.Fail("FD.SYS cannot be read: " + FailureText(*failure),
              "FD.SYS must be the mailer's configuration file (14699 bytes): save it again in "
              "InterMail's setup");
    return std::nullopt;
  }
  list.Ok("FD.SYS read: " + Located(fdSys));
  return systemPath;
}

// The mailer's system directory, where the task files are.
bool CheckSystemDir(Checklist& list, const std::string& systemPath) {
  // With an empty file name this gives just the part that is put before each task file's name.
  const std::string dir = TaskFilePath(systemPath, "");
  const std::string what = "system directory " + Shown(dir) + " (from FD.SYS)";
  // This test also protects dir.back() further down, which needs at least one character.
  if (dir.empty()) {
    list.Fail("FD.SYS names no system directory", "set the system path in InterMail's setup");
    return false;
  }
  if (const char letter = platform::UnmappedDriveOf(dir)) {
    FailUnmapped(list, what, letter);
    return false;
  }
  // Returns false without a failing line: the task files are not looked at, but the exit code
  // stays as it was.
  if (!platform::IsDosSeparator(dir.back())) {
    // A run goes on with it, finding no task file: the totals are zero.
    list.Note(what +
              " does not end in a backslash: no task file is found, the totals are zero "
              "(end the system path with a backslash in InterMail's setup)");
    return false;
  }
  if (!core::DirExists(dir)) {
    list.Fail("system directory " + Located(dir) + " (from FD.SYS) does not exist",
              "map its drive to the directory the mailer uses, or correct the system path in "
              "InterMail's setup");
    return false;
  }
  list.Ok("system directory " + Located(dir));
  return true;
}

void FailTaskFile(Checklist& list, const std::string& name, const core::FileFailure& failure) {
  list.Fail("task file " + name + " cannot be read: " + FailureText(failure),
            "a task file holds the mailer's 224-byte record: let InterMail write it again, or "
            "remove it");
}

// The task files summed, then the one of LastCallNode (when it is not among
// them) for the last calls.
void CheckTaskFiles(Checklist& list, const std::string& systemPath, const ConfigRecord* config) {
  // Collects the names that could be read, for one common line such as "LASTCALL.IM,
  // LASTCALL.003".
  std::string found;
  for (int task = 1; task <= kSummedTasks; ++task) {
    // Every task from 1 to kSummedTasks has a file name, so the optional is used without a test;
    // LastCallNode below can be any number and is tested.
    const std::string name = *LastCallFileName(task);
    const std::string path = TaskFilePath(systemPath, name);
    // An absent task file is no finding by itself; only when none is found does the note below
    // appear.
    if (!core::EntryExists(path)) continue;
    LastCallRecord record;
    if (const auto failure = ReadTaskFile(path, record)) {
      FailTaskFile(list, name, *failure);
      // Goes on with the next task, so each damaged file gets its own line.
      continue;
    }
    CheckTwinSpelling(list, path);
    found += (found.empty() ? "" : ", ") + name;
  }
  if (found.empty()) {
    list.Note(
        "no task file (LASTCALL.IM, LASTCALL.002 to LASTCALL.008) in the system "
        "directory: the totals would be zero");
  } else {
    list.Ok("task files read: " + found);
  }
  // Null when BREVLIN.CFG could not be used; then LastCallNode is unknown and only the summed
  // files can be checked.
  if (config == nullptr) return;

  const int task = config->LastCallNode;
  const std::optional<std::string> name = LastCallFileName(task);
  if (!name) {
    list.Note("LastCallNode " + std::to_string(task) +
              " selects no task file: the last-call lines stay empty (brevset sets 1 to 99)");
    return;
  }
  const std::string path = TaskFilePath(systemPath, *name);
  if (!core::EntryExists(path)) {
    list.Note("the task file of LastCallNode " + std::to_string(task) + ", " + *name +
              ", is not there: the last-call lines stay empty");
    return;
  }
  LastCallRecord record;
  // Lower task numbers were read in the loop above, and reading them again would repeat a failure
  // line. Node 12 lies beyond the summed tasks and is read here for the first time.
  if (task > kSummedTasks) {
    if (const auto failure = ReadTaskFile(path, record)) {
      FailTaskFile(list, *name, *failure);
      return;
    }
  }
  list.Ok("last calls from " + *name + " (LastCallNode " + std::to_string(task) + ")");
}

// A binkd node: its configuration, the log it names, read as a run reads it
// (nothing is written), and the state file the run keeps beside brevlin.dat.
void CheckBinkd(Checklist& list, const std::string& file, const ConfigRecord* config) {
  // Stops at the first thing that makes the log unusable, since what follows depends on it.
  // `config` may be null; it only decides what is said about the report's origin address.
  BinkdConfig binkd;
  if (const auto failure = ReadBinkdConfig(file, binkd)) {
    list.Fail("binkd configuration cannot be read: " + FailureText(*failure),
              "give --binkd (or " + std::string(kBinkdConfVariable) +
                  ") binkd's configuration file, the one binkd is started with");
    return;
  }
  std::string included;
  for (const std::string& name : binkd.included)
    included += (included.empty() ? "" : ", ") + Shown(name);
  list.Ok("binkd configuration read: " + Located(file) +
          (included.empty() ? "" : " (with " + included + ")"));
  // Zone 0 in BREVLIN.CFG stands for no address given, and binkd's address then serves as the
  // origin. When neither has one it is only a note, as the report can still be posted.
  if (binkd.mainAddress) {
    const std::string name =
        binkd.systemName.empty() ? "" : ", " + Shown(platform::HostNameToCp437(binkd.systemName));
    list.Ok("binkd node " + core::AddressText(*binkd.mainAddress) + name +
            (config != nullptr && config->Address.Zone == 0 ? " (the report's origin)" : ""));
  } else if (config != nullptr && config->Address.Zone == 0) {
    list.Note(
        "binkd's configuration gives no address, nor does BREVLIN.CFG: the report has no "
        "origin address");
  }
  // Levels 0, 1 and 2 get the note; a negative level gets none.
  if (binkd.logLevel >= 0 && binkd.logLevel < 3) {
    list.Note("binkd's loglevel is " + std::to_string(binkd.logLevel) +
              ": sessions and files are logged from loglevel 3 on, the counters would miss them");
  }
  if (binkd.logFile.empty()) {
    list.Fail("binkd's configuration names no log file",
              "add a `log` line to binkd's configuration: the file binkd writes its log to");
    return;
  }
  BinkdReading reading;
  std::optional<platform::RuntimeFailure> caught;
  // This reader reports a file error by throwing, unlike ReadBinkdConfig, which returns it.
  // Without the catch one unreadable log would end the whole check and no checklist would be
  // printed.
  try {
    reading = ReadBinkdLog(binkd.logFile, Today());
  } catch (const platform::RuntimeFailure& failure) {
    caught = failure;
  }
  if (caught) {
    const std::string line = caught->Reason();
    // The two "not found" codes mean that there is no log yet or its name is wrong; any other code
    // is answered as a matter of access rights.
    const bool missing =
        caught->Code() == dos::kFileNotFound || caught->Code() == dos::kPathNotFound;
    list.Fail("binkd log cannot be read: " + line,
              missing ? "binkd makes its log when it first runs: start binkd, or correct `log` in "
                        "binkd's configuration"
                      : "let the user brevlin runs as read binkd's log (binkd's group, for one)");
    return;
  }
  // The file could be read but its content cannot be used, so the fix concerns which file `log`
  // names.
  if (reading.refusal) {
    list.Fail(Shown(*reading.refusal), "point `log` at binkd's own log file");
    return;
  }
  for (const std::string& warning : reading.warnings) list.Note(Shown(warning));
  std::string files;
  for (const std::string& name : reading.filesRead)
    files += (files.empty() ? "" : ", ") + Shown(name);
  list.Ok("binkd log read: " + files + " (" + std::to_string(reading.linesRead) + " new lines)");
  // An existing state file must open for writing; a missing one must be possible to create in the
  // current directory, which the empty name stands for.
  const platform::DosError code =
      core::EntryExists(kBinkdStateFile) ? WriteErrorOf(kBinkdStateFile) : NewFileErrorIn("");
  if (code != dos::kOk) {
    list.Fail(std::string(kBinkdStateFile) + " cannot be written (" + DosErrorText(code) + ")",
              "let the user brevlin runs as write it and the directory of brevlin.dat");
    return;
  }
  list.Ok(std::string(kBinkdStateFile) + " can be written (where the log was read to)");
}

// A display file is written where the configuration names it: its directory
// must be there, and a file already there must open for writing.
void CheckDisplayFile(Checklist& list, const std::string& kind, const std::string& name) {
  // Carries the configured name alone for the failures in which the path does not resolve. Once it
  // does, `located` takes over and adds the host path.
  const std::string what = kind + " display file " + Shown(name);
  std::string host;
  const platform::DosError resolved = CurrentEnv().ResolvePath(name, host);
  // Both conditions are needed: FailUnmapped builds its text from the letter, and a name without
  // one has none to give.
  if (resolved == dos::kInvalidDrive && platform::DriveLetterOf(name) != 0) {
    FailUnmapped(list, what, platform::DriveLetterOf(name));
    return;
  }
  if (resolved != dos::kOk) {
    list.Fail(what + ": its directory is not there (DOS error " + std::to_string(resolved) + ", " +
                  std::string(platform::DosErrorMeaning(resolved)) + ")",
              "make the directory, or correct the " + kind + " file name in brevset");
    return;
  }
  const std::string located = kind + " display file " + Located(name);
  // Singled out before the write test, so that the fix speaks of the file name and not of access
  // rights.
  if (core::DirExists(name)) {
    list.Fail(located + " is a directory", "give the " + kind + " file's name in brevset");
    return;
  }
  if (!core::EntryExists(name)) {
    // DOS errors are nonzero and success is 0, so the body runs only on an error.
    if (const platform::DosError code = NewFileErrorIn(DirectoryPart(name))) {
      list.Fail(located + " cannot be created (" + DosErrorText(code) + ")",
                "let the user brevlin runs as write in its directory, or correct the " + kind +
                    " file name in brevset");
      return;
    }
    list.Ok(located + " will be created");
    return;
  }
  // Opened without being cut: nothing in it changes.
  platform::FileHandle handle = platform::kNoHandle;
  const platform::DosError opened = CurrentEnv().Open(name, platform::open_mode::kWrite, handle);
  if (opened != dos::kOk) {
    list.Fail(
        located + " cannot be written (DOS error " + std::to_string(opened) + ", " +
            std::string(platform::DosErrorMeaning(opened)) + ")",
        "let the user brevlin runs as write it, or correct the " + kind + " file name in brevset");
    return;
  }
  CurrentEnv().Close(handle);
  list.Ok(located + " can be written");
}

// The report's area, opened and closed again as the report would open it;
// nothing is written.
void CheckReportArea(Checklist& list, const ConfigRecord& config) {
  const msgbase::AreaId id = ReportAreaId(config);
  // Has to come first: StoreOfArea's result is dereferenced below and substr(1) throws on an empty
  // string.
  if (id.empty()) {
    list.Fail("MsgFormat " + std::to_string(static_cast<int>(config.MsgFormat)) +
                  " names no message base format: the report could not be posted",
              "choose *.MSG, JAM or Squish in brevset");
    return;
  }
  const std::string what =
      "message area " + Shown(id) + " (" + std::string(msgbase::StoreOfArea(id)->name) + " store)";
  if (const char letter = platform::UnmappedDriveOf(id.substr(1))) {
    FailUnmapped(list, what, letter);
    return;
  }
  std::unique_ptr<msgbase::MessageArea> area;
  // This object serves only to ask for twin spellings. It is destroyed again so that OpenAreaById
  // starts from an empty pointer, as a separate step.
  if (msgbase::CreateAreaObject(area, id)) {
    for (const std::string& twin : msgbase::AreaTwinSpellings(*area)) {
      list.Fail(Shown(id) + ": " + Shown(twin), std::string(kTwinFix));
    }
    msgbase::DestroyAreaObject(area);
  }
  if (!msgbase::OpenAreaById(area, id)) {
    list.Fail(what + " cannot be opened: " + Located(id.substr(1)),
              "brevlin never makes a message base: make it with the tosser or the BBS program, "
              "or correct the message base path in brevset");
    return;
  }
  // Equal already means full, because the report needs the number after the highest one. If the
  // last possible number were 9999, an area at 9998 would pass and one at 9999 would fail. Both
  // values are read before the area is closed.
  const bool full = area->HighestNumber() >= area->LastNumberPossible();
  const std::int64_t last = area->LastNumberPossible();
  msgbase::CloseAreaById(area);
  if (full) {
    list.Fail(what + " holds message number " + std::to_string(last) +
                  ", the last its format has: no report could be saved",
              "renumber or purge the area with the tosser's tools");
    return;
  }
  // A *.MSG area is a directory: the report is a new file in it.
  if (config.MsgFormat == MessageFormat::kMsgDir) {
    // The other two formats are judged by opening alone.
    if (const platform::DosError code = NewFileErrorIn(id.substr(1))) {
      list.Fail(what + ": no message can be made in " + Located(id.substr(1)) + " (" +
                    DosErrorText(code) + ")",
                "let the user brevlin runs as write in the message directory");
      return;
    }
  }
  list.Ok(what + " opened");
}

// The serial file every report's MSGID is taken from, shared by all the
// configurations of the system.
void CheckSerialFile(Checklist& list) {
  std::string path;
  // Fills `path` as well as returning the problem; the write test further down relies on it.
  if (const std::optional<std::string> problem = msgbase::SerialFileProblem(path)) {
    // The fix depends on how the problem text begins: "the state directory" leads to the variable,
    // anything else to removing the file. Rewording that text in msgbase would change the advice
    // given here.
    list.Fail(Shown(*problem),
              problem->starts_with("the state directory")
                  ? "set " + std::string(msgbase::kStateDirVariable) +
                        " to a directory brevlin may write in"
                  : "remove " + Shown(path) + "; the serials start again from the clock");
    return;
  }
  // The run rewrites the serial file, or makes it (and its directory).
  const msgbase::StatePlace place = msgbase::StateDirectory();
  // Stays kOk when the state directory does not exist yet: a run would make it, and the check
  // cannot try a file there without making it too.
  platform::DosError code = dos::kOk;
  if (core::EntryExists(path)) {
    code = WriteErrorOf(path);
  } else if (place.dir.empty() || core::DirExists(place.dir)) {
    code = NewFileErrorIn(place.dir);
  }
  if (code != dos::kOk) {
    list.Fail(
        "MSGID serial file " + Shown(path) + " cannot be written (" + DosErrorText(code) + ")",
        "let the user brevlin runs as write it, or set " + std::string(msgbase::kStateDirVariable) +
            " to a directory it may write in");
    return;
  }
  const std::string& beside = place.besideConfig;
  // A nonempty `beside` is added in brackets to say something about the chosen place; otherwise
  // the path stands alone.
  list.Ok("MSGID serial file " + Shown(path) + (beside.empty() ? "" : " (" + Shown(beside) + ")"));
}

// Whether the next run posts a report, from brevlin.dat.
void CheckReportDue(Checklist& list) {
  if (!core::EntryExists(kReportStateFile)) {
    // No failure, because a run does without the file: it has no stored day to report on and
    // starts from today.
    list.Note("brevlin.dat not found: the next run records today and posts no report");
    return;
  }
  std::string storedDate;
  if (const auto failure = ReadStoredDate(storedDate)) {
    list.Fail("brevlin.dat cannot be read: " + FailureText(*failure),
              "remove brevlin.dat; the next run makes it again and posts no report that day");
    return;
  }
  // Compares the texts for equality and not for order, so any stored day other than today's makes
  // a report due. Both sides must therefore keep the same date wording.
  if (storedDate == core::LongDateText()) {
    list.Ok("no report due: today's is done (brevlin.dat)");
    return;
  }
  // A run posts nothing it cannot record: brevlin.dat must take the new day.
  platform::DosError code = WriteErrorOf(kReportStateFile);
  // The file and its directory must both take a write. The second is tried only after the first
  // succeeds, so the error shown is the first one met.
  if (code == dos::kOk) code = NewFileErrorIn("");
  if (code != dos::kOk) {
    list.Fail("a report is due, but brevlin.dat cannot take the new day (" + DosErrorText(code) +
                  "): the run would post nothing",
              "let the user brevlin runs as write brevlin.dat and its directory (a run as root "
              "may have left them so)");
    return;
  }
  // The date shown is the stored one, the day the report would cover, not the day it would be
  // posted.
  list.Ok("a report is due, for " + Shown(storedDate) + " (brevlin.dat)");
}

}  // namespace

// The history takes a line at the end of its file, made when missing; it is
// an extra, but a run that cannot write it does not end well (exit 73).
void CheckHistory(Checklist& list, const std::string& file) {
  // An existing file only has to open for writing; the directory matters when the file has yet to
  // be made.
  const platform::DosError code =
      core::EntryExists(file) ? WriteErrorOf(file) : NewFileErrorIn(DirectoryPart(file));
  if (code != dos::kOk) {
    list.Fail("history " + Located(file) + " cannot be written (" + DosErrorText(code) +
                  "): the run would end with exit code 73",
              "let the user brevlin runs as write it and its directory");
    return;
  }
  list.Ok("history " + Located(file) + " can be written");
}

// The page --html names is written after the run as a replaced file: its
// directory takes a new file, and a page there must be a regular file.
void CheckPage(Checklist& list, const std::string& page) {
  const std::string what = "statistics page " + Located(page);
  // Tried even when the page exists, because replacing it takes a new file in the same directory.
  if (const platform::DosError code = NewFileErrorIn(DirectoryPart(page))) {
    list.Fail(what + " cannot be written (" + DosErrorText(code) + ")",
              "give --html a file in a directory the user brevlin runs as may write in");
    return;
  }
  // Something is there under this name but it is no regular file, a directory for instance.
  if (core::EntryExists(page) && !core::FileExists(page)) {
    list.Fail(what + " is not a file", "give --html the name of the page file");
    return;
  }
  list.Ok(what + " can be written");
}

// Runs the checks in the order a run needs their results and returns the lines without printing.
// Each check records its own failures, so nothing is passed up except the values that later checks
// need.
std::vector<CheckLine> CheckRun(const RunOptions& options) {
  Checklist list;
  const std::optional<ConfigRecord> config = CheckConfig(list);
  // A binkd node takes the place of the whole InterMail branch: IM, FD.SYS and the task files are
  // then not looked at.
  if (const std::optional<std::string> binkd = BinkdConfigName(options.binkdConf)) {
    CheckBinkd(list, *binkd, config ? &*config : nullptr);
  } else {
    const std::string interMailDir = CheckInterMail(list);
    // Each step needs the path found by the one before, so the chain ends at the first that fails
    // instead of adding failures that merely follow from it.
    if (const std::optional<std::string> systemPath = CheckFdSys(list, interMailDir)) {
      if (CheckSystemDir(list, *systemPath)) {
        CheckTaskFiles(list, *systemPath, config ? &*config : nullptr);
      }
    }
  }
  // Without a configuration it is unknown what a run would write. CheckConfig has added a failing
  // line by then, so the early return cannot pass for a success.
  if (!config) return list.Take();

  // Only the value 1 turns the files on, and the same holds for SendMessage below.
  if (config->CreateFiles != 1) {
    list.Note("display files are turned off");
  } else if (config->AnsiFileName.empty() && config->AsciiFileName.empty()) {
    list.Note("display files are turned on, but neither file is named");
  }
  if (config->SendMessage != 1) list.Note("the daily report is turned off");
  // What the run writes, as the run walks it.
  for (const PlannedFile& item : PlanWrites(*config, options)) {
    // The kinds are listed without a default, so a kind added to PlannedWrite needs its own case
    // here or its file goes unchecked without a word.
    switch (item.kind) {
      case PlannedWrite::kHistory:
        CheckHistory(list, item.path);
        break;
      case PlannedWrite::kAnsiBulletin:
        CheckDisplayFile(list, "ANSI", item.path);
        break;
      case PlannedWrite::kAsciiBulletin:
        CheckDisplayFile(list, "ASCII", item.path);
        break;
      case PlannedWrite::kReport:
        // The report depends on three separate things, and each is checked whatever the others
        // gave: the area, the serial file and the stored day.
        CheckReportArea(list, *config);
        CheckSerialFile(list);
        CheckReportDue(list);
        break;
      case PlannedWrite::kPage:
        CheckPage(list, item.path);
        break;
    }
  }
  return list.Take();
}

// Each mark is filled up to six characters and the fix line is indented by six, so the texts line
// up. Notes are printed but not counted: a list of only good lines and notes ends in "a run would
// succeed".
std::string CheckReport(const std::vector<CheckLine>& lines) {
  std::string out;
  int failed = 0;
  for (const CheckLine& line : lines) {
    switch (line.mark) {
      case CheckMark::kOk:
        out += "ok    " + line.what + "\n";
        break;
      case CheckMark::kNote:
        out += "note  " + line.what + "\n";
        break;
      case CheckMark::kFail:
        ++failed;
        out += "FAIL  " + line.what + "\n      fix: " + line.fix + "\n";
        break;
    }
  }
  if (failed == 0) {
    out += "brevlin --check: a run would succeed\n";
  } else {
    // One failure reads "1 line fails", three read "3 lines fail".
    out += "brevlin --check: " + std::to_string(failed) +
           (failed == 1 ? " line fails" : " lines fail") + "; a run would not succeed\n";
  }
  return out;
}

int RunCheck(const RunOptions& options) {
  const std::vector<CheckLine> lines = CheckRun(options);
  const std::string report = CheckReport(lines);
  // fwrite may do no more than fill the buffer, so the flush is needed to find out about a full
  // disk while it can still be reported. Throwing keeps a cut-off checklist from ending with exit
  // code 0.
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
      std::fflush(stdout) != 0) {
    throw platform::RuntimeFailure(dos::kDiskWrite, "writing", "standard output");
  }
  // The exit code is taken from the marks, not from the printed text, so rewording the report
  // cannot change it. One failing line is enough.
  for (const CheckLine& line : lines) {
    if (line.mark == CheckMark::kFail) return kExitCheckFailed;
  }
  return kExitOk;
}

}  // namespace stats
