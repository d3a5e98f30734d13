// BREVLIN.CFG as the setup program and the converter first meet it: each
// asks whether the file opens before it reads or makes one, and answers a
// file that does not open in its own way.
#pragma once

#include <string_view>

namespace settings {

// Whether the file opens for reading (it is closed again at once).
bool FileOpens(std::string_view name);

}  // namespace settings
