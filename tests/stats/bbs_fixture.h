// What the generator's in-process tests stand on: a test day, and a BBS tree
// in a temporary directory that is drive C: and the current directory, with
// the clock stopped on that day and the waits recorded instead of slept. The
// MSGID serial file lives in a state directory of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "msgbase/msgid_serial.h"
#include "platform/env.h"
#include "support/fault_env.h"
#include "support/temp_tree.h"

namespace stats {

// Monday December 21, 2026; at 14:05:07 its DOS packed value is 5D9570A3.
inline platform::LocalDateTime TestDay(std::uint16_t hour = 14, std::uint16_t minute = 5,
                                       std::uint16_t second = 7) {
  platform::LocalDateTime now;
  now.year = 2026;
  now.month = 12;
  now.day = 21;
  now.weekday = 1;
  now.hour = hour;
  now.minute = minute;
  now.second = second;
  return now;
}

inline const std::string kTestDayText = "Monday December 21, 2026";

class BbsFixture : public ::testing::Test {
 protected:
  // `currentDir`: the directory below the drive's root the test runs in.
  explicit BbsFixture(std::string_view currentDir = "")
      : cwd_(MadeDir(tree_, currentDir)),
        drive_("BREVLIN_DRIVE_C", tree_.Root().c_str()),
        stateDir_(std::string(msgbase::kStateDirVariable), stateTree_.Root().c_str()),
        clock_(platform::CurrentEnv()),
        scoped_(clock_) {
    clock_.SetNow(TestDay());
  }

  // No serial handed out yet: the next MSGID serial is the clock's.
  void ForgetSerials() const { std::filesystem::remove(stateTree_ / msgbase::kSerialFileName); }

  testsupport::TempTree tree_;
  testsupport::TempTree stateTree_;
  testsupport::ScopedCurrentDir cwd_;
  testsupport::ScopedVariable drive_;
  testsupport::ScopedVariable stateDir_;
  testsupport::FakeClockEnv clock_;
  platform::ScopedEnv scoped_;

 private:
  static std::filesystem::path MadeDir(const testsupport::TempTree& tree, std::string_view dir) {
    tree.MakeDir(dir);
    return tree / dir;
  }
};

}  // namespace stats
