/*
 * Runs the work and turns the way it ended into a gtest result, checking the code before the
 * message.
 */
#include "support/runtime_failure.h"

#include <regex>

#include "platform/runtime_error.h"

namespace testsupport {

::testing::AssertionResult EndsWithRuntimeFailure(const std::function<void()>& work,
                                                  platform::DosError code,
                                                  const std::string& pattern) {
  // An exception of an unrelated type is not caught here and reaches the caller.
  try {
    work();
  } catch (const platform::RuntimeFailure& failure) {
    if (failure.Code() != code) {
      return ::testing::AssertionFailure() << "ended with runtime error " << failure.Code()
                                           << ", not " << code << ": " << failure.Message();
    }
    // regex_search accepts a match anywhere; a pattern needs ^ and $ to cover the whole message.
    if (!std::regex_search(failure.Message(), std::regex(pattern))) {
      return ::testing::AssertionFailure()
             << "the message \"" << failure.Message() << "\" does not match \"" << pattern << "\"";
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "ended without a runtime failure";
}

}  // namespace testsupport
