/*
 * Exercises a file object that reads and writes through one 4000-byte buffer, checking both the
 * bytes that reach the disk and the moment they get there. The fixture puts a counting host layer
 * under the object, so a test can prove that a step stayed in memory or make a chosen call fail.
 * Bytes written stay buffered until the buffer fills, the position leaves it, or the file is
 * closed, reopened or destroyed. The later tests cover failed flushes, failed closes and files
 * that shrink while open.
 */
#include "core/buffered_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"

namespace core {
namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
using platform::open_mode::kReadShared;
using platform::open_mode::kReadWriteShared;
using testsupport::FaultInjectingEnv;
using testsupport::Op;

// A message file of the *.MSG store: a 4000-byte buffer over a temporary
// tree, with every host call counted.
class BufferedFileTest : public ::testing::Test {
 protected:
  std::string Name(std::string_view relative) const { return (tree_ / relative).string(); }
  std::uintmax_t SizeOnDisk(std::string_view relative) const {
    return fs::file_size(tree_ / relative);
  }
  // Bytes 0, 1, 2, ... 250, 0, 1, ... so that every position is recognisable.
  static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // 251 does not divide the buffer size, so equal offsets in neighbouring buffers differ:
    // position 0 holds 0, but position 4000 holds 235. Data taken from the wrong buffer would
    // therefore not compare equal.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
  }

  testsupport::TempTree tree_;
  testsupport::ScopedRetries retries_{{3, 1}};
  FaultInjectingEnv env_{platform::CurrentEnv()};
  platform::ScopedEnv scoped_{env_};
  // Declared last and so destroyed first: a file still open at the end of a test is closed while
  // env_ and the temporary tree still exist.
  BufferedFile file_{4000};
};

TEST_F(BufferedFileTest, HeaderAndSingleBytesStayInTheBufferUntilItIsFull) {
  ASSERT_EQ(file_.Open(Name("1.msg"), kReadWriteShared), 0);
  const std::string header(190, '\0');
  ASSERT_EQ(file_.Write(header.data(), 190), 0);
  // Stops after position 3998, which leaves 3999 bytes buffered and room for exactly one more.
  for (int pos = 190; pos < 3999; ++pos) {
    const char ch = static_cast<char>('a' + pos % 26);
    ASSERT_EQ(file_.Write(&ch, 1), 0) << pos;
    ASSERT_EQ(env_.Calls(Op::Write), 0) << "written out at " << pos;
    ASSERT_EQ(file_.BufferCount(), pos + 1);
  }
  EXPECT_EQ(SizeOnDisk("1.msg"), 0u);

  // The 4000th byte fills the buffer, and moving past it writes the block.
  const char last = static_cast<char>('a' + 3999 % 26);
  ASSERT_EQ(file_.Write(&last, 1), 0);
  EXPECT_EQ(env_.Calls(Op::Write), 1);
  EXPECT_EQ(SizeOnDisk("1.msg"), 4000u);
  EXPECT_EQ(file_.BufferStart(), 4000);
  // This byte starts the second buffer, so the count of host writes stays at 1 until Close sends
  // it out.
  ASSERT_EQ(file_.Write("!", 1), 0);
  EXPECT_EQ(env_.Calls(Op::Write), 1);

  ASSERT_EQ(file_.Close(), 0);
  std::string expected = header;
  for (int pos = 190; pos < 4000; ++pos) expected += static_cast<char>('a' + pos % 26);
  EXPECT_EQ(tree_.ReadFile("1.msg"), expected + "!");
}

TEST_F(BufferedFileTest, HeaderFieldsWrittenBackInsideTheBufferStayThere) {
  ASSERT_EQ(file_.Open(Name("2.msg"), kReadWriteShared), 0);
  ASSERT_EQ(file_.Write(std::string(190, '\0').data(), 190), 0);
  ASSERT_EQ(file_.Write("Body\r", 5), 0);
  ASSERT_EQ(file_.Seek(144), 0);  // the date field of the header
  ASSERT_EQ(file_.Write("07 Mar 96", 9), 0);
  // 144 + 9 = 153. Seeking back inside the buffer moves only the position; the 195 bytes already
  // held still count as content.
  EXPECT_EQ(file_.GetPos(), 153);
  EXPECT_EQ(env_.Calls(Op::Write), 0);

  ASSERT_EQ(file_.Seek(20000), 0);  // a jump outside the buffer writes it
  EXPECT_EQ(env_.Calls(Op::Write), 1);
  EXPECT_FALSE(file_.IsDirty());
  ASSERT_EQ(file_.Close(), 0);
  // 144 + 9 + 37 gives back the 190 header bytes, with the body untouched behind them. The seek to
  // 20000 had no write after it, so it did not lengthen the file.
  EXPECT_EQ(tree_.ReadFile("2.msg"),
            std::string(144, '\0') + "07 Mar 96" + std::string(37, '\0') + "Body\r");
}

TEST_F(BufferedFileTest, ReadStopsAtTheEndOfTheFile) {
  tree_.WriteFile("3.msg", "0123456789");
  ASSERT_EQ(file_.Open(Name("3.msg"), kReadShared), 0);
  char buffer[100];
  std::uint16_t got = 0;
  ASSERT_EQ(file_.Seek(4), 0);
  // Only 6 of the 10 bytes lie after position 4. A short read is still a success, so callers have
  // to look at got; the next read shows that the end of the file is got == 0 with no error.
  EXPECT_EQ(file_.Read(buffer, 100, got), 0);
  EXPECT_EQ(got, 6);
  EXPECT_EQ(std::string(buffer, got), "456789");
  EXPECT_EQ(file_.Read(buffer, 100, got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(file_.GetPos(), 10);
}

TEST_F(BufferedFileTest, ReadsAcrossBufferBoundaries) {
  const std::string content = Pattern(10000);
  tree_.WriteFile("4.msg", content);
  ASSERT_EQ(file_.Open(Name("4.msg"), kReadShared), 0);
  EXPECT_EQ(file_.FileSize(), 10000);
  std::string buffer(6000, '\0');
  std::uint16_t got = 0;
  ASSERT_EQ(file_.Seek(3990), 0);
  // 6000 bytes are more than one buffer holds, so a single call has to go through several loads
  // and join the pieces without a gap.
  EXPECT_EQ(file_.Read(buffer.data(), 6000, got), 0);
  EXPECT_EQ(got, 6000);
  EXPECT_EQ(buffer, content.substr(3990, 6000));
  // The last read ended at 9990, so position 1 is no longer in memory and has to be loaded again.
  ASSERT_EQ(file_.Seek(1), 0);
  EXPECT_EQ(file_.Read(buffer.data(), 3, got), 0);
  EXPECT_EQ(buffer.substr(0, 3), content.substr(1, 3));
}

TEST_F(BufferedFileTest, OverwritesInTheMiddleKeepTheRestOfTheFile) {
  const std::string content = Pattern(10000);
  tree_.WriteFile("5.msg", content);
  ASSERT_EQ(file_.Open(Name("5.msg"), kReadWriteShared), 0);
  ASSERT_EQ(file_.Seek(5000), 0);
  ASSERT_EQ(file_.Write("XYZ", 3), 0);
  ASSERT_EQ(file_.Seek(9998), 0);
  // Positions 9998 to 10001: two bytes replace old ones and two are added, for a final size of
  // 10002.
  ASSERT_EQ(file_.Write("END!", 4), 0);  // over the end: the file grows
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(tree_.ReadFile("5.msg"),
            content.substr(0, 5000) + "XYZ" + content.substr(5003, 4995) + "END!");
}

TEST_F(BufferedFileTest, WholeBuffersAreNotReadBeforeTheyAreOverwritten) {
  tree_.WriteFile("6.msg", Pattern(20000));
  ASSERT_EQ(file_.Open(Name("6.msg"), kReadWriteShared), 0);
  const std::string block(8000, 'w');
  // 8000 bytes fill two buffers exactly, so none of their old content can survive and loading it
  // first would be wasted work.
  ASSERT_EQ(file_.Write(block.data(), 8000), 0);
  // Only the buffer after the written bytes was loaded, not the two before.
  EXPECT_EQ(env_.Calls(Op::Read), 1);
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(tree_.ReadFile("6.msg"), block + Pattern(20000).substr(8000));
}

TEST_F(BufferedFileTest, OpenCreatesAMissingFileAndReopeningClosesTheFirst) {
  ASSERT_EQ(file_.Open(Name("7.msg"), kReadWriteShared), 0);
  EXPECT_TRUE(tree_.Exists("7.msg"));
  ASSERT_EQ(file_.Write("seven", 5), 0);
  // No Close comes before this Open. The five bytes of the first file were only buffered, so Open
  // itself has to write them before it takes the new name.
  ASSERT_EQ(file_.Open(Name("8.msg"), kReadWriteShared), 0);
  EXPECT_EQ(tree_.ReadFile("7.msg"), "seven");
  EXPECT_EQ(file_.GetPos(), 0);
  EXPECT_EQ(file_.FileSize(), 0);
}

TEST_F(BufferedFileTest, FailedOpenLeavesTheObjectClosed) {
  tree_.WriteFile("PLAIN", "x");
  // PLAIN is an ordinary file, so using it as a directory fails as a missing path.
  EXPECT_EQ(file_.Open(Name("PLAIN/9.msg"), kReadWriteShared), dos::kPathNotFound);
  EXPECT_FALSE(file_.IsOpen());
  char ch = 'x';
  EXPECT_EQ(file_.Write(&ch, 1), dos::kFileNotOpen);
  std::uint16_t got = 0;
  EXPECT_EQ(file_.Read(&ch, 1, got), dos::kFileNotOpen);
  EXPECT_EQ(file_.Seek(0), dos::kFileNotOpen);
  EXPECT_EQ(file_.Close(), dos::kFileNotOpen);
}

TEST_F(BufferedFileTest, DestroyWritesWhatIsBuffered) {
  {
    BufferedFile file(4000);
    ASSERT_EQ(file.Open(Name("10.msg"), kReadWriteShared), 0);
    ASSERT_EQ(file.Write("kept", 4), 0);
  }
  EXPECT_EQ(tree_.ReadFile("10.msg"), "kept");
  // Closes must balance the two ways of opening, so a destructor that wrote the bytes but kept the
  // handle would fail here.
  EXPECT_EQ(env_.Calls(Op::Close), env_.Calls(Op::Open) + env_.Calls(Op::CreateNew));
}

TEST_F(BufferedFileTest, FailedFlushKeepsTheBytesForTheNextTry) {
  struct Case {
    std::string what;
    std::function<platform::DosError(BufferedFile&)> failing;
  } cases[] = {
      {"jump outside the buffer", [](BufferedFile& f) { return f.Seek(30000); }},
      {"reload of the buffer", [](BufferedFile& f) { return f.Fill(); }},
      {"close", [](BufferedFile& f) { return f.Close(); }},
  };
  for (const Case& c : cases) {
    const std::string name = "11-" + std::to_string(&c - cases) + ".msg";
    ASSERT_EQ(file_.Open(Name(name), kReadWriteShared), 0);
    ASSERT_EQ(file_.Write("header", 6), 0);
    // The failing call is counted from the calls made so far, because env_ keeps its totals across
    // the cases. Only the next write fails; the retry below reaches the host.
    env_.FailNth(Op::Write, env_.Calls(Op::Write) + 1, dos::kDiskWrite);
    EXPECT_EQ(c.failing(file_), dos::kDiskWrite) << c.what;
    // Nothing moved: the unwritten bytes, the position and the open file stay.
    EXPECT_TRUE(file_.IsOpen()) << c.what;
    EXPECT_TRUE(file_.IsDirty()) << c.what;
    EXPECT_EQ(file_.BufferCount(), 6) << c.what;
    EXPECT_EQ(file_.GetPos(), 6) << c.what;
    // Goes in at position 6, directly behind the kept header. Had the failed step moved the
    // position or dropped the buffer, the text would not join up.
    ASSERT_EQ(file_.Write("+body", 5), 0);
    ASSERT_EQ(file_.Close(), 0) << c.what;  // the second try gets through
    EXPECT_EQ(tree_.ReadFile(name), "header+body") << c.what;
  }
}

TEST_F(BufferedFileTest, AFailedCloseIsReportedAndTheNextFileStillOpens) {
  ASSERT_EQ(file_.Open(Name("12.msg"), kReadWriteShared), 0);
  ASSERT_EQ(file_.Write("twelve", 6), 0);
  // Here the flush succeeds and only the host's close fails, so the data is on disk although Close
  // returns an error. A failed flush, by contrast, leaves the object open.
  env_.FailNth(Op::Close, env_.Calls(Op::Close) + 1, dos::kDiskWrite);
  EXPECT_EQ(file_.Close(), dos::kDiskWrite);
  // The host has let go of the file all the same: the object is closed, not
  // stuck open on a handle it no longer has.
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(tree_.ReadFile("12.msg"), "twelve");
  ASSERT_EQ(file_.Open(Name("13.msg"), kReadWriteShared), 0);
  ASSERT_EQ(file_.Write("thirteen", 8), 0);
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(tree_.ReadFile("13.msg"), "thirteen");
}

TEST_F(BufferedFileTest, FileCutByAnotherProgramEndsReadsAndWrites) {
  // A packer empties the file meanwhile: the bytes the file had are gone, and
  // neither a read nor a write waits for them.
  for (bool readFirst : {true, false}) {
    tree_.WriteFile("14.msg", Pattern(5000));
    ASSERT_EQ(file_.Open(Name("14.msg"), kReadWriteShared), 0);
    // Cuts the file behind the object's back, after Open has seen it with 5000 bytes.
    fs::resize_file(tree_ / "14.msg", 0);
    if (readFirst) {
      char buffer[100];
      // Preset to 99 so that the 0 checked below must have been stored by Read.
      std::uint16_t got = 99;
      EXPECT_EQ(file_.Read(buffer, 100, got), 0);
      EXPECT_EQ(got, 0);
    }
    // Position 100 is now past the real end. The result must be 104 bytes with zeros in front, not
    // the pattern the file used to hold. In the second pass no read comes first, so the write is
    // the first to meet the shortened file.
    ASSERT_EQ(file_.Seek(100), 0);
    EXPECT_EQ(file_.Write("tail", 4), 0);
    ASSERT_EQ(file_.Close(), 0);
    EXPECT_EQ(tree_.ReadFile("14.msg"), std::string(100, '\0') + "tail") << readFirst;
  }
}

TEST_F(BufferedFileTest, GapBeyondTheEndHoldsZerosNotOldBufferBytes) {
  tree_.WriteFile("15.msg", std::string(300, 'S'));  // an earlier message
  std::uint16_t got = 0;
  char buffer[300];
  ASSERT_EQ(file_.Open(Name("15.msg"), kReadShared), 0);
  // Leaves 300 'S' bytes in the buffer memory that the next file will use again.
  ASSERT_EQ(file_.Read(buffer, 300, got), 0);
  ASSERT_EQ(file_.Open(Name("16.msg"), kReadWriteShared), 0);
  ASSERT_EQ(file_.Write("AB", 2), 0);
  // Still inside the 4000-byte buffer, so bytes 2 to 199 are never written by the caller. They
  // have to be cleared, or the 'S' bytes of the other file would end up in this one.
  ASSERT_EQ(file_.Seek(200), 0);
  ASSERT_EQ(file_.Write("Z", 1), 0);
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(tree_.ReadFile("16.msg"), "AB" + std::string(198, '\0') + "Z");
}

}  // namespace
}  // namespace core
