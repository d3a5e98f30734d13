// Damaged and hostile Squish bases: reading them never leaves the buffers,
// never hangs and never crashes (run under the sanitizers too), and the
// store refuses the changes it could not make without losing messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "msgbase/squish_area.h"
#include "squish_test_fixture.h"

namespace msgbase::squishtest {
namespace {

namespace fs = std::filesystem;

// What a reader got out of a base, so that tests can compare it with what should have survived the
// damage.
struct Walk {
  int messages = 0;
  std::vector<std::string> texts;  // every character NextChar gave, per message
  std::vector<std::string> firstLines;
};

// Everything a reader does with every message, each loop bounded well above
// anything a sound base needs.
Walk ReadEverything(SquishArea& area) {
  Walk walk;
  for (area.FindFrom(0); area.FindOk() && walk.messages < 200000; area.FindNext()) {
    ++walk.messages;
    area.ReadHeader();
    FidoAddress addr;
    area.OrigAddr(addr);
    area.DestAddr(addr);
    (void)area.FromName();
    (void)area.Subject();
    (void)area.DateText();
    area.RewindText();
    std::string text;
    for (int i = 0; i < 40000 && !area.AtTextEnd(); ++i) {
      const char c = area.NextChar();
      if (c != '\0') text += c;
    }
    walk.texts.push_back(text);
    area.RewindText();
    walk.firstLines.push_back(area.NextLine(79));
    for (int i = 0; i < 40000 && !area.AtTextEnd(); ++i) area.NextTextLine(79);
  }
  area.FindAddressedFirst("Sysop", "");
  for (int i = 0; i < 10000 && area.FindAddressedOk(); ++i) area.FindAddressedNext();
  return walk;
}

class SquishDamageTest : public SquishTest {
 protected:
  // Two messages; returns their frame offsets.
  std::vector<std::uint32_t> TwoMessages() {
    auto area = Create();
    EXPECT_EQ(Save(*area, "Sysop", "first text\r"), 0);
    EXPECT_EQ(Save(*area, "Sysop", "second text\r"), 0);
    return WalkChains(Sqd()).messages;
  }

  // Replaces the index with records of 12 bytes, each holding frame offset, message id and name
  // hash. The ids run from 1, but all records share one offset, so a long index needs only one
  // real frame.
  void WriteIndex(std::uint32_t records, std::uint32_t ofs) {
    std::string index;
    for (std::uint32_t i = 1; i <= records; ++i) index += LE32(ofs) + LE32(i) + LE32(0x007B0A60);
    std::ofstream(SqiPath(), std::ios::binary) << index;
  }
};

TEST_F(SquishDamageTest, DamagedFramesReadAsEmptyOrShortMessages) {
  struct Case {
    const char* what;
    // Given the data file, the index file and the two frames.
    std::function<void(const fs::path&, const fs::path&, const std::vector<std::uint32_t>&)> damage;
    std::vector<std::string> texts;
  };
  // In the damage functions f[0] is the first message's frame and f[1] the second's. Damage to one
  // frame must leave the other message readable. An oversized msg_length alone does not empty the
  // text, while an oversized clen does.
  const Case cases[] = {
      {"frame offset past the end of the data file",
       [](const fs::path&, const fs::path& sqi, const auto&) {
         PatchFile(sqi, 0, LE32(0xFFFFFFF0));
       },
       {"", "second text\r"}},
      {"msg_length below 238",
       [](const fs::path& sqd, const fs::path&, const auto& f) {
         PatchFile(sqd, f[0] + 16, LE32(10));
       },
       {"", "second text\r"}},
      {"clen larger than the data",
       [](const fs::path& sqd, const fs::path&, const auto& f) {
         PatchFile(sqd, f[0] + 20, LE32(0xFFFFFFFF));
       },
       {"", "second text\r"}},
      {"msg_length past the end of the file",
       [](const fs::path& sqd, const fs::path&, const auto& f) {
         PatchFile(sqd, f[1] + 16, LE32(0xFFFFFFFF));
       },
       {"first text\r", "second text\r"}},
      {"the largest frame header size taken, beyond the frames",
       [](const fs::path& sqd, const fs::path&, const auto&) { PatchFile(sqd, 130, LE16(256)); },
       {"", ""}},
      // The records behind the file's are empty: they point into the base
      // header and are no messages.
      {"num_msg beyond the index records",
       [](const fs::path& sqd, const fs::path&, const auto&) { PatchFile(sqd, 4, LE32(5)); },
       {"first text\r", "second text\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto frames = TwoMessages();
    c.damage(SqdPath(), SqiPath(), frames);
    auto area = Open();
    const Walk walk = ReadEverything(*area);
    EXPECT_EQ(walk.texts, c.texts);
    // The area is closed before its files are removed, so that the next case creates its base
    // afresh.
    area.reset();
    fs::remove_all(tree_.Root() / "mail");
  }
}

TEST_F(SquishDamageTest, AnUnreadableFrameShowsNothingOfTheMessageBefore) {
  TwoMessages();
  // Index records take 12 bytes and begin with the frame offset, so byte 12 is the offset of the
  // second record.
  PatchFile(SqiPath(), 12, LE32(0x7FFFFFF0));  // the second message's frame
  auto area = Open();
  area->FindFrom(1);
  area->ReadHeader();
  EXPECT_EQ(area->ToName(), "Sysop");
  area->FindNext();
  area->ReadHeader();
  // The second message was also addressed to "Sysop", so an empty name shows that the buffer was
  // cleared and not left over from the first.
  EXPECT_EQ(area->ToName(), "");
  EXPECT_NE(area->LastError(), 0);

  // Nor is anything written there.
  const std::string before = Sqd();
  area->MarkReceived(true);
  area->RewriteHeader();
  EXPECT_EQ(Sqd(), before);
}

// A base beyond what a DOS index array held (5200) reads whole and takes a
// message; the records the save did not change stay as they were.
TEST_F(SquishDamageTest, AnIndexOf6000RecordsIsReadWholeAndKeptAsItWas) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", "the only frame\r"), 0);
  area.reset();
  WriteIndex(6000, 256);
  PatchFile(SqdPath(), 4, LE32(6000) + LE32(6000) + LE32(0) + LE32(0) + LE32(6001));
  const std::string sqiBefore = Sqi();

  area = Open();
  EXPECT_EQ(area->IndexedRecords(), 6000u);
  EXPECT_EQ(ReadEverything(*area).messages, 6000);
  ASSERT_EQ(Save(*area, "Sysop", "the 6001st"), 0);
  area.reset();
  const std::string sqi = Sqi();
  ASSERT_EQ(sqi.size(), 6001u * 12);
  EXPECT_EQ(sqi.substr(0, sqiBefore.size()), sqiBefore);
  EXPECT_EQ(U32(sqi, 6000 * 12 + 4), 6001u);
  EXPECT_EQ(U32(Sqd(), 4), 6001u);
}

TEST_F(SquishDamageTest, AFreeChainThatLoopsNeverGivesOneFrameTwice) {
  auto area = Create();
  const auto frames = MakeFreeFrames(*area, {600});
  area.reset();
  // The first save may take this frame, but its link leads back to itself, so a store that trusted
  // the link would put the second message on top of the first.
  PatchFile(SqdPath(), frames[0] + 4, LE32(frames[0]));  // next_frame: itself

  area = Open();
  ASSERT_EQ(Save(*area, "Sysop", "one\r"), 0);
  ASSERT_EQ(Save(*area, "Sysop", "two\r"), 0);
  ASSERT_EQ(Save(*area, "Sysop", "three\r"), 0);
  const auto index = IndexRecords(Sqi());
  // One message is left from MakeFreeFrames, and the three saves follow it, so index[1] is "one",
  // the save that reuses the free frame.
  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(index[1].ofs, frames[0]);
  EXPECT_NE(index[2].ofs, frames[0]);
  EXPECT_NE(index[3].ofs, index[2].ofs);
  const Walk walk = ReadEverything(*area);
  EXPECT_EQ(walk.firstLines,
            (std::vector<std::string>{std::string(300 - 239, 'x'), "one", "two", "three"}));
}

TEST_F(SquishDamageTest, AFreeChainIntoAMessageFrameIsNotFollowed) {
  auto area = Create();
  ASSERT_EQ(Save(*area, "Sysop", std::string(500, 'k')), 0);
  area.reset();
  // Offset 256 is the first frame, which holds a live message. Reusing it would overwrite the 500
  // characters checked at the end.
  PatchFile(SqdPath(), 112, LE32(256) + LE32(256));  // free_frame: the message

  area = Open();
  ASSERT_EQ(Save(*area, "Sysop", "new\r"), 0);
  EXPECT_NE(IndexRecords(Sqi()).at(1).ofs, 256u);
  EXPECT_EQ(ReadEverything(*area).texts.at(0), std::string(500, 'k'));
}

TEST_F(SquishDamageTest, ALenOfZeroMeansTheUsualBaseHeader) {
  TwoMessages();
  PatchFile(SqdPath(), 0, LE16(0));
  auto area = Open();
  EXPECT_EQ(ReadEverything(*area).messages, 2);
}

}  // namespace
}  // namespace msgbase::squishtest
