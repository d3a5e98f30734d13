/*
 * Drives the Env returned by HostEnv() with DOS paths and checks what it does on a real directory
 * tree on the host. Tests call through env_ and look at the result from the other side through
 * tree_ and drives_, or plant host files first and read them back by DOS name. SearchTest adds a
 * fixed set of files for directory searches, and later tests work inside a directory held by
 * handle. Handles are opened and closed by the tests themselves. Work that must not touch the test
 * process, such as a system call filter that cannot be taken off again, runs in a child that
 * reports through its standard error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "drive_tree.h"
#include "platform/env.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
namespace attr = platform::attr;
namespace open_mode = platform::open_mode;
using platform::DosError;
using platform::FileHandle;
using platform::HostEnv;

// The names in a host directory, as the host spells them.
std::set<std::string> HostNames(const std::string& dir) {
  // A set, because directory_iterator promises no order. Subdirectories are included, but "." and
  // ".." are not, so a test can compare against the complete contents.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// googletest builds a new fixture for each test, so each starts from its own DriveTree. drives_
// must stay declared before tree_, which is a reference bound to drives_.Tree() during
// initialisation. Names without a drive or directory, such as DATA.BIN, end up in c/IM, so C:\IM
// is the current directory here.
class HostEnvTest : public ::testing::Test {
 protected:
  platform::Env& env_ = HostEnv();
  platformtest::DriveTree drives_;
  const testsupport::TempTree& tree_ = drives_.Tree();

  // Makes a single Read of at most 4096 bytes, so a longer file would come back cut at that
  // length. The final resize drops the unused zero bytes.
  std::string ReadWhole(std::string_view dosPath) {
    FileHandle h = platform::kNoHandle;
    EXPECT_EQ(env_.Open(dosPath, open_mode::kReadShared, h), dos::kOk) << dosPath;
    std::string bytes(4096, '\0');
    std::size_t got = 0;
    EXPECT_EQ(env_.Read(h, bytes.data(), bytes.size(), got), dos::kOk);
    EXPECT_EQ(env_.Close(h), dos::kOk);
    bytes.resize(got);
    return bytes;
  }
};

TEST_F(HostEnvTest, NewNamesAreLowerCaseAndExistingNamesKeepTheirs) {
  // The mixed spelling is what the test turns on: if FD.SYS were not matched without regard to
  // case, a second file fd.sys would appear in the set of names below.
  tree_.WriteFile("c/IM/Fd.Sys", "old contents");
  FileHandle h = platform::kNoHandle;
  ASSERT_EQ(env_.Create("C:\\IM\\NEWFILE.DAT", h), dos::kOk);
  ASSERT_EQ(env_.Close(h), dos::kOk);
  ASSERT_EQ(env_.Create("C:\\IM\\FD.SYS", h), dos::kOk);  // truncates the existing file
  ASSERT_EQ(env_.Close(h), dos::kOk);
  ASSERT_EQ(env_.CreateNew("C:\\IM\\Brand.NEW", h), dos::kOk);
  ASSERT_EQ(env_.Close(h), dos::kOk);
  ASSERT_EQ(env_.MakeDir("C:\\IM\\SUBDIR"), dos::kOk);
  // The parent is on the host as subdir by now, so this also shows that directories in the middle
  // of a path are matched without regard to case.
  ASSERT_EQ(env_.MakeDir("C:\\IM\\SUBDIR\\DEEPER"), dos::kOk);

  EXPECT_EQ(HostNames(drives_.Host("c/IM")),
            (std::set<std::string>{"Fd.Sys", "newfile.dat", "brand.new", "subdir"}));
  EXPECT_EQ(tree_.ReadFile("c/IM/Fd.Sys"), "");
  EXPECT_TRUE(tree_.Exists("c/IM/subdir/deeper"));
}

// Follows one handle's position through each operation, since Read, Write, Tell and Truncate all
// work from it.
TEST_F(HostEnvTest, ReadWriteSeekTellSizeAndTruncate) {
  FileHandle h = platform::kNoHandle;
  ASSERT_EQ(env_.Create("DATA.BIN", h), dos::kOk);
  std::size_t written = 0;
  ASSERT_EQ(env_.Write(h, "0123456789", 10, written), dos::kOk);
  EXPECT_EQ(written, 10u);
  std::int64_t position = -1;
  ASSERT_EQ(env_.Tell(h, position), dos::kOk);
  EXPECT_EQ(position, 10);

  // From offset 3, four bytes are "3456" and leave the position at 7. The next read asks for 16
  // bytes and gets the remaining three, "789", with got telling how many of the buffer are valid.
  ASSERT_EQ(env_.Seek(h, 3), dos::kOk);
  char buffer[16] = {};
  std::size_t got = 0;
  ASSERT_EQ(env_.Read(h, buffer, 4, got), dos::kOk);
  EXPECT_EQ(std::string(buffer, got), "3456");
  // Reading past the end gives what there is, without an error.
  ASSERT_EQ(env_.Read(h, buffer, sizeof buffer, got), dos::kOk);
  EXPECT_EQ(std::string(buffer, got), "789");

  ASSERT_EQ(env_.Seek(h, 6), dos::kOk);
  // Truncate takes no length: it cuts at the current position. After the seek to 6 the ten bytes
  // become "012345".
  ASSERT_EQ(env_.Truncate(h), dos::kOk);
  std::int64_t size = -1;
  ASSERT_EQ(env_.FileSize(h, size), dos::kOk);
  EXPECT_EQ(size, 6);
  ASSERT_EQ(env_.Close(h), dos::kOk);
  EXPECT_EQ(tree_.ReadFile("c/IM/data.bin"), "012345");
}

TEST_F(HostEnvTest, OpenModeGivesTheAccessAsked) {
  tree_.WriteFile("c/IM/Fd.Sys", "abc");
  FileHandle h = platform::kNoHandle;
  std::size_t n = 0;
  char byte = 0;

  ASSERT_EQ(env_.Open("FD.SYS", open_mode::kReadShared, h), dos::kOk);
  // Only the fact of failure is checked for a read or write against the open mode; for Truncate
  // the exact code matters.
  EXPECT_NE(env_.Write(h, "x", 1, n), dos::kOk);
  EXPECT_EQ(env_.Truncate(h), dos::kAccessDenied);
  ASSERT_EQ(env_.Close(h), dos::kOk);

  ASSERT_EQ(env_.Open("FD.SYS", open_mode::kWrite, h), dos::kOk);
  EXPECT_NE(env_.Read(h, &byte, 1, n), dos::kOk);
  // Opening for writing does not empty the file: X replaces only the first byte, giving "Xbc". The
  // Z written at offset 2 further down then makes it "XbZ".
  ASSERT_EQ(env_.Write(h, "X", 1, n), dos::kOk);
  ASSERT_EQ(env_.Close(h), dos::kOk);

  ASSERT_EQ(env_.Open("FD.SYS", open_mode::kReadWriteShared, h), dos::kOk);
  ASSERT_EQ(env_.Seek(h, 2), dos::kOk);
  ASSERT_EQ(env_.Write(h, "Z", 1, n), dos::kOk);
  ASSERT_EQ(env_.Close(h), dos::kOk);
  EXPECT_EQ(tree_.ReadFile("c/IM/Fd.Sys"), "XbZ");
}

TEST_F(HostEnvTest, OpenAndCreateFailures) {
  tree_.WriteFile("c/IM/Fd.Sys", "abc");
  tree_.MakeDir("c/IM/Dir");
  // Each case holds its call as a function, so that one loop can check the error, the handle and
  // the open descriptors after every kind of failure.
  const struct {
    const char* what;
    std::function<DosError(FileHandle&)> call;
    DosError error;
  } cases[] = {
      {"missing file", [&](FileHandle& h) { return env_.Open("NOFILE.DAT", 0x40, h); },
       dos::kFileNotFound},
      {"missing parent", [&](FileHandle& h) { return env_.Open("C:\\NODIR\\X", 0x40, h); },
       dos::kPathNotFound},
      {"parent is a file", [&](FileHandle& h) { return env_.Create("FD.SYS\\X", h); },
       dos::kPathNotFound},
      {"unmapped drive", [&](FileHandle& h) { return env_.Open("Q:\\X", 0x40, h); },
       dos::kInvalidDrive},
      {"directory", [&](FileHandle& h) { return env_.Open("DIR", 0x40, h); }, dos::kAccessDenied},
      {"create over directory", [&](FileHandle& h) { return env_.Create("DIR", h); },
       dos::kAccessDenied},
      {"bad access code", [&](FileHandle& h) { return env_.Open("FD.SYS", 0x03, h); },
       dos::kInvalidAccessCode},
      {"create new over existing", [&](FileHandle& h) { return env_.CreateNew("fd.sys", h); },
       dos::kFileExists},
  };
  // Walking /proc/self/fd opens a descriptor that is itself listed. It is counted in both the
  // earlier and the later reading, so the two still compare equal.
  const auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = openDescriptors();
  for (const auto& c : cases) {
    // Starts as a value that is neither valid nor kNoHandle, so the check below proves that a
    // failing call overwrites the handle instead of leaving it alone.
    FileHandle h = 12345;
    EXPECT_EQ(c.call(h), c.error) << c.what;
    EXPECT_EQ(h, platform::kNoHandle) << c.what;
    EXPECT_EQ(openDescriptors(), before) << c.what;  // nothing left open
  }
  // None of the refused calls, CreateNew over the existing name among them, may have emptied or
  // changed the file.
  EXPECT_EQ(tree_.ReadFile("c/IM/Fd.Sys"), "abc");
  EXPECT_EQ(env_.Close(platform::kNoHandle), dos::kInvalidHandle);
}

// /dev/full stands for a full disk (the Env opens no device itself).
TEST_F(HostEnvTest, WriteOnAFullDiskIsADiskWriteError) {
  // A FileHandle is used as a plain host descriptor, which is why one from ::open can be passed
  // straight to Write and Close.
  const FileHandle h = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(h, 0);
  // Starts away from zero to show that a failed Write sets the count itself.
  std::size_t written = 99;
  EXPECT_EQ(env_.Write(h, "abc", 3, written), dos::kDiskWrite);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(env_.Close(h), dos::kOk);
}

// Only regular files are opened: a FIFO put where a message or a base
// belongs would hang the program, a device would take what is written.
// Each is refused at once, for reading and for writing.
TEST_F(HostEnvTest, OnlyRegularFilesAreOpened) {
  // Opening a FIFO for reading normally waits for a writer, so if the check for regular files were
  // lost, this test would hang rather than report a mismatch.
  ASSERT_EQ(::mkfifo(drives_.Host("c/IM/6.msg").c_str(), 0666), 0);
  tree_.MakeDir("c/IM/sub.msg");
  for (const std::string path : {"C:\\IM\\6.MSG", "C:\\IM\\SUB.MSG", "/dev/full", "/dev/null"}) {
    for (const std::uint8_t mode : {open_mode::kReadShared, open_mode::kReadWriteShared}) {
      FileHandle h = platform::kNoHandle;
      EXPECT_EQ(env_.Open(path, mode, h), dos::kAccessDenied) << path;
      EXPECT_EQ(h, platform::kNoHandle);
    }
    FileHandle h = platform::kNoHandle;
    EXPECT_EQ(env_.Create(path, h), dos::kAccessDenied) << path;
    EXPECT_EQ(env_.OpenAppend(path, h), dos::kAccessDenied) << path;
  }
}

// A link as the last name is followed only when the user running, root or
// the directory's owner made it: one another user planted in a shared
// directory is refused, and what it points at is left as it was.
TEST_F(HostEnvTest, OnlyLinksOfTrustedOwnersAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
  tree_.WriteFile("c/IM/target", "not yours");
  const std::string target = drives_.Host("c/IM/target");
  // The owner is given to the link itself, and followed says whether Open and Create should go
  // through it. The test runs as root, so owner 0 stands for both root and the user running, while
  // 1000 is the owner just given to the directory.
  struct Case {
    const char* link;
    uid_t owner;
    bool followed;
  };
  ::chown(drives_.Host("c/IM").c_str(), 1000, 1000);  // the BBS user's directory
  for (const Case c :
       {Case{"planted", 65534, false}, Case{"sysops", 0, true}, Case{"bbs-user", 1000, true}}) {
    const std::string link = drives_.Host("c/IM/") + c.link;
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // lchown changes the link; chown would follow it and change the owner of the target instead.
    ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
    FileHandle h = platform::kNoHandle;
    const std::string dosName = std::string("C:\\IM\\") + c.link;
    ::testing::internal::CaptureStderr();
    const platform::DosError opened = env_.Open(dosName, open_mode::kReadWriteShared, h);
    // Open and Create share one handle variable, so a successful Open has to be closed before
    // Create overwrites it.
    if (h != platform::kNoHandle) env_.Close(h);
    const platform::DosError created = env_.Create(dosName, h);
    if (h != platform::kNoHandle) env_.Close(h);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.followed ? dos::kOk : dos::kAccessDenied) << c.link;
    EXPECT_EQ(created, c.followed ? dos::kOk : dos::kAccessDenied) << c.link;
    // The message must appear exactly when the link is refused. Standard error is captured across
    // both calls, so this does not tell which of them wrote it.
    EXPECT_EQ(err.find("a link another user (uid 65534) made") != std::string::npos, !c.followed)
        << err;
    if (!c.followed) {
      EXPECT_EQ(tree_.ReadFile("c/IM/target"), "not yours");
    }
    // Create empties the target whenever the link is followed, so the contents are put back for
    // the next case.
    tree_.WriteFile("c/IM/target", "not yours");
  }
  ::chown(drives_.Host("c/IM").c_str(), 0, 0);
}

TEST_F(HostEnvTest, RenameNeverReplacesAnExistingFile) {
  tree_.WriteFile("c/IM/Temp1", "new message");
  tree_.WriteFile("c/IM/12.Msg", "someone else's message");

  // The refusal must leave both files whole: the source keeps its old name and the target its
  // contents.
  EXPECT_EQ(env_.Rename("C:\\IM\\TEMP1", "C:\\IM\\12.MSG"), dos::kAccessDenied);
  EXPECT_EQ(tree_.ReadFile("c/IM/Temp1"), "new message");
  EXPECT_EQ(tree_.ReadFile("c/IM/12.Msg"), "someone else's message");

  // The new name follows the rule for new files and becomes 13.msg in lower case, while 12.Msg,
  // which was not touched, keeps its spelling.
  ASSERT_EQ(env_.Rename("C:\\IM\\TEMP1", "C:\\IM\\13.MSG"), dos::kOk);
  EXPECT_EQ(HostNames(drives_.Host("c/IM")), (std::set<std::string>{"12.Msg", "13.msg"}));
  EXPECT_EQ(tree_.ReadFile("c/IM/13.msg"), "new message");

  EXPECT_EQ(env_.Rename("C:\\IM\\TEMP1", "C:\\IM\\14.MSG"), dos::kFileNotFound);
  EXPECT_EQ(env_.Rename("C:\\IM\\13.MSG", "C:\\NODIR\\14.MSG"), dos::kPathNotFound);
}

TEST_F(HostEnvTest, EraseAndMakeDirFailures) {
  tree_.WriteFile("c/IM/Old.Txt", "x");
  tree_.MakeDir("c/IM/Dir");
  EXPECT_EQ(env_.Erase("OLD.TXT"), dos::kOk);
  EXPECT_FALSE(tree_.Exists("c/IM/Old.Txt"));
  EXPECT_EQ(env_.Erase("OLD.TXT"), dos::kFileNotFound);
  EXPECT_EQ(env_.Erase("DIR"), dos::kAccessDenied);
  // A directory that already exists gives access denied here, not the kFileExists that CreateNew
  // gives for a file.
  EXPECT_EQ(env_.MakeDir("DIR"), dos::kAccessDenied);
  EXPECT_EQ(env_.MakeDir("C:\\NODIR\\NEW"), dos::kPathNotFound);
  EXPECT_EQ(env_.MakeDir("Q:\\NEW"), dos::kInvalidDrive);
}

// Each made empty and handed over open: what goes into it is written
// through the handle, never through its name.
TEST_F(HostEnvTest, TempFilesAreDistinctReservedFiles) {
  std::string first;
  std::string second;
  FileHandle made = platform::kNoHandle;
  ASSERT_EQ(env_.CreateTempFile("C:\\IM", first, made), dos::kOk);
  std::int64_t size = -1;
  EXPECT_EQ(env_.FileSize(made, size), dos::kOk);  // open, and empty
  EXPECT_EQ(size, 0);
  EXPECT_EQ(env_.Close(made), dos::kOk);
  // The same directory with a trailing backslash: the length check below holds for both names, so
  // the separator is neither doubled nor lost.
  ASSERT_EQ(env_.CreateTempFile("C:\\IM\\", second, made), dos::kOk);
  EXPECT_EQ(env_.Close(made), dos::kOk);
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    // Six characters of directory and eight of name make 14. The eight are upper-case hexadecimal
    // digits with no extension.
    ASSERT_EQ(name.size(), std::string("C:\\IM\\").size() + 8) << name;
    EXPECT_EQ(name.substr(0, 6), "C:\\IM\\");
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 6), std::string::npos) << name;
    // The file exists, empty, under its lower-case name, and opens by the name given.
    std::string lower = name.substr(6);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(tree_.Exists("c/IM/" + lower)) << name;
    FileHandle h = platform::kNoHandle;
    ASSERT_EQ(env_.Open(name, open_mode::kReadWriteShared, h), dos::kOk);
    std::int64_t size = -1;
    EXPECT_EQ(env_.FileSize(h, size), dos::kOk);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(env_.Close(h), dos::kOk);
  }

  // With an empty directory the name comes back bare, eight characters with no path, and Erase
  // finds it again in the current directory.
  std::string inCurrent;
  ASSERT_EQ(env_.CreateTempFile("", inCurrent, made), dos::kOk);
  EXPECT_EQ(env_.Close(made), dos::kOk);
  EXPECT_EQ(inCurrent.size(), 8u);
  EXPECT_EQ(env_.Erase(inCurrent), dos::kOk);

  std::string name;
  EXPECT_EQ(env_.CreateTempFile("C:\\NODIR", name, made), dos::kPathNotFound);
  // The variable still holds the number of a handle closed earlier, so this checks that failure
  // resets it.
  EXPECT_EQ(made, platform::kNoHandle);
  tree_.WriteFile("c/IM/Plain", "");
  EXPECT_EQ(env_.CreateTempFile("C:\\IM\\PLAIN", name, made), dos::kPathNotFound);
}

TEST_F(HostEnvTest, ForkedProcessesTryTempNamesOfTheirOwn) {
  // The parent makes a name first, so that its children inherit a sequence
  // already under way, as the workers of a tosser do. Each then makes its
  // first name in a directory of its own, where nothing can be in the way.
  std::string name;
  FileHandle handle = platform::kNoHandle;
  ASSERT_EQ(env_.CreateTempFile("C:\\IM", name, handle), dos::kOk);
  env_.Close(handle);
  // Returns only the part after the last backslash, since the directories differ and would make
  // the full paths distinct in any case.
  const auto firstNameIn = [&](const std::string& dir) {
    tree_.MakeDir("c/" + dir);
    std::string made;
    FileHandle madeHandle = platform::kNoHandle;
    EXPECT_EQ(env_.CreateTempFile("C:\\" + dir, made, madeHandle), dos::kOk) << dir;
    env_.Close(madeHandle);
    return made.substr(made.rfind('\\') + 1);
  };
  std::set<std::string> names;
  for (const std::string dir : {"ONE", "TWO"}) {
    const platformtest::ChildResult child =
        platformtest::RunInChild([&] { std::fputs(firstNameIn(dir).c_str(), stderr); });
    ASSERT_EQ(child.exitCode, 0);
    ASSERT_EQ(child.err.size(), 8u) << child.err;
    names.insert(child.err);
  }
  // The parent goes on with its own sequence last. If the children simply continued the inherited
  // one, all three would produce the same name and the set would hold one entry instead of three.
  names.insert(firstNameIn("PARENT"));
  EXPECT_EQ(names.size(), 3u) << "two of the three processes tried the same first name";
}

TEST_F(HostEnvTest, VariablesComeInCodePage437) {
  // The bytes C3 A4 are a-umlaut in UTF-8, and code page 437 has that letter at 0x84, so two bytes
  // become one.
  testsupport::ScopedVariable set("BREVLIN_TEST_VALUE", "/srv/\xC3\xA4mne");
  testsupport::ScopedVariable unset("BREVLIN_TEST_UNSET", nullptr);
  EXPECT_EQ(env_.GetVariable("BREVLIN_TEST_VALUE"), std::optional<std::string>("/srv/\x84mne"));
  // A variable that is not set gives no value at all, which a caller can tell from one set to an
  // empty string.
  EXPECT_EQ(env_.GetVariable("BREVLIN_TEST_UNSET"), std::nullopt);
}

TEST_F(HostEnvTest, NowIsTheLocalDateAndTime) {
  // Read the host clock around the call: Now() must agree with one of the
  // two readings to the minute.
  const auto reading = [] {
    const std::time_t t = std::time(nullptr);
    std::tm local = {};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, so both are adjusted to the calendar numbers
    // that Now() gives.
    return std::vector<int>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_wday,        local.tm_hour,    local.tm_min};
  };
  const auto before = reading();
  const platform::LocalDateTime now = env_.Now();
  const auto after = reading();
  const std::vector<int> got = {now.year, now.month, now.day, now.weekday, now.hour, now.minute};
  EXPECT_TRUE(got == before || got == after);
  // Allows second 60, which the C library's time structure permits for a leap second.
  EXPECT_LT(now.second, 61);
  EXPECT_LT(now.hundredths, 100);
}

// Zones without daylight saving, so the date does not matter; the offset
// counts minutes east of Greenwich.
TEST_F(HostEnvTest, NowCarriesTheZonesOffsetFromUtc) {
  // The sign in a TZ string is the reverse of the offset: EST5 is five hours west and gives -300,
  // while NPT-5:45 is east and gives 5 * 60 + 45 = 345.
  struct Case {
    const char* tz;
    std::int16_t minutes;
  };
  for (const Case& c : {Case{"UTC0", 0}, Case{"EST5", -300}, Case{"IST-5:30", 330},
                        Case{"NPT-5:45", 345}, Case{"HST10", -600}}) {
    testsupport::ScopedVariable zone("TZ", c.tz);
    // Makes the C library read the changed TZ; localtime_r by itself is not required to do so.
    tzset();
    EXPECT_EQ(env_.Now().utcOffsetMinutes, c.minutes) << c.tz;
  }
  tzset();  // back to the zone the test started in
}

// Directory search.

class SearchTest : public HostEnvTest {
 protected:
  // The names differ in what the searches depend on: letter case, a leading dot for hidden, a
  // missing write permission for read-only, and an o-umlaut that is C3 B6 in UTF-8 on the host but
  // 0x94 in code page 437.
  SearchTest() {
    tree_.WriteFile("c/IM/Fd.Sys", "12345");
    tree_.WriteFile("c/IM/LASTCALL.IM", "");
    tree_.WriteFile("c/IM/lastcall.002", "");
    tree_.WriteFile("c/IM/.hidden", "");
    tree_.WriteFile("c/IM/ReadOnly.txt", "");
    tree_.WriteFile("c/IM/K\xC3\xB6ln.txt", "");
    tree_.MakeDir("c/IM/SubDir");
    tree_.MakeDir("c/IM/.HiddenDir");
    // Has to come after the file is written, as it is the mode 0444 that makes the entry
    // read-only.
    chmod(drives_.Host("c/IM/ReadOnly.txt").c_str(), 0444);
  }

  // error receives the result of FindFirst alone. The code that ends the loop stays in e, so a
  // search that found something reports kOk even though it finished with kNoMoreFiles.
  std::vector<std::string> Names(std::string_view pattern, std::uint8_t mask, DosError& error) {
    platform::DirSearch search;
    platform::DirEntry found;
    std::vector<std::string> names;
    error = env_.FindFirst(pattern, mask, search, found);
    for (DosError e = error; e == dos::kOk; e = env_.FindNext(search, found)) {
      names.push_back(found.name);
    }
    return names;
  }

  // Searches with kAll so that hidden entries and directories are found as well as normal files.
  platform::DirEntry Entry(std::string_view name) {
    platform::DirSearch search;
    platform::DirEntry found;
    EXPECT_EQ(env_.FindFirst(name, attr::kAll, search, found), dos::kOk) << name;
    return found;
  }
};

TEST_F(SearchTest, MasksAndWildcardsFindWhatDosWouldFind) {
  using Names_ = std::vector<std::string>;
  // Results are compared in order, and the order is by byte value: a dot comes before capitals and
  // capitals before small letters, so lastcall.002 is last, far from LASTCALL.IM.
  const Names_ files = {"Fd.Sys", "K\x94ln.txt", "LASTCALL.IM", "ReadOnly.txt", "lastcall.002"};
  const struct {
    const char* pattern;
    // The bit 0x02 lets hidden entries in and 0x10 directories: .HIDDEN is missed with 0x21 and
    // found with 0x23. A hidden directory needs both, so .HiddenDir is absent under 0x10 and
    // present under 0x3F. Read-only files need no bit.
    std::uint8_t mask;
    DosError error;
    Names_ names;
  } cases[] = {
      // Normal files match every mask; directories and hidden entries only when asked.
      {"C:\\IM\\*.*", 0x00, dos::kOk, files},
      {"C:\\IM\\*.*",
       0x23,
       dos::kOk,
       {".hidden", "Fd.Sys", "K\x94ln.txt", "LASTCALL.IM", "ReadOnly.txt", "lastcall.002"}},
      {"C:\\IM\\*.*",
       0x10,
       dos::kOk,
       {"Fd.Sys", "K\x94ln.txt", "LASTCALL.IM", "ReadOnly.txt", "SubDir", "lastcall.002"}},
      {"C:\\IM\\*",
       0x3F,
       dos::kOk,
       {".HiddenDir", ".hidden", "Fd.Sys", "K\x94ln.txt", "LASTCALL.IM", "ReadOnly.txt", "SubDir",
        "lastcall.002"}},
      // Wildcards ignore case; ? is one character, * any run.
      {"C:\\IM\\LASTCALL.*", 0x23, dos::kOk, {"LASTCALL.IM", "lastcall.002"}},
      {"C:\\IM\\lastcall.0??", 0x23, dos::kOk, {"lastcall.002"}},
      {"C:\\IM\\LASTCALL.?", 0x23, dos::kNoMoreFiles, {}},
      {"C:\\IM\\*.Im", 0x23, dos::kOk, {"LASTCALL.IM"}},
      {"C:\\IM\\*L*.TXT", 0x23, dos::kOk, {"K\x94ln.txt", "ReadOnly.txt"}},
      {"C:\\IM\\k\x94*", 0x23, dos::kOk, {"K\x94ln.txt"}},
      {"*.SYS", 0x23, dos::kOk, {"Fd.Sys"}},
      // One name without wildcards.
      {"C:\\IM\\FD.SYS", 0x23, dos::kOk, {"Fd.Sys"}},
      {"C:\\IM\\SUBDIR", 0x23, dos::kNoMoreFiles, {}},
      {"C:\\IM\\SUBDIR", 0x10, dos::kOk, {"SubDir"}},
      {"C:\\IM\\.HIDDEN", 0x21, dos::kNoMoreFiles, {}},
      {"C:\\IM\\.HIDDEN", 0x23, dos::kOk, {".hidden"}},
      {"C:\\IM", 0x3F, dos::kOk, {"IM"}},
      {"C:\\IM\\SUBDIR\\.", 0x10, dos::kOk, {"."}},
      {"C:\\IM\\SUBDIR\\..", 0x10, dos::kOk, {".."}},
      // Nothing there, or no directory to look in.
      {"C:\\IM\\NOPE.*", 0x3F, dos::kNoMoreFiles, {}},
      {"C:\\IM\\NOPE", 0x3F, dos::kNoMoreFiles, {}},
      {"C:\\IM\\", 0x3F, dos::kNoMoreFiles, {}},
      {"C:\\NODIR\\*.*", 0x3F, dos::kPathNotFound, {}},
      {"C:\\NODIR\\FD.SYS", 0x3F, dos::kPathNotFound, {}},
      {"C:\\IM\\FD.SYS\\*.*", 0x3F, dos::kPathNotFound, {}},
      {"Q:\\*.*", 0x3F, dos::kInvalidDrive, {}},
  };
  for (const auto& c : cases) {
    DosError error = 0;
    // This call also fills error, so it must come before the check of the code. The mask is
    // printed through int because a std::uint8_t would print as a character.
    EXPECT_EQ(Names(c.pattern, c.mask, error), c.names) << c.pattern << " mask " << int(c.mask);
    EXPECT_EQ(error, c.error) << c.pattern << " mask " << int(c.mask);
  }
}

TEST_F(SearchTest, EntriesCarryAttributesSizeAndPackedTime) {
  EXPECT_EQ(Entry("FD.SYS").attributes, attr::kArchive);
  EXPECT_EQ(Entry("FD.SYS").size, 5);
  EXPECT_EQ(Entry("READONLY.TXT").attributes, attr::kArchive | attr::kReadOnly);
  EXPECT_EQ(Entry(".HIDDEN").attributes, attr::kArchive | attr::kHidden);
  // A directory does not carry the archive bit that the plain files above have.
  EXPECT_EQ(Entry("SUBDIR").attributes, attr::kDirectory);
  EXPECT_EQ(Entry(".HIDDENDIR").attributes, attr::kDirectory | attr::kHidden);

  // 2024-03-05 14:07:31 local time: date (44 << 9 | 3 << 5 | 5), time (14 << 11 | 7 << 5 | 15).
  std::tm local = {};
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 31;
  // Lets mktime work out whether daylight saving applied on that date, so the local time is the
  // one written above in whatever zone the test runs.
  local.tm_isdst = -1;
  const timespec when[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, drives_.Host("c/IM/Fd.Sys").c_str(), when, 0), 0);
  // The date fills the upper 16 bits and the time the lower. Seconds are stored in pairs, so 31
  // becomes 15 and the odd second is lost.
  EXPECT_EQ(Entry("FD.SYS").packedTime, 0x5865u << 16 | 0x70EFu);
}

TEST_F(SearchTest, SearchContinuesUntilNoMoreFiles) {
  platform::DirSearch search;
  platform::DirEntry found;
  ASSERT_EQ(env_.FindFirst("LASTCALL.*", 0x23, search, found), dos::kOk);
  EXPECT_EQ(found.name, "LASTCALL.IM");
  ASSERT_EQ(env_.FindNext(search, found), dos::kOk);
  EXPECT_EQ(found.name, "lastcall.002");
  EXPECT_EQ(env_.FindNext(search, found), dos::kNoMoreFiles);
  // Asking again after the end must give the same answer, not start over or fail differently.
  EXPECT_EQ(env_.FindNext(search, found), dos::kNoMoreFiles);
}

// A held directory: names in it are reached without its path, as the host
// spells them; MatchNameIn alone looks for other spellings.
TEST_F(HostEnvTest, NamesInAHeldDirectory) {
  tree_.WriteFile("c/MAIL/12.MSG", "twelve");
  tree_.WriteFile("c/MAIL/Notes.Txt", "notes");
  platform::DirHandle dir = platform::kNoDirectory;
  EXPECT_EQ(env_.OpenDirectory("C:\\NOWHERE", dir), dos::kPathNotFound);
  // A path that leads to a file is reported like a missing directory.
  EXPECT_EQ(env_.OpenDirectory("C:\\MAIL\\12.MSG", dir), dos::kPathNotFound);
  ASSERT_EQ(env_.OpenDirectory("C:\\mail\\", dir), dos::kOk);
  // The directory held stays the one opened when its path changes.
  fs::rename(tree_ / "c/MAIL", tree_ / "c/MOVED");

  std::string spelled;
  EXPECT_EQ(env_.MatchNameIn(dir, "12.msg", spelled), dos::kOk);
  EXPECT_EQ(spelled, "12.MSG");
  EXPECT_EQ(env_.MatchNameIn(dir, "NOTES.TXT", spelled), dos::kOk);
  EXPECT_EQ(spelled, "Notes.Txt");
  EXPECT_EQ(env_.MatchNameIn(dir, "13.msg", spelled), dos::kFileNotFound);

  FileHandle h = platform::kNoHandle;
  std::int64_t size = -1;
  // The file is there as 12.MSG, but OpenIn takes the name exactly. A caller with another spelling
  // has to get the host's one from MatchNameIn first.
  EXPECT_EQ(env_.OpenIn(dir, "12.msg", open_mode::kReadShared, h, size), dos::kFileNotFound);
  ASSERT_EQ(env_.OpenIn(dir, "12.MSG", open_mode::kReadShared, h, size), dos::kOk);
  EXPECT_EQ(size, 6);
  std::string bytes(16, '\0');
  std::size_t got = 0;
  EXPECT_EQ(env_.Read(h, bytes.data(), bytes.size(), got), dos::kOk);
  EXPECT_EQ(bytes.substr(0, got), "twelve");
  EXPECT_EQ(env_.Close(h), dos::kOk);

  ASSERT_EQ(env_.CreateNewIn(dir, "new.tmp", h), dos::kOk);
  EXPECT_EQ(env_.Close(h), dos::kOk);
  EXPECT_EQ(env_.CreateNewIn(dir, "new.tmp", h), dos::kFileExists);
  EXPECT_EQ(h, platform::kNoHandle);
  EXPECT_EQ(env_.RenameIn(dir, "new.tmp", "12.MSG"), dos::kAccessDenied);  // never replaces
  EXPECT_EQ(env_.RenameIn(dir, "gone.tmp", "14.msg"), dos::kFileNotFound);
  EXPECT_EQ(env_.RenameIn(dir, "new.tmp", "13.msg"), dos::kOk);
  EXPECT_EQ(env_.EraseIn(dir, "notes.txt"), dos::kFileNotFound);
  EXPECT_EQ(env_.EraseIn(dir, "Notes.Txt"), dos::kOk);
  // OpenIn takes a single plain name: an empty one, the parent directory, either kind of slash and
  // a control character are all refused. In the last entry \a is the bell character, not a
  // backslash and a letter.
  for (const char* bad : {"", "..", "sub/12.MSG", "sub\\12.MSG", "bell\a.msg"}) {
    EXPECT_EQ(env_.OpenIn(dir, bad, open_mode::kReadShared, h, size), dos::kPathNotFound) << bad;
  }

  std::vector<std::string> names;
  const auto collect = [&names](std::string_view name) { names.emplace_back(name); };
  // Made under c/MOVED, where the held directory now lies. It fits the pattern, so its absence
  // from the names shows that directories are not visited.
  tree_.MakeDir("c/MOVED/SUB.MSG");
  ASSERT_EQ(env_.VisitNamesIn(dir, "*.MSG", collect), dos::kOk);
  // No order is assumed for VisitNamesIn, unlike the searches above.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"12.MSG", "13.msg"}));
  names.clear();
  // The same handle must list everything again; a read position left at the end of the directory
  // by the first listing would give no names.
  ASSERT_EQ(env_.VisitNamesIn(dir, "*.MSG", collect), dos::kOk) << "a second listing";
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(HostNames((tree_ / "c/MOVED").string()),
            (std::set<std::string>{"12.MSG", "13.msg", "SUB.MSG"}));
  EXPECT_EQ(env_.CloseDirectory(dir), dos::kOk);
}

// Makes the kernel refuse, for the rest of this process, to link a file
// through its own descriptor, as kernels before that was unprivileged do.
bool RefuseDescriptorLinks() {
  // Loads the call number and jumps to the final allow unless it is linkat. For linkat it loads
  // the flags, the fifth argument: with AT_EMPTY_PATH set it falls through to ENOENT, otherwise it
  // skips one step to the allow. Jump counts are relative to the next instruction, so adding a
  // step means adjusting them.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // The first call must succeed before the second, since without no_new_privs the kernel accepts a
  // filter only from a privileged process.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Names two unnamed files 12.MSG in turn; what went wrong, or nothing.
std::string NameTwoUnnamedFiles(platform::Env& env) {
  // Returns its finding as text because it runs in a child, where a failed expectation would not
  // count in the parent's test.
  platform::DirHandle dir = platform::kNoDirectory;
  if (env.OpenDirectory("C:\\MAIL", dir) != dos::kOk) return "no directory";
  std::string fault;
  for (const std::string text : {"first", "second"}) {
    FileHandle h = platform::kNoHandle;
    std::size_t written = 0;
    // The contents are written while the file has no name, so by the time 12.MSG appears it is
    // already filled.
    if (env.CreateUnnamedIn(dir, h) != dos::kOk ||
        env.Write(h, text.data(), text.size(), written) != dos::kOk) {
      fault = "no unnamed file";
    } else if (const DosError linked = env.LinkNameIn(dir, h, "12.MSG");
               linked != (text == "first" ? dos::kOk : dos::kAccessDenied)) {
      fault = "naming the " + text + " file gave " + std::to_string(linked);
    }
    // A fault is only noted above and the loop left after this, so the file and the directory are
    // closed on the failing paths too.
    env.Close(h);
    if (!fault.empty()) break;
  }
  env.CloseDirectory(dir);
  return fault;
}

TEST_F(HostEnvTest, UnnamedFilesAreNamedWhetherOrNotTheKernelLinksTheirDescriptors) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "descriptor links refused" : "descriptor links allowed");
    tree_.MakeDir("c/MAIL");
    // Each pass gets its own child because an installed filter stays until the process ends and
    // would otherwise affect every later test.
    const platformtest::ChildResult child = platformtest::RunInChild([&] {
      if (refused && !RefuseDescriptorLinks()) {
        // Any text on standard error fails the check below, so a filter that could not be
        // installed shows up instead of passing as a tested refusal.
        std::fputs("no seccomp filter", stderr);
        return;
      }
      std::fputs(NameTwoUnnamedFiles(env_).c_str(), stderr);
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.err, "");
    // Nothing but 12.MSG may remain: the second file, refused its name, must not leave another one
    // behind, whichever way the naming was done.
    EXPECT_EQ(HostNames(drives_.Host("c/MAIL")), (std::set<std::string>{"12.MSG"}));
    EXPECT_EQ(ReadWhole("C:\\MAIL\\12.MSG"), "first") << "an existing name is never replaced";
    // The second pass needs an empty directory, or its first file would already find 12.MSG taken.
    fs::remove_all(drives_.Host("c/MAIL"));
  }
}

TEST_F(HostEnvTest, ProcessesThatRunAndThatEnded) {
  EXPECT_TRUE(env_.ProcessRuns(env_.CurrentProcess()));
  EXPECT_TRUE(env_.ProcessRuns(1));  // another user's process runs too
  // For the kill system call, 0 and negative numbers address process groups, so they must be
  // turned down as process numbers and not passed on as they are.
  EXPECT_FALSE(env_.ProcessRuns(0));
  EXPECT_FALSE(env_.ProcessRuns(-5));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and the flushing of output buffers copied from the test process.
  if (child == 0) _exit(0);
  int status = 0;
  // The child has to be collected first: until then an ended process keeps its entry, and its
  // number would still seem to be in use.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(env_.ProcessRuns(child));
}

}  // namespace
