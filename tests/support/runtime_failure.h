// How a test sees a piece of a program end on a failure of its own files:
// the RuntimeFailure it throws, whose message is what the program's main
// would print.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dos_error.h"

namespace testsupport {

// Success when `work` ends with a runtime failure of `code` whose message
// holds a match of the regular expression `pattern` (ECMAScript); else what
// happened instead.
::testing::AssertionResult EndsWithRuntimeFailure(const std::function<void()>& work,
                                                  platform::DosError code,
                                                  const std::string& pattern);

}  // namespace testsupport
