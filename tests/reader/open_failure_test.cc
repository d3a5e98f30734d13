// What brevmsg says when an area does not open: the meaning its owner (DOS
// or the store) gives the error word, the file or directory at fault, and for a drive that is not
// mapped the variable to set.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../msgbase/squish_test_fixture.h"
#include "../support/temp_tree.h"
#include "msgbase/message_area.h"
#include "reader/commands.h"

namespace {

struct Output {
  int code;
  std::string err;
};

// Runs count on an area that is expected not to open. Anything printed to out fails the check
// here, so callers compare just the exit code and the error text.
Output Count(const std::string& areaId) {
  reader::Options options;
  options.command = "count";
  options.areaId = areaId;
  std::ostringstream out, err;
  int code = reader::RunCommand(options, out, err);
  EXPECT_EQ(out.str(), "") << areaId;
  return {code, err.str()};
}

class OpenFailureTest : public ::testing::Test {
 protected:
  // Creates an empty base, which a test can then damage. The ASSERT macros need a void function
  // and leave just this one on failure, so the calling test goes on.
  void MakeBase(const std::string& id) {
    std::unique_ptr<msgbase::MessageArea> area;
    ASSERT_TRUE(msgbase::CreateAreaObject(area, id));
    ASSERT_EQ(area->CreateArea(0, 0), 0) << id;
  }

  testsupport::TempTree tree_;
  // Has to follow tree_, since members are initialised in the order they are declared and this one
  // reads it.
  std::string root_ = tree_.Root().string();
};

TEST_F(OpenFailureTest, EachErrorIsWordedByItsStoreAndNamesTheFile) {
  MakeBase("J" + root_ + "/nojdx");
  // With the .JHR file left in place, opening gets as far as the index, so the error names the
  // .JDX; the base that has no files at all fails on its .JHR.
  std::filesystem::remove(tree_.Root() / "nojdx.jdx");
  MakeBase("S" + root_ + "/damaged");
  // The first two bytes of the data file become 0xFF, which puts the base header size out of
  // range.
  msgbase::squishtest::PatchFile(tree_.Root() / "damaged.sqd", 0, std::string("\xFF\xFF", 2));
  // The rows for drive Q: need this variable absent, whatever the environment of the test run
  // holds.
  testsupport::ScopedVariable unmapped("BREVLIN_DRIVE_Q", nullptr);

  const struct {
    std::string area;
    std::string said;
  } cases[] = {
      {"F" + root_ + "/nonexistent/dir",
       "error 500 (the message directory does not exist): " + root_ + "/nonexistent/dir"},
      {"S" + root_ + "/missing",
       "error 100 (the index file (.SQI) could not be opened): " + root_ + "/missing.SQI"},
      {"S" + root_ + "/missing.sqd",
       "error 100 (the index file (.SQI) could not be opened): " + root_ + "/missing.SQI"},
      {"S" + root_ + "/damaged",
       "error 1001 (the base header or frame header size is out of range): " + root_ +
           "/damaged.SQD"},
      {"J" + root_ + "/nojdx", "error 2 (file not found): " + root_ + "/nojdx.JDX"},
      {"J" + root_ + "/none", "error 2 (file not found): " + root_ + "/none.JHR"},
      {"JQ:\\JAM\\PRIVATE",
       "error 15 (invalid drive)\n"
       "brevmsg: drive Q: is not mapped; set BREVLIN_DRIVE_Q to the host directory of drive Q:"},
      {"FQ:\\MAIL",
       "error 15 (invalid drive)\n"
       "brevmsg: drive Q: is not mapped; set BREVLIN_DRIVE_Q to the host directory of "
       "drive Q:"},
  };
  for (const auto& c : cases) {
    Output r = Count(c.area);
    EXPECT_EQ(r.code, reader::kExitFailure) << c.area;
    EXPECT_EQ(r.err, "brevmsg: cannot open area " + c.area + ": " + c.said + "\n");
  }
}

TEST_F(OpenFailureTest, APathLongerThanTheStoreTakesIsRefusedPlainly) {
  // A base that exists at a path the store would cut: never read as another.
  std::string deep = root_ + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  // The part after root_ is 127 characters with "/base", more than the largest limit of 124, so
  // one path is too long for each store however short the temporary directory is.
  std::filesystem::create_directories(deep);
  const struct {
    char store;
    std::size_t limit;
    const char* what;
  } cases[] = {{'F', 110, "a *.MSG directory path"},
               {'J', 124, "a JAM base path"},
               {'S', 80, "a Squish base path"}};
  for (const auto& c : cases) {
    std::string id = c.store + deep + "/base";
    Output r = Count(id);
    EXPECT_EQ(r.code, reader::kExitUsage) << id;
    // The id is shown cut to its first 40 characters, store letter included, while the length
    // leaves that letter out, hence size() - 1.
    EXPECT_EQ(r.err, "brevmsg: cannot open area " + id.substr(0, 40) + "...: the path is " +
                         std::to_string(id.size() - 1) + " characters long; " + c.what +
                         " takes at most " + std::to_string(c.limit) + "\n");
  }
}

}  // namespace
