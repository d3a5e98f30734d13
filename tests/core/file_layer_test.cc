#include "core/file_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"
#include "core/buffered_file.h"

namespace core {
namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
using platform::open_mode::kReadShared;
using platform::open_mode::kReadWriteShared;
using testsupport::FakeClockEnv;
using testsupport::FaultInjectingEnv;
using testsupport::ForwardingEnv;
using testsupport::Op;
using testsupport::ScopedVariable;
using testsupport::TempTree;

// A tree mapped as drive Q:, with the retries shortened.
class FileLayerTest : public ::testing::Test {
 protected:
  // Q("MAIL\\SUB") gives Q:\MAIL\SUB, which is looked up below the root of the tree.
  std::string Q(std::string_view relative) const { return "Q:\\" + std::string(relative); }

  // The order of these members matters: the variable needs the root of a tree that already exists,
  // and destruction runs backwards, so the tree outlives the mapping.
  TempTree tree_;
  ScopedVariable drive_{"BREVLIN_DRIVE_Q", tree_.Root().c_str()};
  // Five attempts, with 7 ms between tries for a lock. The counts of 5 and the pauses of 7
  // expected below come from here and change with it.
  testsupport::ScopedRetries retries_{{5, 7}};
};

// Answers the first `denials` calls of one kind with 5 (another program
// holds the file), then lets every call through. With `midway`, a denied read
// or write has moved half of its bytes first, as when the other program takes
// the file in the middle of the transfer.
class DeniedAtFirst : public ForwardingEnv {
 public:
  DeniedAtFirst(platform::Env& inner, Op op, int denials, bool midway)
      : ForwardingEnv(inner), op_(op), denials_(denials), midway_(midway) {}
  // Counts the calls of the chosen kind only, refused and passed ones together, so a run that gets
  // through after 4 denials ends at 5.
  int calls = 0;

  platform::DosError Open(std::string_view path, std::uint8_t mode,
                          platform::FileHandle& handle) override {
    if (Denied(Op::Open)) return dos::kAccessDenied;
    return inner_.Open(path, mode, handle);
  }
  platform::DosError ReadAt(platform::FileHandle handle, std::int64_t position, void* buffer,
                            std::size_t count, std::size_t& got) override {
    if (!Denied(Op::Read)) return inner_.ReadAt(handle, position, buffer, count, got);
    inner_.ReadAt(handle, position, buffer, midway_ ? count / 2 : 0, got);
    return dos::kAccessDenied;
  }
  platform::DosError Write(platform::FileHandle handle, const void* buffer, std::size_t count,
                           std::size_t& written) override {
    if (!Denied(Op::Write)) return inner_.Write(handle, buffer, count, written);
    inner_.Write(handle, buffer, midway_ ? count / 2 : 0, written);
    return dos::kAccessDenied;
  }

 private:
  // Calls of another kind return before the counter is touched. With 4 denials, calls 1 to 4 are
  // refused and the fifth passes.
  bool Denied(Op op) {
    if (op != op_) return false;
    return ++calls <= denials_;
  }
  Op op_;
  int denials_;
  bool midway_;
};

// Another program creates `file` just after the layer's search found no
// such file.
class CreatedMeanwhile : public ForwardingEnv {
 public:
  // The tree is kept by reference and must outlive this object, while the name and the bytes are
  // its own.
  CreatedMeanwhile(platform::Env& inner, const TempTree& tree, std::string file, std::string bytes)
      : ForwardingEnv(inner), tree_(tree), file_(std::move(file)), bytes_(std::move(bytes)) {}

  platform::DosError FindFirst(std::string_view pattern, std::uint8_t mask,
                               platform::DirSearch& search, platform::DirEntry& found) override {
    // Only the first search is answered falsely. The flag is set before the file is written, and
    // later searches go to the inner environment and can find the file.
    if (created_) return inner_.FindFirst(pattern, mask, search, found);
    created_ = true;
    tree_.WriteFile(file_, bytes_);
    return dos::kNoMoreFiles;
  }

 private:
  const TempTree& tree_;
  std::string file_;
  std::string bytes_;
  bool created_ = false;
};

TEST(RetrySettingsTest, TheHostGivesTheDefaultsAndATestsEnvShortensThem) {
  EXPECT_EQ(platform::HostEnv().Retries().attempts, 150);
  EXPECT_EQ(platform::HostEnv().Retries().lockDelayMs, 100);
  {
    testsupport::ScopedRetries shortened({3, 1});
    // A wrapper made inside keeps what was in force below it.
    FaultInjectingEnv faults(platform::CurrentEnv());
    EXPECT_EQ(faults.Retries().attempts, 3);
    EXPECT_EQ(faults.Retries().lockDelayMs, 1);
  }
  // Leaving the block puts the former settings back, so the shortened values do not leak into
  // later tests.
  EXPECT_EQ(platform::CurrentEnv().Retries().attempts, 150);
}

// The number of backslashes at the end makes no difference to the result. An empty path still gets
// one when one is asked for, so it turns into the root.
TEST(FixTrailingBackslashTest, KeepsExactlyOneOrNone) {
  struct Case {
    std::string path, keepOne, keepNone;
  } cases[] = {
      {"C:\\IM", "C:\\IM\\", "C:\\IM"},
      {"C:\\IM\\", "C:\\IM\\", "C:\\IM"},
      {"C:\\IM\\\\", "C:\\IM\\", "C:\\IM"},
      {"C:\\IM\\\\\\", "C:\\IM\\", "C:\\IM"},
      {"", "\\", ""},
      {"\\", "\\", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixTrailingBackslash(c.path, true), c.keepOne) << c.path;
    EXPECT_EQ(FixTrailingBackslash(c.path, false), c.keepNone) << c.path;
  }
}

// The three questions differ on a directory: it is an entry but not a file, and a backslash at its
// end leaves it a directory but no longer an entry. A size of -1 means that no file was found,
// which keeps it apart from the 0 of an empty file.
TEST_F(FileLayerTest, ExistenceTestsFollowTheSearchMasks) {
  tree_.WriteFile("MAIL/00000001.MSG", "12345");
  tree_.WriteFile("MAIL/.hidden", "");
  tree_.MakeDir("MAIL/SUB");
  struct Case {
    std::string name;
    bool file, entry, dir;
    std::optional<std::int64_t> size;  // not asked of a directory
  } cases[] = {
      {Q("MAIL\\00000001.MSG"), true, true, false, 5},
      {Q("mail\\00000001.msg"), true, true, false, 5},  // names match in any case
      {Q("MAIL\\.hidden"), true, true, false, 0},       // hidden files are found
      {Q("MAIL\\SUB"), false, true, true, {}},          // a directory is no file
      {Q("MAIL\\SUB\\"), false, false, true, -1},
      {Q("MAIL\\MISSING"), false, false, false, -1},
      {Q("NOWHERE\\X.MSG"), false, false, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.name), c.file) << c.name;
    EXPECT_EQ(EntryExists(c.name), c.entry) << c.name;
    EXPECT_EQ(DirExists(c.name), c.dir) << c.name;
    if (c.size) {
      EXPECT_EQ(FileSizeByName(c.name), *c.size) << c.name;
    }
  }
}

TEST_F(FileLayerTest, DirExistsOfDrivesAndRoots) {
  EXPECT_TRUE(DirExists("Q:"));
  EXPECT_TRUE(DirExists("Q:\\"));
  EXPECT_TRUE(DirExists("q:\\\\"));
  EXPECT_FALSE(DirExists("P:"));  // no BREVLIN_DRIVE_P
  EXPECT_FALSE(DirExists("P:\\"));
  EXPECT_TRUE(DirExists(""));  // the current directory
  // Host paths with forward slashes are accepted beside drive names, with or without a slash at
  // the end.
  EXPECT_TRUE(DirExists(tree_.Root().string()));
  EXPECT_TRUE(DirExists(tree_.Root().string() + "/"));
}

TEST_F(FileLayerTest, MakePathCreatesEveryMissingDirectory) {
  EXPECT_TRUE(MakePath(Q("Mail\\Net\\Inbound\\")));
  EXPECT_TRUE(fs::is_directory(tree_ / "mail/net/inbound"));  // new names in lower case
  EXPECT_TRUE(MakePath(Q("MAIL\\NET\\INBOUND")));             // existing: true, nothing new
  EXPECT_TRUE(MakePath(Q("MAIL\\ECHO")));
  EXPECT_TRUE(fs::is_directory(tree_ / "mail/echo"));
  // Two entries, net and echo, show that the later calls in upper case found the lower-case
  // directories instead of making a second set.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree_ / "mail"), fs::directory_iterator()), 2);

  const std::string hostPath = (tree_ / "host/made/here").string();
  EXPECT_TRUE(MakePath(hostPath));
  EXPECT_TRUE(fs::is_directory(hostPath));
}

TEST_F(FileLayerTest, MakePathFailsWhereNoDirectoryCanBe) {
  tree_.WriteFile("PLAIN", "x");
  EXPECT_FALSE(MakePath(Q("PLAIN\\SUB")));  // the parent is a regular file
  EXPECT_FALSE(MakePath(Q("PLAIN")));       // a file is not a directory
  EXPECT_FALSE(MakePath("P:\\MAIL"));       // a drive that is not there
}

// A directory that cannot be made on the way takes back those made before
// it: a failed creation leaves the tree as it was.
TEST_F(FileLayerTest, MakePathThatFailsMidwayLeavesNothingMade) {
  tree_.MakeDir("mail");
  // With mail already there, three directories are still to be made, so the failing call is NET,
  // INBOUND and AREA in turn. In the third round two new directories exist when the failure comes,
  // and both must be gone afterwards.
  for (int failing = 1; failing <= 3; ++failing) {
    FaultInjectingEnv faults(platform::CurrentEnv());
    // The guard is declared after the environment it installs and so is destroyed before it. The
    // other order would leave a destroyed environment installed for a moment.
    platform::ScopedEnv scoped(faults);
    faults.FailNth(testsupport::Op::MakeDir, failing, dos::kDiskWrite);
    EXPECT_FALSE(MakePath(Q("MAIL\\NET\\INBOUND\\AREA"))) << failing;
    EXPECT_EQ(std::distance(fs::directory_iterator(tree_ / "mail"), fs::directory_iterator()), 0)
        << failing;
  }
  // The guard of the last round is gone, so the same path can now be made without faults.
  EXPECT_TRUE(MakePath(Q("MAIL\\NET\\INBOUND\\AREA")));
  EXPECT_TRUE(fs::is_directory(tree_ / "mail/net/inbound/area"));
}

// Two runs making the same state directory at once: the one whose MakeDir
// comes second is refused (the name exists by then), yet the directory is
// there, and the path counts as made.
TEST_F(FileLayerTest, MakePathRacingAnotherProgramSucceeds) {
  class RacedEnv : public testsupport::ForwardingEnv {
   public:
    using ForwardingEnv::ForwardingEnv;
    platform::DosError MakeDir(std::string_view path) override {
      // The directory is really made before the refusal is returned, and this happens at both
      // levels of the path. The error code alone therefore cannot tell whether the path is there.
      ForwardingEnv::MakeDir(path);  // the other program, just before us
      return dos::kAccessDenied;
    }
  };
  RacedEnv raced(platform::CurrentEnv());
  platform::ScopedEnv scoped(raced);
  EXPECT_TRUE(MakePath(Q("STATE\\BREVLIN")));
  EXPECT_TRUE(fs::is_directory(tree_ / "state/brevlin"));
}

TEST_F(FileLayerTest, TempFileNameReservesDistinctFiles) {
  tree_.MakeDir("MAIL");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = TempFileName(Q("MAIL"));
    ASSERT_FALSE(name.empty());
    // Finding the directory at position 0 means that the name starts with it, so the caller can
    // open the name as it stands.
    EXPECT_EQ(name.rfind(Q("MAIL\\"), 0), 0u) << name;
    // The name is taken: the file exists, empty, for the caller to open.
    EXPECT_TRUE(FileExists(name)) << name;
    EXPECT_EQ(FileSizeByName(name), 0) << name;
    names.insert(name);
  }
  // The set drops duplicates, so a size of 20 proves that no name was given out twice. The
  // reserved files stay in place during the loop, which is what keeps their names taken.
  EXPECT_EQ(names.size(), 20u);
  // A directory that does not exist gives an empty name, which callers must check before they open
  // anything.
  EXPECT_EQ(TempFileName(Q("NOWHERE")), "");
}

TEST_F(FileLayerTest, TempFileNameWithoutDirectoryIsInTheCurrentOne) {
  // The test works inside the tree, so a file reserved under a bare name lands there and not in
  // the directory the tests were started from.
  testsupport::ScopedCurrentDir inTree(tree_.Root());
  const std::string name = TempFileName("");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos) << name;
  EXPECT_TRUE(FileExists(name));
}

TEST_F(FileLayerTest, SharingConflictsAreRetriedUntilTheyPass) {
  for (bool midway : {false, true}) {
    for (Op op : {Op::Open, Op::Read, Op::Write}) {
      for (int denials : {1, 4}) {  // the fixture allows 5 attempts
        const std::string what = std::to_string(static_cast<int>(op)) + " denied " +
                                 std::to_string(denials) + (midway ? " midway" : "");
        // The file is written afresh for each combination, because the write below changes bytes 4
        // to 7.
        tree_.WriteFile("AREA.DAT", "0123456789");
        DeniedAtFirst env(platform::CurrentEnv(), op, denials, midway);
        platform::ScopedEnv scoped(env);
        SharedFile f;
        // Open must succeed even when it is the refused kind: 4 denials and one passing call use
        // up exactly the 5 attempts. Midway makes no difference to an open, which moves no bytes.
        ASSERT_EQ(f.Open(Q("AREA.DAT"), kReadWriteShared), 0) << what;
        char buffer[4] = {};
        std::size_t got = 0;
        // With 4 midway denials the 4 bytes come in pieces: 2, then 1 of the remaining 2, then
        // none twice as half of 1 rounds down to 0, and the last byte on the fifth call.
        EXPECT_EQ(f.ReadAt(0, buffer, 4, got), 0) << what;
        EXPECT_EQ(got, 4u) << what;
        // A retry goes on after the bytes already moved, never moves them again.
        EXPECT_EQ(std::string(buffer, 4), "0123") << what;
        EXPECT_EQ(f.WriteAt(4, "abcd", 4), 0) << what;
        EXPECT_EQ(env.calls, denials + 1) << what;
        EXPECT_EQ(f.Close(), 0);
        EXPECT_EQ(tree_.ReadFile("AREA.DAT"), "0123abcd89") << what;
      }
    }
  }
}

TEST_F(FileLayerTest, PersistentConflictGivesFiveAfterTheLastAttempt) {
  tree_.WriteFile("AREA.DAT", "0123456789");
  for (Op op : {Op::Open, Op::Read, Op::Write}) {
    FaultInjectingEnv env(platform::CurrentEnv());
    platform::ScopedEnv scoped(env);
    SharedFile f;
    env.FailFrom(op, 1, dos::kAccessDenied);
    platform::DosError code = f.Open(Q("AREA.DAT"), kReadWriteShared);
    char buffer[4];
    std::size_t got = 0;
    // Each step runs only if the one before gave 0, so code ends as the error of the operation
    // under test. The operations before it have no fault set and pass.
    if (code == 0) code = f.ReadAt(0, buffer, 4, got);
    if (code == 0) code = f.WriteAt(0, "abcd", 4);
    EXPECT_EQ(code, dos::kAccessDenied) << static_cast<int>(op);
    EXPECT_EQ(env.Calls(op), 5) << static_cast<int>(op);
  }
}

TEST_F(FileLayerTest, OtherErrorsAreNotRetried) {
  FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  env.FailFrom(Op::Open, 1, dos::kPathNotFound);
  SharedFile f;
  EXPECT_EQ(f.Open(Q("AREA.DAT"), kReadShared), dos::kPathNotFound);
  // A failed open leaves the object closed, and the count below shows that a missing path was not
  // taken for a sharing conflict.
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(env.Calls(Op::Open), 1);
}

TEST_F(FileLayerTest, EachOperationGivesTheHostsErrorWord) {
  tree_.WriteFile("AREA.DAT", "0123456789");
  struct Case {
    Op op;
    platform::DosError code;
    std::function<platform::DosError(SharedFile&)> operation;
  } cases[] = {
      {Op::Seek, dos::kInvalidHandle, [](SharedFile& f) { return f.WriteAt(1, "XY", 2); }},
      {Op::Read, dos::kDiskRead,
       [](SharedFile& f) {
         char buffer[2];
         std::size_t got = 0;
         return f.ReadAt(1, buffer, 2, got);
       }},
      {Op::Write, dos::kDiskWrite, [](SharedFile& f) { return f.WriteAt(1, "XY", 2); }},
      {Op::Truncate, dos::kWriteProtected, [](SharedFile& f) { return f.Truncate(4); }},
      {Op::FileSize, dos::kInvalidHandle,
       [](SharedFile& f) {
         std::int64_t size = 0;
         return f.Size(size);
       }},
      {Op::Lock, dos::kInvalidHandle, [](SharedFile& f) { return f.Lock(0, 1); }},
      {Op::Unlock, dos::kInvalidHandle, [](SharedFile& f) { return f.Unlock(0, 1); }},
      {Op::Close, dos::kDiskWrite, [](SharedFile& f) { return f.Close(); }},
  };
  for (const Case& c : cases) {
    const int op = static_cast<int>(c.op);
    FaultInjectingEnv env(platform::CurrentEnv());
    platform::ScopedEnv scoped(env);
    SharedFile f;
    ASSERT_EQ(f.Open(Q("AREA.DAT"), kReadWriteShared), 0);
    env.FailFrom(c.op, 1, c.code);
    EXPECT_EQ(c.operation(f), c.code) << op;
    env.ClearFaults();
    EXPECT_EQ(tree_.ReadFile("AREA.DAT"), "0123456789") << op;
    // After a failed close the handle is gone all the same; on a file that is
    // not open every operation is 103, without a host call.
    f.Close();
    const int callsBefore = env.Calls(c.op);
    EXPECT_EQ(c.operation(f), dos::kFileNotOpen) << op;
    EXPECT_EQ(env.Calls(c.op), callsBefore) << op;
  }
}

TEST_F(FileLayerTest, ReadAtReportsTheBytesThatCameAndTruncateCuts) {
  tree_.WriteFile("INDEX.DAT", std::string(36, 'i'));
  SharedFile f;
  ASSERT_EQ(f.Open(Q("INDEX.DAT"), kReadWriteShared), 0);
  std::int64_t size = 0;
  EXPECT_EQ(f.Size(size), 0);
  EXPECT_EQ(size, 36);
  // This marks bytes 12 to 23. The cut at 24 later keeps 12 old bytes and these 12, which proves
  // both the position of the write and the length of the cut.
  EXPECT_EQ(f.WriteAt(12, "AAAAAAAAAAAA", 12), 0);
  char record[24];
  std::size_t got = 0;
  // A full record is asked for at 24, but 36 - 24 leaves 12 bytes. Callers that need the whole
  // record must compare got with what they asked for, since the code is 0 even when nothing came.
  EXPECT_EQ(f.ReadAt(24, record, 24, got), 0);
  EXPECT_EQ(got, 12u);  // a short read at the end is no error
  EXPECT_EQ(f.ReadAt(40, record, 24, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(f.Truncate(24), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(tree_.ReadFile("INDEX.DAT"), std::string(12, 'i') + std::string(12, 'A'));
}

// Reads and writes that follow each other move the host's file position
// only where it does not stand already; after a failed read the position is
// not trusted, and the next read moves it again and gets the right bytes.
// A read names its position in the one call of the host; a write moves the
// position first only where it does not stand already.
TEST_F(FileLayerTest, TheFilePositionIsMovedOnlyWhereItDoesNotStand) {
  tree_.WriteFile("AREA.DAT", "0123456789");
  FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  SharedFile f;
  ASSERT_EQ(f.Open(Q("AREA.DAT"), kReadWriteShared), 0);
  char bytes[4] = {};
  std::size_t got = 0;
  const auto seeks = [&env] { return env.Calls(Op::Seek); };
  ASSERT_EQ(f.WriteAt(0, "x", 1), 0);  // a new file stands at 0
  ASSERT_EQ(f.WriteAt(1, "y", 1), 0);  // right behind what was written
  EXPECT_EQ(seeks(), 0);
  ASSERT_EQ(f.ReadAt(1, bytes, 2, got), 0);
  EXPECT_EQ(std::string(bytes, 2), "y2");
  env.FailNth(Op::Read, env.Calls(Op::Read) + 1, dos::kDiskRead);
  EXPECT_EQ(f.ReadAt(3, bytes, 2, got), dos::kDiskRead);
  ASSERT_EQ(f.ReadAt(3, bytes, 3, got), 0);
  EXPECT_EQ(std::string(bytes, 3), "345");
  EXPECT_EQ(env.Calls(Op::Read), 3);
  EXPECT_EQ(seeks(), 0);
  ASSERT_EQ(f.WriteAt(4, "ab", 2), 0);  // after a read, where the position is not known
  EXPECT_EQ(seeks(), 1);
  ASSERT_EQ(f.Truncate(5), 0);
  ASSERT_EQ(f.WriteAt(5, "Z", 1), 0);  // the cut leaves the position at the new end
  EXPECT_EQ(seeks(), 2);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(tree_.ReadFile("AREA.DAT"), "xy23aZ");
}

TEST_F(FileLayerTest, ReadOnlyOpenRefusesWrites) {
  tree_.WriteFile("AREA.DAT", "0123");
  SharedFile f;
  ASSERT_EQ(f.Open(Q("AREA.DAT"), kReadShared), 0);
  // Any nonzero code will do here. What counts is that the write is refused and the contents stay
  // as they were.
  EXPECT_NE(f.WriteAt(0, "XY", 2), 0);
  EXPECT_EQ(tree_.ReadFile("AREA.DAT"), "0123");
}

TEST_F(FileLayerTest, TheFileObjectOwnsItsHandle) {
  tree_.WriteFile("AREA.DAT", "0123");
  FaultInjectingEnv env(platform::CurrentEnv());
  // The environment lives outside the block below, so its counters can still be read after the
  // file objects are destroyed.
  platform::ScopedEnv scoped(env);
  {
    SharedFile first;
    ASSERT_EQ(first.Open(Q("AREA.DAT"), kReadWriteShared), 0);
    // Moving hands the open file over; the one moved from is closed.
    SharedFile second(std::move(first));
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move)
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(second.Name(), Q("AREA.DAT"));
    EXPECT_EQ(second.WriteAt(0, "ab", 2), 0);

    // Assigning over an open file closes that file first.
    SharedFile third;
    ASSERT_EQ(third.Open(Q("AREA.DAT"), kReadShared), 0);
    third = std::move(second);
    EXPECT_EQ(env.Calls(Op::Close), 1);
    EXPECT_EQ(third.WriteAt(2, "cd", 2), 0);  // the read/write one arrived

    // Opening an open file object closes what it had.
    SharedFile fourth;
    ASSERT_EQ(fourth.Open(Q("AREA.DAT"), kReadShared), 0);
    ASSERT_EQ(fourth.Open(Q("AREA.DAT"), kReadShared), 0);
    EXPECT_EQ(env.Calls(Op::Close), 2);
  }
  // The destructor closed the two still open, and nothing twice.
  EXPECT_EQ(env.Calls(Op::Close), 4);
  // The opens are one by first, one by third and two by fourth. The closes match them: one at the
  // assignment, one at the second open of fourth and two at the end of the block.
  EXPECT_EQ(env.Calls(Op::Open), 4);
  EXPECT_EQ(tree_.ReadFile("AREA.DAT"), "abcd");
}

TEST_F(FileLayerTest, LockConflictsAreRetriedWithAPause) {
  tree_.WriteFile("AREA.JHR", std::string(16, '\0'));
  FaultInjectingEnv faults(platform::CurrentEnv());
  // The clock wraps the environment with the faults, so lock calls still reach the faults while
  // the pauses are recorded in a list that the test can compare.
  FakeClockEnv clock(faults);
  platform::ScopedEnv scoped(clock);
  SharedFile f;
  ASSERT_EQ(f.Open(Q("AREA.JHR"), kReadWriteShared), 0);

  // The first attempt is refused and the second passes, which leaves exactly one pause of the
  // fixture's 7 ms.
  faults.FailNth(Op::Lock, 1, dos::kLockViolation);
  EXPECT_EQ(f.Lock(0, 1), 0);
  EXPECT_EQ(clock.Sleeps(), (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(f.Unlock(0, 1), 0);

  faults.ClearFaults();
  // Clearing the faults does not reset the counters. Two lock calls have been made by now, so the
  // faults must start at the third, and five attempts bring the total to 7.
  faults.FailFrom(Op::Lock, faults.Calls(Op::Lock) + 1, dos::kLockViolation);
  EXPECT_EQ(f.Lock(0, 1), dos::kLockViolation);
  // A pause follows each refused attempt, the last one included: five for this lock after the one
  // from before.
  EXPECT_EQ(clock.Sleeps(), (std::vector<std::uint32_t>(6, 7)));  // 1 + 5 attempts
  EXPECT_EQ(faults.Calls(Op::Lock), 7);
}

TEST_F(FileLayerTest, LockWithoutSharingSupportCountsAsSuccess) {
  tree_.WriteFile("AREA.JHR", "x");
  FaultInjectingEnv faults(platform::CurrentEnv());
  FakeClockEnv clock(faults);
  platform::ScopedEnv scoped(clock);
  SharedFile f;
  ASSERT_EQ(f.Open(Q("AREA.JHR"), kReadWriteShared), 0);
  // This code is the host's way of saying that it has no locking at all. Waiting would not change
  // that, so the layer gives 0 for both calls without a second attempt.
  faults.FailFrom(Op::Lock, 1, dos::kInvalidFunction);
  faults.FailFrom(Op::Unlock, 1, dos::kInvalidFunction);
  EXPECT_EQ(f.Lock(0, 1), 0);
  EXPECT_EQ(f.Unlock(0, 1), 0);
  EXPECT_TRUE(clock.Sleeps().empty());
  // A handle error is no conflict: reported at once, without waiting.
  faults.FailFrom(Op::Lock, 1, dos::kInvalidHandle);
  EXPECT_EQ(f.Lock(0, 1), dos::kInvalidHandle);
  // One call for each of the two locks: neither answer led to a retry.
  EXPECT_EQ(faults.Calls(Op::Lock), 2);
  EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(FileLayerTest, RegionLockExcludesAnotherOpenFile) {
  tree_.WriteFile("AREA.SQD", std::string(256, '\0'));
  FakeClockEnv clock(platform::CurrentEnv());
  platform::ScopedEnv scoped(clock);
  // Both objects open the same file within one process and still exclude each other, so a lock
  // belongs to the open file and not to the process.
  SharedFile holder, other;
  ASSERT_EQ(holder.Open(Q("AREA.SQD"), kReadWriteShared), 0);
  ASSERT_EQ(other.Open(Q("AREA.SQD"), kReadWriteShared), 0);
  ASSERT_EQ(holder.Lock(0, 1), 0);
  EXPECT_EQ(other.Lock(0, 1), dos::kLockViolation);
  // All five attempts were spent on the byte that is held, with one recorded pause for each.
  EXPECT_EQ(clock.Sleeps().size(), 5u);
  EXPECT_EQ(other.Lock(1, 1), 0);  // the next byte is free
  EXPECT_EQ(other.Unlock(1, 1), 0);

  // DOS takes offsets as unsigned 32-bit: the byte at 0xFFFFFFFF is a real
  // lock the other file is refused.
  ASSERT_EQ(holder.Lock(0xFFFFFFFF, 1), 0);
  EXPECT_EQ(other.Lock(0xFFFFFFFF, 1), dos::kLockViolation);

  EXPECT_EQ(holder.Unlock(0, 1), 0);
  EXPECT_EQ(other.Lock(0, 1), 0);
  // Closing the holder's file gives up what it still held.
  EXPECT_EQ(holder.Close(), 0);
  // The holder gave back byte 0 by hand but not this one, so the lock can succeed only because
  // closing released it.
  EXPECT_EQ(other.Lock(0xFFFFFFFF, 1), 0);
}

TEST_F(FileLayerTest, ReadFileAtReadsBytesAtAPosition) {
  tree_.WriteFile("LASTREAD", std::string("\x01\x00\x02\x00\x03\x00", 6));
  char word[2] = {};
  // The count comes before the position: 2 bytes from offset 4 are the third word, 03 00. The name
  // is written in another case than the file's and must still be found.
  EXPECT_EQ(ReadFileAt(Q("LastRead"), word, 2, 4), 0);
  EXPECT_EQ(std::string(word, 2), std::string("\x03\x00", 2));
  EXPECT_EQ(ReadFileStart(Q("LASTREAD"), word, 2), 0);
  EXPECT_EQ(word[0], 1);
}

TEST_F(FileLayerTest, ReadFileAtOfAMissingFileIs8888WithoutOpening) {
  FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  char buffer[2];
  // A missing file has a code of its own, apart from the host's error for a failed open. It is
  // given before any open is tried, as the count below shows.
  EXPECT_EQ(ReadFileAt(Q("MISSING"), buffer, 2, 0), kErrorNoSuchFile);
  EXPECT_EQ(env.Calls(Op::Open), 0);
}

TEST_F(FileLayerTest, ReadFileAtPastTheEndIsAReadError) {
  tree_.WriteFile("AREA.SQD", "abc");
  FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  char buffer[8] = {};
  EXPECT_EQ(ReadFileAt(Q("AREA.SQD"), buffer, 8, 0), dos::kDiskRead);
  EXPECT_EQ(ReadFileAt(Q("AREA.SQD"), buffer, 2, 2), dos::kDiskRead);
  EXPECT_EQ(env.Calls(Op::Close), env.Calls(Op::Open));  // closed all the same
}

TEST_F(FileLayerTest, WholeFileOperationsStopAtTheFirstFailureAndClose) {
  tree_.WriteFile("AREA.SQD", "abcdef");
  struct Case {
    Op op;
    platform::DosError code;
  } cases[] = {{Op::Seek, dos::kInvalidHandle},
               {Op::Read, dos::kDiskRead},
               {Op::Write, dos::kDiskWrite},
               {Op::Close, dos::kInvalidHandle}};
  for (const Case& c : cases) {
    FaultInjectingEnv env(platform::CurrentEnv());
    platform::ScopedEnv scoped(env);
    env.FailFrom(c.op, 1, c.code);
    char buffer[2];
    if (c.op != Op::Write && c.op != Op::Seek) {  // a read names its position
      EXPECT_EQ(ReadFileAt(Q("AREA.SQD"), buffer, 2, 1), c.code);
    }
    if (c.op != Op::Read) {
      EXPECT_EQ(WriteFileAt(Q("AREA.SQD"), "XY", 2, 1), c.code);
    }
    EXPECT_EQ(env.Calls(Op::Close), env.Calls(Op::Open)) << static_cast<int>(c.op);
    if (c.op != Op::Close) {
      EXPECT_EQ(tree_.ReadFile("AREA.SQD"), "abcdef") << static_cast<int>(c.op);
    }
  }
}

// The descriptors this process has open.
std::ptrdiff_t OpenDescriptors() {
  // Listing the directory opens a descriptor that is itself counted. It is there on each call, so
  // two results can still be compared.
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

TEST_F(FileLayerTest, NoFailureLeavesAFileOpen) {
  tree_.WriteFile("AREA.SQD", "abcdef");
  const std::ptrdiff_t before = OpenDescriptors();
  // The results of the calls below are ignored on purpose: whichever of them fail, the number of
  // open descriptors must be the same as before. One kind of host call fails throughout each
  // round.
  for (Op op : {Op::Open, Op::CreateNew, Op::Seek, Op::Read, Op::Write, Op::FileSize, Op::Close,
                Op::CreateTemp}) {
    FaultInjectingEnv env(platform::CurrentEnv());
    platform::ScopedEnv scoped(env);
    env.FailFrom(op, 1, dos::kDiskWrite);
    char buffer[4];
    ReadFileAt(Q("AREA.SQD"), buffer, 4, 0);
    WriteFileAt(Q("AREA.SQD"), "XY", 2, 1);
    WriteFileAt(Q("NEW.DAT"), "XY", 2, 1);
    ExtendFile(Q("AREA.SQD"), 20000);
    TempFileName(Q(""));
    {
      // The inner block destroys the buffered file before the descriptors are counted, so whatever
      // its destructor has to release is included.
      BufferedFile file(4000);
      file.Open(Q("1.MSG"), kReadWriteShared);
      file.Write("x", 1);
      file.Seek(9000);
      file.Close();
    }
    EXPECT_EQ(OpenDescriptors(), before) << static_cast<int>(op);
  }
}

TEST_F(FileLayerTest, WriteFileAtUpdatesInPlaceOrCreates) {
  tree_.WriteFile("LASTREAD", "0123456789");
  EXPECT_EQ(WriteFileAt(Q("LastRead"), "AB", 2, 4), 0);
  EXPECT_EQ(tree_.ReadFile("LASTREAD"), "0123AB6789");  // not truncated

  // Writing at offset 3 of a new file leaves bytes 0 to 2 as zeros. The expected string is built
  // with its length, since it would otherwise end at the first zero.
  EXPECT_EQ(WriteFileAt(Q("NEW.DAT"), "Z", 1, 3), 0);
  EXPECT_EQ(tree_.ReadFile("new.dat"), std::string("\0\0\0Z", 4));

  EXPECT_EQ(WriteFileAt(Q("NOWHERE\\NEW.DAT"), "Z", 1, 0), dos::kPathNotFound);
}

TEST_F(FileLayerTest, WriteFileStartOfNoBytesOnlyMakesSureTheFileExists) {
  tree_.WriteFile("AREA.SQI", "keep");
  // A null buffer is accepted with a count of 0. The existing contents must stay, so this call
  // cannot be used to empty a file.
  EXPECT_EQ(WriteFileStart(Q("AREA.SQI"), nullptr, 0), 0);
  EXPECT_EQ(tree_.ReadFile("AREA.SQI"), "keep");
  EXPECT_EQ(WriteFileStart(Q("AREA.SQL"), nullptr, 0), 0);
  EXPECT_TRUE(tree_.Exists("area.sql"));
  EXPECT_EQ(tree_.ReadFile("area.sql"), "");
}

TEST_F(FileLayerTest, AFileMadeMeanwhileByAnotherProgramIsOpenedNotCut) {
  struct Case {
    std::string what;
    std::function<std::uint16_t()> run;
    std::string expected;
  } cases[] = {
      {"WriteFileAt", [&] { return WriteFileAt(Q("AREA.JLR"), "Z", 1, 3); }, "abcZefgh"},
      {"WriteFileStart of no bytes", [&] { return WriteFileStart(Q("AREA.JLR"), nullptr, 0); },
       "abcdefgh"},
      {"ExtendFile", [&] { return ExtendFile(Q("AREA.JLR"), 10); },
       std::string("abcdefgh\0\0", 10)},
  };
  for (const Case& c : cases) {
    // Each round must start without the file, so that it first appears during the search. The
    // layer then believes that it has to create the file and meets one of 8 bytes.
    fs::remove(tree_ / "area.jlr");
    CreatedMeanwhile env(platform::CurrentEnv(), tree_, "area.jlr", "abcdefgh");
    platform::ScopedEnv scoped(env);
    EXPECT_EQ(c.run(), 0) << c.what;
    // The 8 bytes that appeared must survive. ExtendFile has to go by their number and not by the
    // size 0 of a missing file: it adds 2 zeros to reach 10.
    EXPECT_EQ(tree_.ReadFile("area.jlr"), c.expected) << c.what;
  }
}

TEST_F(FileLayerTest, ExtendFileAppendsZerosInBlocks) {
  tree_.WriteFile("LASTREAD", std::string(100, 'x'));
  FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  // The number is the size to reach and not the amount to add: from 100 to 20001 there are 19901
  // bytes to write.
  EXPECT_EQ(ExtendFile(Q("LASTREAD"), 20001), 0);
  EXPECT_EQ(tree_.ReadFile("LASTREAD"), std::string(100, 'x') + std::string(19901, '\0'));
  EXPECT_EQ(env.Calls(Op::Write), 3);  // 8000 + 8000 + 3901

  EXPECT_EQ(ExtendFile(Q("LASTREAD"), 20001), 0);  // not above the size: nothing written
  EXPECT_EQ(ExtendFile(Q("LASTREAD"), 50), 0);
  EXPECT_EQ(env.Calls(Op::Write), 3);
  EXPECT_EQ(fs::file_size(tree_ / "LASTREAD"), 20001u);

  EXPECT_EQ(ExtendFile(Q("NEW.JLR"), 16), 0);
  EXPECT_EQ(tree_.ReadFile("new.jlr"), std::string(16, '\0'));
}

TEST_F(FileLayerTest, ExtendFileReportsAFailedWrite) {
  tree_.WriteFile("LASTREAD", "");
  FaultInjectingEnv env(platform::CurrentEnv());
  platform::ScopedEnv scoped(env);
  // Growing from 0 to 20000 would take writes of 8000, 8000 and 4000. The second fails, so the
  // third must not be tried, and the file is still closed once.
  env.FailNth(Op::Write, 2, dos::kDiskWrite);
  EXPECT_EQ(ExtendFile(Q("LASTREAD"), 20000), dos::kDiskWrite);
  EXPECT_EQ(env.Calls(Op::Write), 2);
  EXPECT_EQ(env.Calls(Op::Close), 1);
}

}  // namespace
}  // namespace core
