// The generator's exit codes, as cron and scripts see them. A failure of one
// of the program's own files ends it with the DOS runtime error number
// instead (2 file not found, 3 path not found, 5 access denied, 15 invalid
// drive, 100 disk read error, 101 disk write error, ...).
#pragma once

namespace stats {

inline constexpr int kExitOk = 0;
// The command line asks for something brevlin does not do (EX_USAGE of
// sysexits.h, apart from the DOS numbers).
inline constexpr int kExitUsage = 64;
// FD.SYS was not found where IM points: nothing was read or written.
inline constexpr int kExitFdSysMissing = 2;
// The daily report was due and could not be posted; the day stays
// unrecorded, so the next run tries again (EX_TEMPFAIL of sysexits.h).
inline constexpr int kExitReportNotPosted = 75;
// The job is done (bulletins written, the report posted or not due), but an
// extra beside it, the history line or the statistics page, could not be
// written; stderr names the file (EX_CANTCREAT of sysexits.h). The history
// takes the day on a later run.
inline constexpr int kExitExtrasFailed = 73;
// brevlin --check found a line that fails: a run would not succeed as set up
// (EX_CONFIG of sysexits.h).
inline constexpr int kExitCheckFailed = 78;

}  // namespace stats
