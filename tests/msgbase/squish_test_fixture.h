// What the Squish tests share: a base in a temporary tree, the bytes of its
// files, and a walk of both frame chains that checks every link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../support/fault_env.h"
#include "../support/le_bytes.h"
#include "../support/temp_tree.h"
#include "core/file_layer.h"
#include "msgbase/squish_area.h"

namespace msgbase::squishtest {

using testsupport::LE16;
using testsupport::LE32;
using testsupport::U16;
using testsupport::U32;

// Overwrites bytes of a host file in place.
inline void PatchFile(const std::filesystem::path& file, std::size_t offset,
                      std::string_view bytes) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Both chains of a data file, walked from the base header. `problem` is
// empty when every next link is answered by the matching prev link, the
// chains end where the base header says, no frame is in a chain twice and
// every frame has the frame id and the type of its chain.
struct Chains {
  std::vector<std::uint32_t> messages;
  std::vector<std::uint32_t> free;
  std::string problem;
};

inline Chains WalkChains(std::string_view sqd) {
  Chains chains;
  std::set<std::uint32_t> seen;
  auto walk = [&](std::size_t firstField, std::size_t lastField, std::uint16_t type,
                  std::vector<std::uint32_t>& frames, const char* name) {
    std::uint32_t prev = 0;
    for (std::uint32_t ofs = U32(sqd, firstField); ofs != 0; ofs = U32(sqd, ofs + 4)) {
      if (ofs + 28 > sqd.size()) return chains.problem = std::string(name) + ": frame past the end";
      if (!seen.insert(ofs).second) return chains.problem = std::string(name) + ": frame twice";
      if (U32(sqd, ofs) != 0xAFAE4453) return chains.problem = std::string(name) + ": bad id";
      if (U16(sqd, ofs + 24) != type) return chains.problem = std::string(name) + ": wrong type";
      if (U32(sqd, ofs + 8) != prev) return chains.problem = std::string(name) + ": prev link";
      frames.push_back(ofs);
      prev = ofs;
    }
    if (U32(sqd, lastField) != prev) return chains.problem = std::string(name) + ": last frame";
    return std::string();
  };
  if (walk(104, 108, 0, chains.messages, "message chain").empty()) {
    walk(112, 116, 1, chains.free, "free chain");
  }
  return chains;
}

// Index records as stored: ofs, umsgid, hash.
struct StoredIndexRecord {
  std::uint32_t ofs, umsgid, hash;
};

inline std::vector<StoredIndexRecord> IndexRecords(std::string_view sqi) {
  std::vector<StoredIndexRecord> records;
  for (std::size_t at = 0; at + 12 <= sqi.size(); at += 12) {
    records.push_back({U32(sqi, at), U32(sqi, at + 4), U32(sqi, at + 8)});
  }
  return records;
}

// The texts of every message, in index order; at most `most` of them, so
// that a damaged base that reads in a circle still ends the test.
inline std::vector<std::string> AllTexts(SquishArea& area, std::size_t most = 1000000) {
  std::vector<std::string> texts;
  for (area.FindFrom(0); area.FindOk() && texts.size() < most; area.FindNext()) {
    area.ReadHeader();
    area.RewindText();
    std::string text;
    for (char c; (c = area.NextChar()) != '\0';) text += c;
    texts.push_back(text);
  }
  return texts;
}

// A base at <tree>/mail/base, named by its host path, with short retries.
class SquishTest : public ::testing::Test {
 protected:
  std::string BasePath() const { return (tree_.Root() / "mail" / "base").string(); }
  std::filesystem::path SqdPath() const { return tree_.Root() / "mail" / "base.sqd"; }
  std::filesystem::path SqiPath() const { return tree_.Root() / "mail" / "base.sqi"; }
  std::filesystem::path SqlPath() const { return tree_.Root() / "mail" / "base.sql"; }
  std::string Sqd() const { return testsupport::ReadHostFile(SqdPath()); }
  std::string Sqi() const { return testsupport::ReadHostFile(SqiPath()); }

  std::unique_ptr<SquishArea> Open() const {
    auto area = std::make_unique<SquishArea>();
    area->AssignPath(BasePath());
    EXPECT_EQ(area->OpenArea(), 0);
    return area;
  }

  std::unique_ptr<SquishArea> Create(std::uint16_t maxMsgs = 0, std::uint16_t keepDays = 0) const {
    {
      SquishArea creator;
      creator.AssignPath(BasePath());
      EXPECT_EQ(creator.CreateArea(maxMsgs, keepDays), 0);
    }
    return Open();
  }

  // A message to `to` with `text` as its text, dated 21 Dec 1995 13:45.
  static ErrorWord Save(SquishArea& area, std::string_view to, std::string_view text) {
    area.BeginNewMessage();
    area.AppendText(text);
    area.PutFromName("Brevlin");
    area.PutToName(to);
    area.PutSubject("Test");
    area.PutDateText("12-21-95");
    area.PutTimeText("13:45:00");
    return area.SaveMessage();
  }

  // A message whose frame needs exactly `need` bytes behind its frame header.
  static ErrorWord SaveNeeding(SquishArea& area, std::uint32_t need) {
    return Save(area, "Sysop", std::string(need - 238 - 1, 'x'));
  }

  // Free frames of these frame lengths, in this order in the free chain,
  // made by saving messages and deleting them; one message is kept behind
  // them. Returns the frames' offsets.
  static std::vector<std::uint32_t> MakeFreeFrames(SquishArea& area,
                                                   const std::vector<std::uint32_t>& lengths) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t length : lengths) {
      EXPECT_EQ(SaveNeeding(area, length), 0);
      ids.push_back(static_cast<std::uint32_t>(area.MsgNumber()));
    }
    EXPECT_EQ(SaveNeeding(area, 300), 0);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t id : ids) {
      area.FindFrom(static_cast<std::int32_t>(id));
      offsets.push_back(static_cast<std::uint32_t>(area.CurrentFrameOffset()));
      area.DeleteByIdentifier(id);
    }
    return offsets;
  }

  testsupport::TempTree tree_;
  testsupport::ScopedRetries retries_{{3, 1}};
};

}  // namespace msgbase::squishtest
