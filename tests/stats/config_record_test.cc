/*
 * Checks the conversion between a configuration record and its fixed-size byte image, and the file
 * operations built on that image. Expected bytes are assembled by hand from the helpers below, so
 * an encoder and a decoder that share the same mistake about an offset cannot agree their way past
 * the tests. The record tests run purely in memory. The file tests each work in a temporary
 * directory made current for the test, and look at the resulting files directly as well as through
 * the loader. Failures that end the program are checked by their error code and message.
 */
#include "stats/config_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fault_env.h"
#include "support/runtime_failure.h"
#include "support/temp_tree.h"

namespace stats {
namespace {

using testsupport::ScopedCurrentDir;
using testsupport::TempTree;

// A length-prefixed string field as it stands in the file.
std::string Field(std::string_view text, std::size_t capacity) {
  // The length goes in front and zeros fill the rest, so a field takes capacity + 1 bytes whatever
  // its text: Field("Sysop", 50) is a byte 5, five letters and 45 zeros, 51 bytes in all. One byte
  // holds the length, so it cannot express more than 255.
  std::string bytes(1, static_cast<char>(text.size()));
  bytes += text;
  bytes.resize(1 + capacity, '\0');
  return bytes;
}

// Low byte first: 280 is 0x0118 and becomes the bytes 18 01.
std::string Word(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The generator's defaults as the record table places them.
std::string GeneratorDefaultBytes() {
  // The offsets in the comments follow from the sizes before them: MsgTo at 53 takes 51 bytes, so
  // MsgBasePath starts at 104. A changed capacity shifts everything after it. The reserved block
  // runs from 565 to the end at 665.
  std::string b;
  b += '\x01';                                          // 0 BbsType
  b += Field("Ostrevel BBS", 45);                       // 1 BbsName
  b += '\x02';                                          // 47 MsgFormat
  b += '\x03';                                          // 48 MsgBaseKind
  b += '\x01';                                          // 49 LastCallNode
  b += '\x00';                                          // 50 MsgPrivate
  b += '\x01';                                          // 51 SendMessage
  b += '\x01';                                          // 52 CreateFiles
  b += Field("Sysop", 50);                              // 53 MsgTo
  b += Field("J:\\JAM\\PRIVATE", 150);                  // 104 MsgBasePath
  b += Field("H:\\NEXUS\\GRAPHICS\\BREVLIN.ANS", 150);  // 255 AnsiFileName
  b += Field("H:\\NEXUS\\GRAPHICS\\BREVLIN.TXT", 150);  // 406 AsciiFileName
  b += Word(1) + Word(1) + Word(1) + Word(0);           // 557 address 1:1/1
  b += std::string(100, '\0');                          // 565 reserved
  return b;
}

std::string Bytes(const std::array<std::uint8_t, kConfigRecordSize>& record) {
  // The size is passed explicitly because the record is full of zero bytes, and the first of them
  // would otherwise end the string.
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

TEST(ConfigRecord, GeneratorDefaultsAtTheirOffsets) {
  const std::string expected = GeneratorDefaultBytes();
  // Stops the test if the hand-made table itself has the wrong length, since a comparison of
  // contents would then say little about the encoder.
  ASSERT_EQ(expected.size(), kConfigRecordSize);
  EXPECT_EQ(Bytes(EncodeConfigRecord(GeneratorDefaults())), expected);
}

TEST(ConfigRecord, SetupDefaultsSendNoMessageButCreateFiles) {
  const ConfigRecord setup = SetupDefaults();
  EXPECT_EQ(setup.BbsName, "A new Brevlin BBS");
  EXPECT_EQ(setup.MsgBaseKind, MessageBaseKind::kLocal);
  EXPECT_EQ(setup.SendMessage, 0);
  EXPECT_EQ(setup.CreateFiles, 1);
  EXPECT_EQ(setup.MsgTo, "");
  EXPECT_EQ(setup.MsgBasePath, "");
  EXPECT_EQ(setup.AnsiFileName, "C:\\NEXUS\\GRAPHICS\\BREVLIN.ANS");
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(setup.Address, (core::FidoAddress{0, 0, 0, 0}));
  const std::string bytes = Bytes(EncodeConfigRecord(setup));
  EXPECT_EQ(bytes.substr(565), std::string(100, '\0'));
}

TEST(ConfigRecord, DecodesEveryFieldFromItsOffset) {
  std::string b(kConfigRecordSize, '\0');
  b[0] = 10;
  // Each replacement is exactly as long as the range it covers (46 bytes here, 1 + 45), otherwise
  // the string would grow or shrink and all later offsets would be wrong.
  b.replace(1, 46, Field("Nexus Point", 45));
  b[47] = 3;
  b[48] = 2;
  b[49] = 42;
  b[50] = 1;
  b[51] = 0;
  b[52] = 7;
  b.replace(53, 51, Field("All", 50));
  b.replace(104, 151, Field("S:\\SQUISH\\STATS", 150));
  b.replace(255, 151, Field("a.ans", 150));
  b.replace(406, 151, Field("a.txt", 150));
  // The values exercise both bytes of a word: 280 needs the high byte, and 65535 would come out
  // negative if it were read as signed.
  b.replace(557, 8, Word(2) + Word(280) + Word(65535) + Word(7));
  const ConfigRecord r = DecodeConfigRecord(reinterpret_cast<const std::uint8_t*>(b.data()));
  EXPECT_EQ(r.BbsType, 10);
  EXPECT_EQ(r.BbsName, "Nexus Point");
  EXPECT_EQ(r.MsgFormat, MessageFormat::kSquish);
  EXPECT_EQ(r.MsgBaseKind, MessageBaseKind::kNetmail);
  EXPECT_EQ(r.LastCallNode, 42);
  EXPECT_EQ(r.MsgPrivate, 1);
  EXPECT_EQ(r.SendMessage, 0);
  EXPECT_EQ(r.CreateFiles, 7);  // values are not checked on loading
  EXPECT_EQ(r.MsgTo, "All");
  EXPECT_EQ(r.MsgBasePath, "S:\\SQUISH\\STATS");
  EXPECT_EQ(r.AnsiFileName, "a.ans");
  EXPECT_EQ(r.AsciiFileName, "a.txt");
  EXPECT_EQ(r.Address, (core::FidoAddress{2, 280, 65535, 7}));
}

TEST(ConfigRecord, OnlyTheCountedCharactersOfAStringShowAndTheRestIsKept) {
  std::string b = GeneratorDefaultBytes();
  // The literal is split after \x03 because a hex escape swallows every hex digit that follows,
  // and A to F are such digits. The parts add up to the field's 46 bytes: 1 + 10 + 35.
  b.replace(1, 46,
            "\x03"
            "ABCDEFGHIJ" +
                std::string(35, 'z'));  // length 3, junk behind
  b[600] = '\x5A';                      // reserved byte of another program
  const ConfigRecord r = DecodeConfigRecord(reinterpret_cast<const std::uint8_t*>(b.data()));
  EXPECT_EQ(r.BbsName, "ABC");
  // Comparing the whole image shows that the characters behind the counted three and the reserved
  // byte survive a decode and encode, though BbsName shows only "ABC".
  EXPECT_EQ(Bytes(EncodeConfigRecord(r)), b);
}

TEST(ConfigRecord, ALengthBeyondTheCapacityReadsAsTheCapacity) {
  std::string b = GeneratorDefaultBytes();
  b[53] = '\xFF';  // MsgTo, capacity 50
  const ConfigRecord r = DecodeConfigRecord(reinterpret_cast<const std::uint8_t*>(b.data()));
  // The length byte claims 255 but the field has room for 50, so the result is the five letters
  // plus the 45 padding zeros, and nothing from MsgBasePath behind it.
  EXPECT_EQ(r.MsgTo, "Sysop" + std::string(45, '\0'));
}

TEST(ConfigRecord, TextsAreCutToTheirCapacity) {
  ConfigRecord r = GeneratorDefaults();
  r.BbsName = std::string(60, 'N');
  r.AsciiFileName = std::string(200, 'p');
  const std::string b = Bytes(EncodeConfigRecord(r));
  // 0x2D is 45 and 0x96 below is 150: the length byte must give the cut length, not the 60 or 200
  // characters put in.
  EXPECT_EQ(b.substr(1, 46), "\x2D" + std::string(45, 'N'));
  EXPECT_EQ(b.substr(406, 151), "\x96" + std::string(150, 'p'));
  EXPECT_EQ(b[47], '\x02');  // the next fields are untouched
  EXPECT_EQ(b[557], '\x01');
}

TEST(ConfigFile, SaveWritesExactly665BytesAndLoadReadsThemBack) {
  TempTree tree;
  // Declared after the tree and therefore destroyed before it, so the directory is no longer held
  // as the current one when the tree goes.
  ScopedCurrentDir cwd(tree.Root());
  tree.WriteFile("BREVLIN.CFG", std::string(2000, 'x'));  // an older, longer file
  ConfigRecord r = GeneratorDefaults();
  r.BbsName = "Saved";
  SaveConfig(kConfigName, r);
  EXPECT_EQ(tree.ReadFile("BREVLIN.CFG").size(), kConfigRecordSize);
  // The generator's lower-case spelling names the same file.
  EXPECT_EQ(LoadConfig(kGeneratorConfigName).BbsName, "Saved");
}

// A disk that fills while the setup program saves ends it with the runtime
// error, and the configuration on disk is the old one, whole.
// Whatever step of writing the file fails (a full disk at the write, the new
// file taking the name), the name holds the old file or none, never a part,
// and no new file is left beside it.
TEST(ConfigFileFailureTest, AFailedWriteLeavesTheOldFileOrNone) {
  namespace dos = platform::dos;
  using testsupport::Op;
  // Creating and saving reach the final name by different operations, Rename and RenameReplacing,
  // so each needs its own failing case. The messages are patterns, hence the escaped parentheses.
  const struct {
    const char* name;
    bool create;  // CreateConfig where there is no file, else SaveConfig over one
    Op op;
    platform::DosError code;
    const char* message;
  } cases[] = {
      {"disk full at the first creation", true, Op::Write, dos::kDiskWrite,
       "runtime error 101 \\(disk write error\\) writing BREVLIN.CFG"},
      {"the created file cannot take the name", true, Op::Rename, dos::kAccessDenied,
       "runtime error 5 \\(access denied\\) creating BREVLIN.CFG"},
      {"disk full at a save", false, Op::Write, dos::kDiskWrite,
       "runtime error 101 \\(disk write error\\) writing BREVLIN.CFG"},
      {"the new file cannot replace the old", false, Op::RenameReplacing, dos::kAccessDenied,
       "runtime error 5 \\(access denied\\) creating BREVLIN.CFG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    ScopedCurrentDir cwd(tree.Root());
    const std::string old = GeneratorDefaultBytes();
    // Creation needs the name to be free; with a file there it would fail for that reason and not
    // for the injected one.
    if (!c.create) tree.WriteFile("BREVLIN.CFG", old);
    EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
        [&] {
          // The faults are set up inside the callable, so they cover only the operation under test
          // and not the preparation or the checks after it.
          testsupport::FaultInjectingEnv faults(platform::HostEnv());
          platform::ScopedEnv scoped(faults);
          faults.FailFrom(c.op, 1, c.code);
          if (c.create) {
            CreateConfig(kConfigName, SetupDefaults());
          } else {
            SaveConfig(kConfigName, SetupDefaults());
          }
        },
        c.code, c.message));
    if (c.create) {
      // An empty directory rules out both a partial configuration and a leftover temporary file.
      EXPECT_TRUE(std::filesystem::is_empty(tree.Root()));
    } else {
      EXPECT_EQ(tree.ReadFile("BREVLIN.CFG"), old);
      // One entry means only BREVLIN.CFG itself; an abandoned new file would make it two.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Root()),
                              std::filesystem::directory_iterator()),
                1);
    }
  }
}

TEST(ConfigFile, SaveReplacesTheFileAndCreateNeverDoes) {
  TempTree tree;
  ScopedCurrentDir cwd(tree.Root());
  // Longer than a record, so overwriting in place without shortening would leave 35 old bytes at
  // the end.
  tree.WriteFile("BREVLIN.CFG", std::string(700, 'x'));
  SaveConfig(kConfigName, GeneratorDefaults());
  EXPECT_EQ(tree.ReadFile("BREVLIN.CFG"), GeneratorDefaultBytes());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Root()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(testsupport::EndsWithRuntimeFailure(
      [&] { CreateConfig(kConfigName, SetupDefaults()); }, 5,
      "runtime error 5 \\(access denied\\) creating BREVLIN.CFG, which already exists"));
  // The refused call carried the setup defaults, which differ from the generator's, so any
  // overwriting would show here.
  EXPECT_EQ(tree.ReadFile("BREVLIN.CFG"), GeneratorDefaultBytes());
}

TEST(ConfigFile, ALongerFileIsReadAsItsFirstRecord) {
  TempTree tree;
  ScopedCurrentDir cwd(tree.Root());
  tree.WriteFile("BREVLIN.CFG", GeneratorDefaultBytes() + "trailing bytes");
  EXPECT_EQ(LoadConfig(kConfigName).BbsName, "Ostrevel BBS");
}

TEST(ConfigFileFailureTest, AShortFileEndsTheProgramWithADiskReadError) {
  TempTree tree;
  ScopedCurrentDir cwd(tree.Root());
  // One byte short of the 665 a record needs, the closest length that must still be refused.
  tree.WriteFile("BREVLIN.CFG", std::string(664, '\0'));
  EXPECT_TRUE(testsupport::EndsWithRuntimeFailure([&] { LoadConfig(kConfigName); }, 100,
                                                  "runtime error 100 .* BREVLIN.CFG"));
}

}  // namespace
}  // namespace stats
