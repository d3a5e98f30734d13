// list --unread and show --unread: the messages after the pointer a BBS
// keeps for a user, in each store's own last-read file, which brevmsg
// reads and never changes.
#include <gtest/gtest.h>

#include "area_fixture.h"
#include "core/crc32.h"
#include "support/le_bytes.h"

namespace {

using readertest::Posted;

class LastReadTest : public readertest::AreaFixture {
 protected:
  // Five messages posted into a new area of the store; their numbers.
  std::vector<std::int64_t> FiveMessages(char store, std::string& area) const {
    area = NewArea(store);
    std::vector<std::int64_t> numbers;
    for (int i = 0; i < 5; ++i) {
      const Posted posted = Post(
          {area, "--from", "Ann", "--to", "All", "--subject", "Hi", "--orig", "1:2/3"}, "text\n");
      EXPECT_EQ(posted.code, 0) << posted.err;
      numbers.push_back(std::stoll(posted.out));
    }
    return numbers;
  }

  // The numbers `list` shows with the extra arguments.
  static std::vector<std::int64_t> Listed(const std::string& area,
                                          const std::vector<std::string>& extra, std::string& err,
                                          int& code) {
    std::vector<std::string> args = {"list", area};
    args.insert(args.end(), extra.begin(), extra.end());
    const readertest::Output listed = readertest::Brevmsg(args);
    code = listed.code;
    err = listed.err;
    std::vector<std::int64_t> numbers;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoll(line));
    return numbers;
  }
};

TEST_F(LastReadTest, EachStoresPointerChoosesTheMessagesAfterIt) {
  using testsupport::LE16;
  using testsupport::LE32;
  struct Case {
    char store;
    std::string user;
    std::size_t readCount;  // messages the pointer has passed
    std::string problem;    // on stderr: a warning, or the error (exit 1)
    bool fails;
  };
  const Case cases[] = {
      {'J', "Sysop Name", 3, "", false},
      {'J', "SYSOP NAME", 3, "", false},  // the CRC is of the lower-case name
      {'J', "7", 3, "", false},           // the user number the record carries
      {'J', "Nobody", 0, "keeps no last-read pointer for that name", false},
      {'S', "2", 4, "", false},
      {'S', "5", 0, "", false},  // beyond the file: nothing read
      {'S', "Sysop Name", 0, "by the user's number in the BBS's user file", true},
      {'F', "1", 2, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.store) + " " + c.user);
    std::filesystem::remove_all(tree_ / "area");
    std::string area;
    const std::vector<std::int64_t> numbers = FiveMessages(c.store, area);
    // The pointers, as a BBS writes them: JAM's record of Sysop Name (user
    // 7) and another's; Squish's and *.MSG's arrays indexed by user number.
    if (c.store == 'J') {
      tree_.WriteFile("area/base.jlr", LE32(core::NameCrc("someone else")) + LE32(9) + LE32(1) +
                                           LE32(1) + LE32(core::NameCrc("sysop name")) + LE32(7) +
                                           LE32(2) + LE32(static_cast<std::uint32_t>(numbers[2])));
    } else if (c.store == 'S') {
      tree_.WriteFile("area/base.sql",
                      LE32(0) + LE32(1) + LE32(static_cast<std::uint32_t>(numbers[3])));
    } else {
      tree_.WriteFile("area/LastRead", LE16(0) + LE16(static_cast<std::uint16_t>(numbers[1])));
    }
    const auto before = AreaFiles();
    std::string err;
    int code = 0;
    const std::vector<std::int64_t> listed = Listed(area, {"--unread", c.user}, err, code);
    EXPECT_EQ(AreaFiles(), before);
    if (c.problem.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.problem), std::string::npos) << err;
    }
    if (c.fails) {
      EXPECT_EQ(code, reader::kExitFailure);
      continue;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(listed, std::vector<std::int64_t>(numbers.begin() + c.readCount, numbers.end()));
  }
}

}  // namespace
