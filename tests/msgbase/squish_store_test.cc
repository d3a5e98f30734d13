// The write side of the Squish store, held against the bytes of the base's
// files. Expected bytes are spelled out from the Squish layout: base header,
// frame header, message header and index record at their offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"
#include "msgbase/squish_area.h"
#include "squish_test_fixture.h"

namespace msgbase::squishtest {
namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
using testsupport::FakeClockEnv;
using testsupport::FaultInjectingEnv;
using testsupport::Op;
using testsupport::ScopedVariable;

class SquishStoreTest : public SquishTest {};

constexpr std::uint32_t kFrameId = 0xAFAE4453;

std::string FrameHeaderBytes(std::uint32_t next, std::uint32_t prev, std::uint32_t frameLength,
                             std::uint32_t msgLength, std::uint16_t type, std::uint32_t clen = 0) {
  return LE32(kFrameId) + LE32(next) + LE32(prev) + LE32(frameLength) + LE32(msgLength) +
         LE32(clen) + LE16(type) + LE16(0);
}

TEST_F(SquishStoreTest, CreateAreaWritesAnEmptyBase) {
  SquishArea area;
  area.AssignPath(BasePath());
  ASSERT_EQ(area.CreateArea(100, 14), 0);

  std::string expected(256, '\0');
  expected.replace(0, 2, LE16(256));                    // len
  expected.replace(20, 4, LE32(1));                     // uid
  expected.replace(24, BasePath().size(), BasePath());  // base, zero-terminated
  expected.replace(120, 4, LE32(256));                  // end_frame
  expected.replace(124, 4, LE32(100));                  // max_msg
  expected.replace(128, 2, LE16(14));                   // keep_days
  expected.replace(130, 2, LE16(28));                   // sz_sqhdr
  EXPECT_EQ(Sqd(), expected);
  ASSERT_TRUE(fs::exists(SqiPath()));
  EXPECT_EQ(fs::file_size(SqiPath()), 0u);
  ASSERT_TRUE(fs::exists(SqlPath()));
  EXPECT_EQ(fs::file_size(SqlPath()), 0u);
}

TEST_F(SquishStoreTest, CreateAreaMakesTheDirectoryAndLowerCaseNames) {
  ScopedVariable drive("BREVLIN_DRIVE_X", tree_.Root().c_str());
  SquishArea area;
  area.AssignPath("X:\\Echo\\Local\\Stats");
  EXPECT_EQ(area.BasePath(), "X:\\ECHO\\LOCAL\\STATS");
  ASSERT_EQ(area.CreateArea(0, 0), 0);
  for (const char* name :
       {"echo/local/stats.sqd", "echo/local/stats.sqi", "echo/local/stats.sql"}) {
    EXPECT_TRUE(tree_.Exists(name)) << name;
  }
  EXPECT_TRUE(area.AreaExists());
  EXPECT_EQ(area.OpenArea(), 0);
}

TEST_F(SquishStoreTest, AssignPathKeepsAFullBaseNameWithoutExtension) {
  struct Case {
    std::string given, kept;
  };
  const Case cases[] = {
      {"c:\\mail\\net.sqd", "C:\\MAIL\\NET"},
      {"C:\\MAX.300\\MSG\\BASE", "C:\\MAX.300\\MSG\\BASE"},
      {"/srv/Bbs.d/Squish/Base.SQD", "/srv/Bbs.d/Squish/Base"},
      {"D:\\" + std::string(100, 'A'), "D:\\" + std::string(77, 'A')},
  };
  for (const Case& c : cases) {
    SquishArea area;
    area.AssignPath(c.given);
    EXPECT_EQ(area.BasePath(), c.kept) << c.given;
  }
}

TEST_F(SquishStoreTest, OpenAreaReportsWhatIsWrong) {
  struct Case {
    const char* what;
    std::size_t patchOffset;
    std::string patch;    // bytes written over the new base's header, if any
    const char* removed;  // file removed, if any
    ErrorWord expected;
  };
  const Case cases[] = {
      {"index missing", 0, "", "base.sqi", 100},
      {"data file missing", 0, "", "base.sqd", dos::kFileNotFound},
      {"len above 356", 0, LE16(357), nullptr, 1001},
      {"len too short for the fields", 0, LE16(100), nullptr, 1001},
      {"sz_sqhdr below 28", 130, LE16(20), nullptr, 1001},
      // Text written over the base header: "al" as the frame header size.
      {"sz_sqhdr of 27 745", 130, "al", nullptr, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Create();
    if (!c.patch.empty()) PatchFile(SqdPath(), c.patchOffset, c.patch);
    if (c.removed) fs::remove(tree_.Root() / "mail" / c.removed);
    SquishArea area;
    area.AssignPath(BasePath());
    EXPECT_EQ(area.OpenArea(), c.expected);
    fs::remove_all(tree_.Root() / "mail");
  }
}

TEST_F(SquishStoreTest, TheLetterSOpensAnExistingBaseAndCreatesNone) {
  std::unique_ptr<MessageArea> area;
  EXPECT_FALSE(OpenAreaById(area, "S" + BasePath()));
  EXPECT_FALSE(area);
  EXPECT_FALSE(fs::exists(tree_.Root() / "mail"));

  Create();
  for (const char* letter : {"S", "s"}) {
    ASSERT_TRUE(OpenAreaById(area, letter + BasePath())) << letter;
    EXPECT_NE(dynamic_cast<SquishArea*>(area.get()), nullptr);
    EXPECT_TRUE(CloseAreaById(area));
  }
}

TEST_F(SquishStoreTest, CreateAreaRefusesWhileTheBaseIsOpen) {
  auto area = Create();
  const std::string before = Sqd();
  EXPECT_EQ(area->CreateArea(5, 5), 176);
  EXPECT_EQ(Sqd(), before);
}

TEST_F(SquishStoreTest, FirstMessageLandsBehindTheBaseHeader) {
  FakeClockEnv clock(platform::HostEnv());
  clock.SetNow(
      {.year = 2026, .month = 3, .day = 4, .weekday = 3, .hour = 5, .minute = 6, .second = 8});
  platform::ScopedEnv scopedClock(clock);
  auto area = Create();

  // As the report composes it: control lines and text first, header after.
  area->BeginNewMessage();
  area->AppendControlLine("\x01MSGID: 1:2/3.4 0badcafe");
  area->AppendLine("Hello");
  area->AppendControlLine("PID: Brevlin 3.00");  // its SOH added
  area->PutFromName("Brevlin");
  area->PutToName("Sysop");
  area->PutSubject("Today's Stats");
  area->MarkPrivate(false);
  area->PutDateText("12-21-95");
  area->PutTimeText("13:45:10");
  area->MarkLocal(true);
  area->MarkEcho(false);
  area->PutOrigAddr({1, 2, 3, 4});
  area->PutDestAddr({0, 0, 0, 0});
  ASSERT_EQ(area->SaveMessage(), 0);

  // The control area behind the message header: the lines joined, each with
  // its SOH, no line ends, a zero byte behind; then the text alone.
  const std::string control =
      std::string("\x01MSGID: 1:2/3.4 0badcafe\x01PID: Brevlin 3.00") + '\0';
  const std::string text = std::string("Hello\r") + '\0';
  const auto clen = static_cast<std::uint32_t>(control.size());
  const std::uint32_t need = 238 + clen + static_cast<std::uint32_t>(text.size());
  const std::string sqd = Sqd();
  ASSERT_EQ(sqd.size(), 256 + 28 + need);

  EXPECT_EQ(U32(sqd, 4), 1u);                 // num_msg
  EXPECT_EQ(U32(sqd, 8), 1u);                 // high_msg
  EXPECT_EQ(U32(sqd, 20), 2u);                // uid
  EXPECT_EQ(U32(sqd, 104), 256u);             // begin_frame
  EXPECT_EQ(U32(sqd, 108), 256u);             // last_frame
  EXPECT_EQ(U32(sqd, 112), 0u);               // free_frame
  EXPECT_EQ(U32(sqd, 116), 0u);               // last_free_frame
  EXPECT_EQ(U32(sqd, 120), 256 + 28 + need);  // end_frame

  EXPECT_EQ(sqd.substr(256, 28), FrameHeaderBytes(0, 0, need, need, 0, clen));

  std::string header(238, '\0');
  header.replace(0, 4, LE32(0x00010100));  // Local, and Scanned: no echomail export
  header.replace(4, 7, "Brevlin");
  header.replace(40, 5, "Sysop");
  header.replace(76, 13, "Today's Stats");
  header.replace(148, 8, LE16(1) + LE16(2) + LE16(3) + LE16(4));  // orig; dest stays 0:0/0.0
  // 21 Dec 1995 13:45 (seconds are not taken): date (15 << 9 | 12 << 5 | 21), time (13 << 11 | 45
  // << 5).
  header.replace(164, 4, LE16(0x1F95) + LE16(0x6DA0));
  // Saved 4 Mar 2026 05:06:08: date (46 << 9 | 3 << 5 | 4), time (5 << 11 | 6 << 5 | 8 / 2).
  header.replace(168, 4, LE16(0x5C64) + LE16(0x28C4));
  header.replace(218, 19, "21 Dec 95  13:45:00");
  EXPECT_EQ(sqd.substr(284, 238), header);
  EXPECT_EQ(sqd.substr(522, clen), control);
  EXPECT_EQ(sqd.substr(522 + clen), text);

  // Index: ofs, umsgid, NameHash("Sysop") = 0x007B0A60.
  EXPECT_EQ(Sqi(), LE32(256) + LE32(1) + LE32(0x007B0A60));
  EXPECT_EQ(area->MsgNumber(), 1);
  EXPECT_EQ(area->HighestNumber(), 1);
}

TEST_F(SquishStoreTest, SecondMessageIsLinkedBehindTheFirst) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "one"), 0);
  area->BeginNewMessage();
  area->AppendLine("two");
  area->PutToName("Joe Bloggs");
  area->PutDateText("01-09-01");
  area->PutTimeText("08:05");
  area->MarkLocal(true);
  area->MarkEcho(true);
  ASSERT_EQ(area->SaveMessage(), 0);

  const std::uint32_t need1 = 238 + 4;  // "one" and the zero byte
  const std::uint32_t need2 = 238 + 5;  // "two", CR and the zero byte
  const std::uint32_t second = 256 + 28 + need1;
  const std::string sqd = Sqd();
  EXPECT_EQ(sqd.substr(256, 28), FrameHeaderBytes(second, 0, need1, need1, 0));
  EXPECT_EQ(sqd.substr(second, 28), FrameHeaderBytes(0, 256, need2, need2, 0));
  EXPECT_EQ(U32(sqd, 4), 2u);
  EXPECT_EQ(U32(sqd, 8), 2u);
  EXPECT_EQ(U32(sqd, 20), 3u);
  EXPECT_EQ(U32(sqd, 104), 256u);
  EXPECT_EQ(U32(sqd, 108), second);
  EXPECT_EQ(U32(sqd, 120), second + 28 + need2);
  EXPECT_EQ(U32(sqd, second + 28), 0x00000100u);  // Local only: still to be exported
  // 9 Jan 2001 08:05: date (21 << 9 | 1 << 5 | 9), time (8 << 11 | 5 << 5).
  EXPECT_EQ(sqd.substr(second + 28 + 164, 4), LE16(0x2A29) + LE16(0x40A0));
  EXPECT_EQ(sqd.substr(second + 28 + 218, 20), std::string("09 Jan 01  08:05:00") + '\0');
  EXPECT_EQ(Sqi(), LE32(256) + LE32(1) + LE32(0x007B0A60) +         // NameHash("Sysop")
                       LE32(second) + LE32(2) + LE32(0x76985DF3));  // NameHash("Joe Bloggs")
  EXPECT_EQ(area->MsgNumber(), 2);
}

TEST_F(SquishStoreTest, NameHashFoldsTheTopBitsWithOr) {
  struct Case {
    const char* name;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0x6783},
      {"ABC", 0x6783},
      {"abcdefghij", 0x1ABEFEFA},
      {"ABCDEFGHIJ", 0x1ABEFEFA},
      {"Sysop", 0x007B0A60},
  };
  for (const Case& c : cases) EXPECT_EQ(SquishArea::NameHash(c.name), c.hash) << c.name;
}

TEST_F(SquishStoreTest, LongRecipientIsCutAndHashedAsStored) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "x"), 0);
  const std::string sqd = Sqd();
  EXPECT_EQ(sqd.substr(284 + 40, 36), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh" + std::string(2, '\0'));
  // NameHash of the 34 characters kept.
  EXPECT_EQ(U32(Sqi(), 8), 0x789AFFF8u);
}

TEST_F(SquishStoreTest, TwoDigitYearsAreTakenAroundEighty) {
  struct Case {
    const char* date;
    std::uint16_t dateWord;  // (year - 1980) << 9 | month << 5 | day
  };
  const Case cases[] = {
      {"12-21-79", 99 << 9 | 12 << 5 | 21},  // 2079
      {"12-21-80", 0 << 9 | 12 << 5 | 21},   // 1980
      {"12-21-99", 19 << 9 | 12 << 5 | 21},  // 1999
      {"06-30-00", 20 << 9 | 6 << 5 | 30},   // 2000
  };
  auto area = Create();
  for (const Case& c : cases) {
    area->BeginNewMessage();
    area->PutDateText(c.date);
    area->PutTimeText("00:00");
    ASSERT_EQ(area->SaveMessage(), 0);
    const std::uint32_t ofs = U32(Sqd(), 108);
    EXPECT_EQ(U16(Sqd(), ofs + 28 + 164), c.dateWord) << c.date;
  }
}

TEST_F(SquishStoreTest, TextIsCutAt34000CharactersWithoutItsZero) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", std::string(35000, 'y')), 0);
  const std::string sqd = Sqd();
  EXPECT_EQ(U32(sqd, 256 + 16), 238u + 34000u);  // msg_length
  EXPECT_EQ(sqd.size(), 256u + 28 + 238 + 34000);
  EXPECT_EQ(sqd.back(), 'y');
}

TEST_F(SquishStoreTest, AFreeFrameIsReusedOnlyWhenLongerThanNeeded) {
  struct Case {
    std::uint32_t freeLength;
    std::uint32_t need;
    bool reused;
  };
  const Case cases[] = {{500, 500, false}, {501, 500, true}, {500, 499, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freeLength << " free, " << c.need << " needed");
    auto area = Create();
    const std::uint32_t freeFrame = MakeFreeFrames(*area, {c.freeLength}).at(0);
    const std::uint32_t endBefore = U32(Sqd(), 120);
    ASSERT_EQ(SaveNeeding(*area, c.need), 0);

    const std::string sqd = Sqd();
    const std::uint32_t placed = IndexRecords(Sqi()).back().ofs;
    EXPECT_EQ(placed, c.reused ? freeFrame : endBefore);
    EXPECT_EQ(U32(sqd, placed + 12), c.reused ? c.freeLength : c.need);  // frame_length
    EXPECT_EQ(U32(sqd, placed + 16), c.need);                            // msg_length
    EXPECT_EQ(U32(sqd, 120), c.reused ? endBefore : endBefore + 28 + c.need);
    const Chains chains = WalkChains(sqd);
    EXPECT_EQ(chains.problem, "");
    EXPECT_EQ(chains.free, c.reused ? std::vector<std::uint32_t>{} : std::vector{freeFrame});
    area.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

TEST_F(SquishStoreTest, TheBestFittingFreeFrameIsTakenOutOfTheMiddleOfTheChain) {
  auto area = Create();
  // A first fit would take the 700; the best fit is the first of the two 520s.
  const auto frames = MakeFreeFrames(*area, {700, 520, 600, 520});
  ASSERT_EQ(SaveNeeding(*area, 500), 0);

  const std::string sqd = Sqd();
  EXPECT_EQ(IndexRecords(Sqi()).back().ofs, frames[1]);
  // Linked behind the message kept; its frame keeps all of its 520 bytes.
  const std::uint32_t kept = IndexRecords(Sqi()).at(0).ofs;
  EXPECT_EQ(sqd.substr(frames[1], 28), FrameHeaderBytes(0, kept, 520, 500, 0));
  const Chains chains = WalkChains(sqd);
  EXPECT_EQ(chains.problem, "");
  EXPECT_EQ(chains.free, (std::vector{frames[0], frames[2], frames[3]}));
  EXPECT_EQ(U32(sqd, 112), frames[0]);
  EXPECT_EQ(U32(sqd, 116), frames[3]);
}

TEST_F(SquishStoreTest, DeletedFramesJoinTheEndOfTheFreeChain) {
  auto area = Create();
  for (const char* text : {"first", "second", "third"}) ASSERT_EQ(Save(*area, "Sysop", text), 0);
  const auto before = IndexRecords(Sqi());
  const std::uint32_t f1 = before[0].ofs, f2 = before[1].ofs, f3 = before[2].ofs;

  area->DeleteByIdentifier(2);
  std::string sqd = Sqd();
  Chains chains = WalkChains(sqd);
  EXPECT_EQ(chains.problem, "");
  EXPECT_EQ(chains.messages, (std::vector{f1, f3}));
  EXPECT_EQ(chains.free, (std::vector{f2}));
  EXPECT_EQ(U16(sqd, f2 + 24), 1);                                        // frame_type: free
  EXPECT_EQ(sqd.substr(f2 + 28 + 238, 7), std::string("second") + '\0');  // contents stay

  area->DeleteByIdentifier(1);
  sqd = Sqd();
  chains = WalkChains(sqd);
  EXPECT_EQ(chains.problem, "");
  EXPECT_EQ(chains.messages, (std::vector{f3}));
  EXPECT_EQ(chains.free, (std::vector{f2, f1}));
  EXPECT_EQ(U32(sqd, 4), 1u);  // num_msg
  EXPECT_EQ(U32(sqd, 8), 1u);  // high_msg
  EXPECT_EQ(Sqi(), LE32(f3) + LE32(3) + LE32(0x007B0A60));

  area->DeleteByIdentifier(99);  // no such message
  EXPECT_EQ(Sqd(), sqd);
}

TEST_F(SquishStoreTest, TheMaximumCountPurgeSparesSkipMsg) {
  struct Case {
    std::uint16_t maxMsg;
    std::uint32_t skipMsg;
    std::vector<std::uint32_t> kept;  // identifiers left, after saving four
  };
  const Case cases[] = {
      {3, 0, {2, 3, 4}},
      {3, 1, {1, 3, 4}},
      {0, 0, {1, 2, 3, 4}},
      {2, 2, {1, 2, 3, 4}},  // max_msg not above skip_msg
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxMsg << " skip " << c.skipMsg);
    Create(c.maxMsg);
    PatchFile(SqdPath(), 12, LE32(c.skipMsg));
    auto area = Open();
    std::vector<std::uint32_t> frames;
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(Save(*area, "Sysop", "message"), 0);
      frames.push_back(static_cast<std::uint32_t>(area->CurrentFrameOffset()));
    }
    EXPECT_EQ(area->MsgNumber(), 4);  // the new message stays current

    const std::string sqd = Sqd();
    std::vector<std::uint32_t> kept, keptFrames, freed;
    for (const auto& record : IndexRecords(Sqi())) kept.push_back(record.umsgid);
    for (std::uint32_t id = 1; id <= 4; ++id) {
      const bool isKept = std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end();
      (isKept ? keptFrames : freed).push_back(frames[id - 1]);
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(U32(sqd, 4), c.kept.size());
    const Chains chains = WalkChains(sqd);
    EXPECT_EQ(chains.problem, "");
    EXPECT_EQ(chains.messages, keptFrames);
    EXPECT_EQ(chains.free, freed);
    area.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

// A base whose header says it holds `numMsg` messages, with an index file of
// `records` records (their frames are never read).
void MakeBaseWithIndex(const fs::path& sqd, const fs::path& sqi, std::uint32_t numMsg,
                       std::uint32_t records) {
  PatchFile(sqd, 4, LE32(numMsg) + LE32(numMsg) + LE32(0) + LE32(0) + LE32(numMsg + 1));
  std::string index;
  for (std::uint32_t i = 1; i <= records; ++i) index += LE32(256) + LE32(i) + LE32(0);
  std::ofstream(sqi, std::ios::binary) << index;
}

TEST_F(SquishStoreTest, TheIndexGrowsWhileTheLockIsHeld) {
  auto area = Create();
  ASSERT_TRUE(area->LockArea());
  EXPECT_EQ(area->IndexedRecords(), 0u);
  for (int i = 0; i < 150; ++i) ASSERT_EQ(Save(*area, "Sysop", "held"), 0);
  EXPECT_EQ(area->IndexedRecords(), 150u);
  EXPECT_TRUE(area->UnlockArea());

  const auto index = IndexRecords(Sqi());
  const Chains chains = WalkChains(Sqd());
  ASSERT_EQ(chains.problem, "");
  ASSERT_EQ(index.size(), 150u);
  for (std::size_t i = 0; i < index.size(); ++i) {
    EXPECT_EQ(index[i].umsgid, i + 1);
    EXPECT_EQ(index[i].ofs, chains.messages.at(i));
  }
}

TEST_F(SquishStoreTest, AFullIndexRefusesTheMessageAndWritesNothing) {
  Create();
  MakeBaseWithIndex(SqdPath(), SqiPath(), SquishArea::kMaxIndexRecords, 3);
  const std::string sqdBefore = Sqd(), sqiBefore = Sqi();
  auto area = Open();
  EXPECT_EQ(Save(*area, "Sysop", "one too many"), squish_error::kIndexFull);
  EXPECT_EQ(Sqd(), sqdBefore);
  EXPECT_EQ(Sqi(), sqiBefore);
  EXPECT_FALSE(area->Locked());
}

TEST_F(SquishStoreTest, WithoutTheLockNothingIsSavedOrDeleted) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "kept"), 0);
  auto other = Open();
  ASSERT_TRUE(other->LockArea());
  const std::string sqdBefore = Sqd(), sqiBefore = Sqi();

  EXPECT_EQ(Save(*area, "Sysop", "refused"), squish_error::kNotLocked);
  area->DeleteByIdentifier(1);
  EXPECT_EQ(area->LastError(), squish_error::kNotLocked);
  EXPECT_EQ(Sqd(), sqdBefore);
  EXPECT_EQ(Sqi(), sqiBefore);

  EXPECT_TRUE(other->UnlockArea());
  EXPECT_EQ(Save(*area, "Sysop", "now"), 0);
}

class SquishFailedWriteTest : public SquishTest {
 protected:
  // Puts the base files back as `sqd` and `sqi`, then saves a message needing
  // `need` bytes with the k-th write of the save failing. `faultHit` tells
  // whether the save came to that write.
  ErrorWord SaveWithWriteFailing(int k, const std::string& sqd, const std::string& sqi,
                                 std::uint32_t need, bool& faultHit) {
    std::ofstream(SqdPath(), std::ios::binary) << sqd;
    std::ofstream(SqiPath(), std::ios::binary) << sqi;
    FaultInjectingEnv faults(platform::HostEnv());
    platform::ScopedEnv scoped(faults);
    auto area = Open();
    faults.FailNth(Op::Write, faults.Calls(Op::Write) + k, dos::kDiskWrite);
    const ErrorWord result = SaveNeeding(*area, need);
    faultHit = faults.FaultsInjected() > 0;
    return result;
  }
};

// A failed write while the message is being placed leaves both chains, the
// base header and the index as they were; the message is not counted. A
// failed write of the base header or index when the lock is given back is
// reported too.
TEST_F(SquishFailedWriteTest, AFailedWriteLeavesTheChainsAsTheyWere) {
  // Free chain 700, 520, 600 and one message: a message needing 500 takes the
  // 520 out of the middle. The save writes the free-chain neighbours (two
  // frame headers), the last message's frame header, then the new frame
  // header, message header and text: six writes; then, giving the lock
  // back, the base header and the index.
  const auto frames = MakeFreeFrames(*Create(), {700, 520, 600});
  const std::string sqdBefore = Sqd(), sqiBefore = Sqi();
  const std::uint32_t reused = frames[1];

  for (int k = 1;; ++k) {
    SCOPED_TRACE(testing::Message() << "write " << k << " fails");
    bool faultHit = false;
    const ErrorWord result = SaveWithWriteFailing(k, sqdBefore, sqiBefore, 500, faultHit);
    if (!faultHit) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(k, 9);
      EXPECT_EQ(WalkChains(Sqd()).problem, "");
      EXPECT_EQ(IndexRecords(Sqi()).size(), 2u);
      break;
    }
    EXPECT_EQ(result, dos::kDiskWrite);
    if (k > 6) continue;  // the base header or index was not written back
    const std::string sqd = Sqd();
    // Only the body of the reused frame may have been written.
    EXPECT_EQ(sqd.substr(0, reused + 28), sqdBefore.substr(0, reused + 28));
    EXPECT_EQ(sqd.substr(reused + 28 + 520), sqdBefore.substr(reused + 28 + 520));
    EXPECT_EQ(Sqi(), sqiBefore);
    EXPECT_EQ(WalkChains(sqd).problem, "");
  }
}

TEST_F(SquishFailedWriteTest, AFailedWriteAtTheEndOfTheDataFileIsNotLinked) {
  ASSERT_EQ(SaveNeeding(*Create(), 300), 0);
  const std::string sqdBefore = Sqd(), sqiBefore = Sqi();
  // The last frame's header, then the new frame header, message header, text.
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(testing::Message() << "write " << k << " fails");
    bool faultHit = false;
    EXPECT_EQ(SaveWithWriteFailing(k, sqdBefore, sqiBefore, 300, faultHit), dos::kDiskWrite);
    EXPECT_EQ(Sqd().substr(0, sqdBefore.size()), sqdBefore);
    EXPECT_EQ(Sqi(), sqiBefore);
  }
}

TEST_F(SquishStoreTest, StoreOperationsOnFramesAndIdentifiers) {
  auto area = Create();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Save(*area, "Sysop", "x"), 0);
  area->DeleteByIdentifier(3);
  area->FindFrom(0);
  EXPECT_EQ(area->CurrentFrameOffset(), 256);
  EXPECT_EQ(area->CurrentNameHash(), 0x007B0A60);  // NameHash("Sysop")
  EXPECT_EQ(area->HighestIdentifier(), 2);
  EXPECT_EQ(area->FirstFrameOffset(), 256);
  EXPECT_EQ(area->HighWaterMark(), 0);
  area->FindFrom(3);
  EXPECT_EQ(area->CurrentFrameOffset(), -1);
  EXPECT_EQ(area->CurrentNameHash(), 0);

  // Walking the message chain frame by frame.
  std::vector<std::uint32_t> walked;
  for (std::uint32_t ofs = 256; ofs != 0;
       ofs = static_cast<std::uint32_t>(area->NextFrameOffset())) {
    walked.push_back(ofs);
    ASSERT_TRUE(area->ReadFrameHeader(ofs));
  }
  EXPECT_EQ(walked, WalkChains(Sqd()).messages);

  // LinkFrameAfter points a frame at a new neighbour and the new one back.
  SquishFrameHeader fresh;
  ASSERT_TRUE(area->LinkFrameAfter(fresh, walked[1], 4096));
  EXPECT_EQ(fresh.prevFrame, walked[1]);
  EXPECT_EQ(U32(Sqd(), walked[1] + 4), 4096u);
  SquishFrameHeader untouched;
  EXPECT_TRUE(area->LinkFrameAfter(untouched, 0, 4096));
  EXPECT_EQ(untouched.prevFrame, 0u);
}

}  // namespace
}  // namespace msgbase::squishtest
