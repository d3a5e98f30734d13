// DOS error codes: the one vocabulary in which every file operation of the
// system reports failure, as the programs did under DOS.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

using DosError = std::uint16_t;  // 0 = success

namespace dos {
inline constexpr DosError kOk = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kInsufficientMemory = 8;
inline constexpr DosError kInvalidAccessCode = 12;
inline constexpr DosError kInvalidDrive = 15;
inline constexpr DosError kNotSameDevice = 17;
inline constexpr DosError kNoMoreFiles = 18;
inline constexpr DosError kSharingViolation = 32;
inline constexpr DosError kLockViolation = 33;
inline constexpr DosError kFileExists = 80;
// Runtime error numbers of the programs' own file I/O.
inline constexpr DosError kDiskRead = 100;
inline constexpr DosError kDiskWrite = 101;
inline constexpr DosError kFileNotOpen = 103;
inline constexpr DosError kWriteProtected = 150;
}  // namespace dos

// Maps a host errno value to the DOS code a DOS program would have seen.
DosError DosErrorFromErrno(int err);

// Short meaning of a code for messages: "file not found", "disk write error".
std::string_view DosErrorMeaning(DosError code);

}  // namespace platform
