// Byte-range locks exclude other processes and other open files of the same
// process, and meet the classic fcntl locks of other programs. Processes are
// kept in step with pipes, never with waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "drive_tree.h"
#include "platform/env.h"

namespace {

namespace dos = platform::dos;
using platform::DosError;
using platform::FileHandle;
using platform::HostEnv;

// One-way message channel between parent and child.
class Channel {
 public:
  Channel() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Channel() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  void Send(DosError code) { (void)!write(fds_[1], &code, sizeof code); }
  // The next code sent, or 0xFFFF when the other side has gone.
  DosError Receive() {
    DosError code = 0xFFFF;
    if (read(fds_[0], &code, sizeof code) != sizeof code) return 0xFFFF;
    return code;
  }
  // Keeps only the end this process uses, so a vanished peer ends a Receive.
  void KeepReadEnd() { CloseEnd(1); }
  void KeepWriteEnd() { CloseEnd(0); }
  // Closes this process's end: a peer waiting in Receive gets 0xFFFF. (A
  // write would kill the writer with SIGPIPE once the peer has ended.)
  void Hangup() {
    for (int end : {0, 1}) {
      if (fds_[end] >= 0) CloseEnd(end);
    }
  }

 private:
  void CloseEnd(int end) {
    close(fds_[end]);
    fds_[end] = -1;
  }
  int fds_[2];
};

class LockTest : public ::testing::Test {
 protected:
  LockTest() { drives_.Tree().WriteFile("c/IM/private.jhr", "0123456789"); }

  FileHandle OpenBase() {
    FileHandle h = platform::kNoHandle;
    EXPECT_EQ(HostEnv().Open("C:\\IM\\PRIVATE.JHR", platform::open_mode::kReadWriteShared, h),
              dos::kOk);
    return h;
  }

  // Runs `child` in a forked process with its own channels; returns once
  // `parent` is done and the child has ended.
  void WithChild(const std::function<void(Channel& toParent, Channel& toChild)>& child,
                 const std::function<void(Channel& fromChild, Channel& toChild)>& parent) {
    Channel up;
    Channel down;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      up.KeepWriteEnd();
      down.KeepReadEnd();
      child(up, down);
      _exit(0);
    }
    up.KeepReadEnd();
    down.KeepWriteEnd();
    parent(up, down);
    down.Hangup();  // lets a child still waiting finish
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  platformtest::DriveTree drives_;
};

TEST_F(LockTest, AnotherProcessIsRefusedALockedByteUntilItIsUnlocked) {
  const FileHandle mine = OpenBase();
  ASSERT_EQ(HostEnv().LockRegion(mine, 0, 1), dos::kOk);

  WithChild(
      [&](Channel& toParent, Channel& toChild) {
        const FileHandle theirs = OpenBase();
        toParent.Send(HostEnv().LockRegion(theirs, 0, 1));
        toParent.Send(HostEnv().LockRegion(theirs, 1, 1));  // the next byte is free
        toChild.Receive();                                  // parent has unlocked
        toParent.Send(HostEnv().LockRegion(theirs, 0, 1));
        toChild.Receive();  // parent has tried the byte the child now holds
      },
      [&](Channel& fromChild, Channel& toChild) {
        EXPECT_EQ(fromChild.Receive(), dos::kLockViolation);
        EXPECT_EQ(fromChild.Receive(), dos::kOk);
        EXPECT_EQ(HostEnv().UnlockRegion(mine, 0, 1), dos::kOk);
        toChild.Send(0);
        EXPECT_EQ(fromChild.Receive(), dos::kOk);
        EXPECT_EQ(HostEnv().LockRegion(mine, 0, 1), dos::kLockViolation);
        toChild.Send(0);
      });

  // The child has ended, and its locks with it.
  EXPECT_EQ(HostEnv().LockRegion(mine, 0, 1), dos::kOk);
  EXPECT_EQ(HostEnv().Close(mine), dos::kOk);
}

TEST_F(LockTest, ClassicFcntlLocksOfOtherProgramsConflict) {
  const FileHandle mine = OpenBase();
  WithChild(
      [&](Channel& toParent, Channel& toChild) {
        // Another program (a tosser) locking the first byte the POSIX way.
        const int fd = open(drives_.Host("c/IM/private.jhr").c_str(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        toParent.Send(fcntl(fd, F_SETLK, &lock) == 0 ? dos::kOk : dos::kAccessDenied);
        toChild.Receive();
      },
      [&](Channel& fromChild, Channel& toChild) {
        ASSERT_EQ(fromChild.Receive(), dos::kOk);
        EXPECT_EQ(HostEnv().LockRegion(mine, 0, 1), dos::kLockViolation);
        EXPECT_EQ(HostEnv().LockRegion(mine, 5, 5), dos::kOk);
        toChild.Send(0);
      });
  EXPECT_EQ(HostEnv().LockRegion(mine, 0, 1), dos::kOk);
  EXPECT_EQ(HostEnv().Close(mine), dos::kOk);
}

TEST_F(LockTest, AnotherOpenFileOfTheSameProcessIsRefused) {
  const FileHandle first = OpenBase();
  const FileHandle second = OpenBase();
  ASSERT_EQ(HostEnv().LockRegion(first, 0, 1), dos::kOk);
  EXPECT_EQ(HostEnv().LockRegion(second, 0, 1), dos::kLockViolation);
  EXPECT_EQ(HostEnv().LockRegion(second, 0, 4), dos::kLockViolation);  // overlapping
  EXPECT_EQ(HostEnv().LockRegion(second, 1, 3), dos::kOk);

  ASSERT_EQ(HostEnv().UnlockRegion(first, 0, 1), dos::kOk);
  EXPECT_EQ(HostEnv().LockRegion(second, 0, 1), dos::kOk);
  EXPECT_EQ(HostEnv().LockRegion(first, 0, 1), dos::kLockViolation);

  // Closing a file releases its locks.
  ASSERT_EQ(HostEnv().Close(second), dos::kOk);
  EXPECT_EQ(HostEnv().LockRegion(first, 0, 1), dos::kOk);
  // A lock may lie beyond the end of the file, as under DOS.
  EXPECT_EQ(HostEnv().LockRegion(first, 100000, 1), dos::kOk);
  EXPECT_EQ(HostEnv().Close(first), dos::kOk);
}

}  // namespace
