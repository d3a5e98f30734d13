// Empty areas of each store in a temporary tree, and messages posted into
// them with brevmsg post, read back through the store byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "brevmsg_run.h"
#include "msgbase/message_area.h"
#include "msgbase/message_header.h"
#include "msgbase/msgid_serial.h"
#include "reader/commands.h"
#include "reader/message_view.h"
#include "stats/config_record.h"
#include "support/temp_tree.h"

namespace readertest {

using Posted = Output;  // what brevmsg post printed

// What a read of the stored message gives back through the store: its
// header and its lines (control lines with their SOH) as bytes.
struct Stored {
  std::string from, to, subject;
  core::FidoAddress orig, dest;
  bool isPrivate = false, local = false;
  std::vector<std::string> control, text;
};

class AreaFixture : public ::testing::Test {
 protected:
  // An empty area of the store `letter` at area/base (*.MSG: area/).
  std::string NewArea(char letter) const {
    tree_.MakeDir("area");
    if (letter == 'F') return "F" + (tree_ / "area").string();
    const std::string id = std::string(1, letter) + (tree_ / "area" / "base").string();
    std::unique_ptr<msgbase::MessageArea> area;
    EXPECT_TRUE(msgbase::CreateAreaObject(area, id));
    EXPECT_EQ(area->CreateArea(0, 0), 0);
    msgbase::DestroyAreaObject(area);
    return id;
  }

  Posted Post(std::vector<std::string> args, const std::string& text,
              const std::string& codeset = "UTF-8") const {
    args.insert(args.begin(), "post");
    reader::Options options;
    Posted result;
    if (!reader::ParseArguments(args, options, result.err)) {
      result.code = reader::kExitUsage;
      return result;
    }
    options.post.rules.localeCodeset = codeset;
    std::istringstream in(text);
    std::ostringstream out, err;
    result.code = reader::RunPost(options.post, in, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  static Stored Read(const std::string& areaId, std::int64_t number) {
    Stored stored;
    reader::OpenResult opened = reader::OpenForReading(areaId);
    EXPECT_TRUE(opened.area) << areaId;
    if (!opened.area) return stored;
    msgbase::MessageArea& area = *opened.area;
    EXPECT_TRUE(reader::FindExactly(area, number));
    const msgbase::MessageHeader header = msgbase::ReadMessageHeader(area);
    stored.from = header.from;
    stored.to = header.to;
    stored.subject = header.subject;
    stored.orig = header.orig;
    stored.dest = header.dest;
    stored.isPrivate = header.flags.isPrivate;
    stored.local = header.flags.local;
    // The text a character at a time, apart from the store's line reading.
    area.RewindText();
    std::string bytes;
    while (!area.AtTextEnd()) {
      const char c = area.NextChar();
      if (area.AtTextEnd() && c == 0) break;
      bytes += c;
    }
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line, '\r');) {
      (line.starts_with('\x01') ? stored.control : stored.text).push_back(line);
    }
    msgbase::CloseAreaById(opened.area);
    return stored;
  }

  // Every file under the area, for "nothing was written".
  std::map<std::string, std::string> AreaFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(tree_ / "area")) {
      files[entry.path().filename()] = testsupport::ReadHostFile(entry.path());
    }
    return files;
  }

  void WriteBrevlinCfg(const std::string& bbsName, const core::FidoAddress& address) const {
    stats::ConfigRecord config = stats::GeneratorDefaults();
    config.BbsName = bbsName;
    config.Address = address;
    const auto bytes = stats::EncodeConfigRecord(config);
    tree_.WriteFile("brevlin.cfg", std::string(bytes.begin(), bytes.end()));
  }

  testsupport::TempTree tree_;
  testsupport::TempTree stateTree_;
  testsupport::ScopedCurrentDir cwd_{tree_.Root()};
  testsupport::ScopedVariable stateDir_{std::string(msgbase::kStateDirVariable),
                                        stateTree_.Root().c_str()};
};

}  // namespace readertest
