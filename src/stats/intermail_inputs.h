// The mailer's files the generator takes its figures from: FD.SYS for the
// mailer's system directory, and the task files there. They are only read.
#pragma once

#include <optional>
#include <string>

#include "core/file_head.h"
#include "stats/last_call_record.h"
#include "stats/status_screen.h"

namespace stats {

inline constexpr std::size_t kFdSysRecordSize = 14699;
// Tasks 1 to 8 are summed; a higher one is only read for its last calls.
inline constexpr int kSummedTasks = 8;

// The system directory from the 71 bytes at offset 9406 of FD.SYS in
// `interMailDir`; zero bytes are skipped, they do not end the text.
std::string ReadSystemPath(const std::string& interMailDir);
// The same, with the failure handed back when FD.SYS cannot be read whole.
std::optional<core::FileFailure> ReadSystemPath(const std::string& interMailDir,
                                                std::string& systemPath);

// Where a task file of the mailer is: the system directory without its
// surrounding blanks, then the file name.
std::string TaskFilePath(const std::string& systemPath, const std::string& fileName);
// The record at the start of the task file `path`; the failure when the file
// cannot be opened or holds less than a whole record.
std::optional<core::FileFailure> ReadTaskFile(const std::string& path, LastCallRecord& record);

// A system directory on a drive that is not mapped (or mapped to a missing
// directory) holds no task file that could be read: rather than report zero
// for every counter, the run ends with runtime error 15 naming the directory
// and the variable that maps its drive. A directory merely without task
// files is fine.
void RequireReachableSystemPath(const std::string& systemPath);

// Both counter blocks of the task files 1 to 8 that exist, added up; a
// reading text is shown for each file read.
LastCallRecord SumTaskFiles(const std::string& systemPath, StatusScreen& screen);

// The task file of `task` as read, or an empty record when the task has no
// file name or its file does not exist.
LastCallRecord ReadNodeLastCall(const std::string& systemPath, int task, StatusScreen& screen);

}  // namespace stats
