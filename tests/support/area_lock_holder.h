// Another program of the BBS holding a message base's lock (a packer, a DOS
// reader): a child process that opens the area, takes its lock and keeps it
// until the holder is destroyed. Kept in step through pipes, never by waits.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "msgbase/message_area.h"
#include "support/child_processes.h"

namespace testsupport {

class AreaLockHolder {
 public:
  explicit AreaLockHolder(const std::string& areaId) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    EXPECT_TRUE(child_.Start([&] {
      close(ready[0]);
      close(release[1]);
      std::unique_ptr<msgbase::MessageArea> area;
      char ok = msgbase::OpenAreaById(area, areaId) && area->LockArea() ? 'L' : 'F';
      ssize_t ignored = write(ready[1], &ok, 1);
      char any;
      ignored = read(release[0], &any, 1);  // returns when the parent closes its end
      (void)ignored;
      return 0;
    }));
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char state = 0;
    EXPECT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    locked_ = state == 'L';
  }
  ~AreaLockHolder() {
    close(release_);
    EXPECT_TRUE(child_.AllEndWell());
  }
  AreaLockHolder(const AreaLockHolder&) = delete;
  AreaLockHolder& operator=(const AreaLockHolder&) = delete;

  bool Locked() const { return locked_; }

 private:
  ChildProcesses child_;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace testsupport
