// Unpacking a gzip-compressed file that the program has read (a rotated
// log): the host's gzip program does it as a child process that gets the
// packed bytes on its standard input and nothing else (no shell, no name of
// ours), so that no file of the host is opened but through the Env.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dos_error.h"

namespace platform {

// Hands the unpacked bytes to `sink` piece by piece as gzip gives them. 0 when
// gzip unpacked the whole input; 100 (disk read error) when gzip cannot be
// started or finds the data damaged or cut short, and what was handed to
// `sink` is then not to be trusted (gzip finds damage at the end of a block,
// after its bytes).
DosError Gunzip(std::string_view packed, const std::function<void(std::string_view)>& sink);

}  // namespace platform
