// A file of the program's own that others read while the program renews it
// (a web server serving a page): the new content is written beside it under
// a temporary name and then put in its place in one step, so a reader sees
// the old file or the whole new one, never part of one. The new content is
// synced before the rename and the directory after it, so a power cut leaves
// the old file or the new one too.
#pragma once

#include <optional>
#include <string_view>

#include "core/file_head.h"

namespace core {

// Replaces the content of `name` (or creates it) with `bytes`. A failure
// removes the temporary file, leaves the old file as it was, and ends the
// program with the runtime error, naming `name`.
void ReplaceFileContent(std::string_view name, std::string_view bytes);

// As ReplaceFileContent, for a program that tells the failure in its own
// words: the failure is returned, and the old file is left as it was.
std::optional<FileFailure> WriteReplacingFile(std::string_view name, std::string_view bytes);

// As ReplaceFileContent, for a file that must not exist yet: a file of that
// name, which the program has not read, is never replaced (runtime error 5,
// "which already exists").
void CreateFileContent(std::string_view name, std::string_view bytes);

}  // namespace core
