// The factory that turns an area identifier into an opened store object, and
// closes and destroys it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msg_dir_fixture.h"
#include "msgbase/message_area.h"
#include "msgbase/msg_dir_area.h"

namespace {

using msgbase::MessageArea;
using msgtest::AreaDir;

TEST(AreaFactory, LetterFInEitherCaseSelectsTheMsgStoreOnTheSamePath) {
  AreaDir dir;
  for (const char letter : {'F', 'f'}) {
    std::unique_ptr<MessageArea> area;
    ASSERT_TRUE(msgbase::OpenAreaById(area, letter + dir.Path().string())) << letter;
    EXPECT_NE(dynamic_cast<msgbase::MsgDirArea*>(area.get()), nullptr) << letter;
    area->BeginNewMessage();
    ASSERT_EQ(area->SaveMessage(), 0) << letter;
    EXPECT_TRUE(msgbase::CloseAreaById(area));
    EXPECT_EQ(area, nullptr);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"2.msg", "3.msg"}));
}

TEST(AreaFactory, IdentifierWithoutAStoreLetterGivesNoObject) {
  AreaDir dir;
  const std::string path = dir.Path().string();
  for (const std::string& id : {std::string(), "X" + path, "1" + path, " F" + path, path}) {
    std::unique_ptr<MessageArea> area;
    EXPECT_FALSE(msgbase::CreateAreaObject(area, id)) << id;
    EXPECT_EQ(area, nullptr) << id;
    EXPECT_FALSE(msgbase::OpenAreaById(area, id)) << id;
    EXPECT_EQ(area, nullptr) << id;
  }
}

TEST(AreaFactory, CreatingAnObjectEmptiesTheReferenceFirst) {
  AreaDir dir;
  auto area = dir.Open();
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(msgbase::CreateAreaObject(area, "Q"));
  EXPECT_EQ(area, nullptr);
}

TEST(AreaFactory, MissingDirectoryIsNotOpenedAndNotCreated) {
  testsupport::TempTree tree;
  std::unique_ptr<MessageArea> area;
  EXPECT_FALSE(msgbase::OpenAreaById(area, "F" + (tree / "missing").string()));
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(tree.Exists("missing"));

  // The object alone can be made without opening: nothing is created either.
  EXPECT_TRUE(msgbase::CreateAreaObject(area, "F" + (tree / "missing").string()));
  EXPECT_FALSE(area->AreaExists());
  msgbase::DestroyAreaObject(area);
  EXPECT_EQ(area, nullptr);
  EXPECT_FALSE(tree.Exists("missing"));
}

// The store sees at most 128 characters of the path, and the *.MSG store
// keeps 110 of them: a longer identifier names the directory they spell.
TEST(AreaFactory, LongPathIsCut) {
  testsupport::TempTree tree;
  const std::string root = tree.Root().string() + "/";
  ASSERT_LT(root.size(), 100u);
  const std::string kept = root + std::string(110 - root.size(), 'd');
  tree.MakeDir(kept.substr(root.size()));
  const std::string id = "F" + kept + std::string(200, 'x');

  std::unique_ptr<MessageArea> area;
  ASSERT_TRUE(msgbase::OpenAreaById(area, id));
  area->BeginNewMessage();
  ASSERT_EQ(area->SaveMessage(), 0);
  EXPECT_TRUE(tree.Exists(kept.substr(root.size()) + "/2.msg"));
}

TEST(AreaFactory, CloseAreaByIdOnAnEmptyReferenceIsFalse) {
  std::unique_ptr<MessageArea> area;
  EXPECT_FALSE(msgbase::CloseAreaById(area));
  msgbase::DestroyAreaObject(area);  // nothing to destroy
  EXPECT_EQ(area, nullptr);
}

// A store whose close fails, and which tells when it is destroyed.
class FailingCloseArea : public msgbase::MsgDirArea {
 public:
  explicit FailingCloseArea(bool& destroyed) : destroyed_(destroyed) {}
  ~FailingCloseArea() override { destroyed_ = true; }
  msgbase::ErrorWord DoCloseArea() override { return 5; }

 private:
  bool& destroyed_;
};

TEST(AreaFactory, FailedCloseIsReportedAndTheObjectDestroyedAllTheSame) {
  bool destroyed = false;
  std::unique_ptr<MessageArea> area = std::make_unique<FailingCloseArea>(destroyed);
  EXPECT_FALSE(msgbase::CloseAreaById(area));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(area, nullptr);
}

// Composed in a named file, so that the unsaved message is seen to go.
TEST(AreaFactory, DestroyingAnAreaThrowsAwayItsUnsavedMessage) {
  AreaDir dir;
  msgtest::ScopedComposeFile composing(msgtest::ComposeFile::kNamed);
  auto area = dir.Open();
  area->BeginNewMessage();
  area->AppendLine("never saved");
  ASSERT_FALSE(dir.Names().empty());
  EXPECT_TRUE(msgbase::CloseAreaById(area));
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
