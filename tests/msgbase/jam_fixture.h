// Shared by the JAM tests: a base in a temporary directory that is also the
// current directory (where the spill file goes), a fixed clock, little-endian
// field helpers, and a writer of raw JAM files laid out field by field
// without JamArea, for bases that other programs wrote or that are damaged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../support/fault_env.h"
#include "../support/le_bytes.h"
#include "../support/temp_tree.h"
#include "msgbase/jam_area.h"

namespace jamtest {

using testsupport::LE16;
using testsupport::LE32;
using testsupport::U16;
using testsupport::U32;

inline void Put32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  bytes.replace(offset, 4, LE32(value));
}

struct RawSubfield {
  std::uint16_t loId = 0;
  std::string data;
  bool operator==(const RawSubfield&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RawSubfield& field) {
  return out << "{" << field.loId << ", \"" << field.data << "\"}";
}

// LoID, HiID 0, DatLen, data.
inline std::string SubfieldBytes(const RawSubfield& field) {
  return LE16(field.loId) + LE16(0) + LE32(static_cast<std::uint32_t>(field.data.size())) +
         field.data;
}

// The subfields of the message header at `at` of a header file's bytes.
inline std::vector<RawSubfield> SubfieldsAt(std::string_view jhr, std::size_t at) {
  std::vector<RawSubfield> fields;
  std::size_t p = at + 76;
  const std::size_t end = p + U32(jhr, at + 8);
  while (p < end) {
    std::uint32_t length = U32(jhr, p + 4);
    fields.push_back({U16(jhr, p), std::string(jhr.substr(p + 8, length))});
    p += 8 + length;
  }
  return fields;
}

// A message as another program might have written it.
struct RawMessage {
  std::vector<RawSubfield> subfields;
  std::string text;
  std::uint32_t attribute = 0;
  std::uint32_t dateWritten = 0;
  std::optional<std::uint32_t> userCrc;  // index record; default: CRC of "sysop"
  std::uint32_t replyTo = 0;
  std::uint32_t firstReply = 0;
  std::uint32_t nextReply = 0;
  std::uint32_t cost = 0;
};

inline constexpr std::uint32_t kSysopCrc = 0x754FADB6;  // NameCrc of "Sysop"

struct RawBase {
  std::string jhr, jdt, jdx;
};

// Header block (BaseMsgNum `base`), then each message: fixed header and
// subfields in .JHR, text in .JDT, index record in .JDX.
inline RawBase BuildRawBase(const std::vector<RawMessage>& messages, std::uint32_t base = 1) {
  RawBase files;
  files.jhr = std::string("JAM\0", 4) + LE32(0) +
              LE32(static_cast<std::uint32_t>(messages.size())) +
              LE32(static_cast<std::uint32_t>(messages.size())) + LE32(0xFFFFFFFF) + LE32(base);
  files.jhr.resize(1024, '\0');
  std::uint32_t number = base;
  for (const RawMessage& message : messages) {
    std::string subfields;
    for (const RawSubfield& field : message.subfields) subfields += SubfieldBytes(field);
    std::string header =
        std::string("JAM\0", 4) + LE16(1) + LE16(0) +
        LE32(static_cast<std::uint32_t>(subfields.size())) + LE32(0) + LE32(0xFFFFFFFF) +
        LE32(0xFFFFFFFF) + LE32(message.replyTo) + LE32(message.firstReply) +
        LE32(message.nextReply) + LE32(message.dateWritten) + LE32(0) + LE32(0) + LE32(number) +
        LE32(message.attribute) + LE32(0) + LE32(static_cast<std::uint32_t>(files.jdt.size())) +
        LE32(static_cast<std::uint32_t>(message.text.size())) + LE32(0xFFFFFFFF) +
        LE32(message.cost);
    files.jdx += LE32(message.userCrc.value_or(kSysopCrc)) +
                 LE32(static_cast<std::uint32_t>(files.jhr.size()));
    files.jhr += header + subfields;
    files.jdt += message.text;
    ++number;
  }
  return files;
}

class JamTest : public ::testing::Test {
 protected:
  JamTest() : cwd_(tree_.Root()), clock_(platform::HostEnv()), env_(clock_) {
    // Saturday March 14, 2026, 15:09:27 (DOS keeps 15:09:26).
    clock_.SetNow({2026, 3, 14, 6, 15, 9, 27, 0});
  }

  std::string BasePath() const { return (tree_.Root() / "private").string(); }
  std::string File(std::string_view extension) const {
    return tree_.ReadFile("private." + std::string(extension));
  }
  void PutFile(std::string_view extension, std::string_view bytes) const {
    tree_.WriteFile("private." + std::string(extension), bytes);
  }
  void PutRawBase(const RawBase& files) const {
    PutFile("jhr", files.jhr);
    PutFile("jdt", files.jdt);
    PutFile("jdx", files.jdx);
    PutFile("jlr", "");
  }
  // Names in the base's directory, which is also the current directory.
  std::set<std::string> DirectoryNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Root())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Empties the base's directory, which stays the current directory.
  void ClearDirectory() const {
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Root())) {
      std::filesystem::remove_all(entry.path());
    }
  }

  std::unique_ptr<msgbase::JamArea> OpenBase() const {
    auto area = std::make_unique<msgbase::JamArea>();
    area->AssignPath(BasePath());
    EXPECT_EQ(area->OpenArea(), 0);
    return area;
  }
  std::unique_ptr<msgbase::JamArea> NewBase() const {
    msgbase::JamArea creator;
    creator.AssignPath(BasePath());
    EXPECT_EQ(creator.CreateArea(0, 0), 0);
    return OpenBase();
  }

  // Every character of the current message, control lines first.
  static std::string AllText(msgbase::JamArea& area) {
    std::string text;
    area.RewindText();
    for (int i = 0; i < 10000000 && !area.AtTextEnd(); ++i) text += area.NextChar();
    return text;
  }
  // The area's text of the current message as lines, control lines first.
  static std::vector<std::string> AllLines(msgbase::JamArea& area, std::uint16_t maxLen = 79) {
    std::vector<std::string> lines;
    area.RewindText();
    // Bounded: a reader that stops making progress fails here, not forever.
    for (int i = 0; i < 100000 && !area.AtTextEnd(); ++i) lines.push_back(area.NextLine(maxLen));
    EXPECT_TRUE(area.AtTextEnd()) << "the reader stopped making progress";
    return lines;
  }

  testsupport::TempTree tree_;
  testsupport::ScopedCurrentDir cwd_;
  testsupport::FakeClockEnv clock_;
  platform::ScopedEnv env_;
};

}  // namespace jamtest
