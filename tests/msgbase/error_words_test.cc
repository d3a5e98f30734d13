#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/fault_env.h"
#include "../support/temp_tree.h"
#include "msgbase/jam_area.h"
#include "msgbase/message_area.h"
#include "msgbase/msg_dir_area.h"
#include "msgbase/squish_area.h"

namespace msgbase {
namespace {

namespace dos = platform::dos;

TEST(ErrorWordTextTest, EachOwnerGivesItsOwnMeaning) {
  struct Case {
    OwnedError error;
    std::string text;
  } cases[] = {
      {{ErrorOwner::kDos, dos::kFileNotFound}, "error 2 (file not found)"},
      {{ErrorOwner::kDos, dos::kAccessDenied}, "error 5 (access denied)"},
      {{ErrorOwner::kDos, dos::kDiskRead}, "error 100 (disk read error)"},
      {{ErrorOwner::kDos, 4711}, "error 4711 (unknown error)"},
      // The same numbers, owned by a store, mean what the store says.
      {{ErrorOwner::kSquish, squish_error::kNotLocked},
       "error 5 (the base's lock was not obtained)"},
      {{ErrorOwner::kSquish, squish_error::kIndexOpen},
       "error 100 (the index file (.SQI) could not be opened)"},
      {{ErrorOwner::kSquish, squish_error::kAreaOpen}, "error 176 (the base is open)"},
      {{ErrorOwner::kSquish, squish_error::kIndexPosition},
       "error 300 (the index file could not be positioned or cut)"},
      {{ErrorOwner::kSquish, squish_error::kHeaderSize},
       "error 1001 (the base header or frame header size is out of range)"},
      {{ErrorOwner::kSquish, squish_error::kIndexFull},
       "error 1002 (the base holds as many messages as its data file's offsets reach)"},
      {{ErrorOwner::kMsgDir, kMsgAreaNotMade}, "error 1 (the message directory could not be made)"},
      {{ErrorOwner::kMsgDir, kMsgAreaMissing}, "error 500 (the message directory does not exist)"},
      {{ErrorOwner::kMsgDir, kMsgFileMissing}, "error 200 (no message file has that number)"},
      {{ErrorOwner::kMsgDir, kMsgFileUnopenable}, "error 1000 (the message file cannot be opened)"},
      {{ErrorOwner::kMsgDir, kMsgNoTempName},
       "error 1001 (no temporary file could be made in the directory)"},
      {{ErrorOwner::kMsgDir, kMsgTempUnopenable},
       "error 1002 (the temporary file cannot be opened)"},
      {{ErrorOwner::kMsgDir, kMsgNumbersExhausted},
       "error 1003 (every message number up to 31999 is taken)"},
      // A store passes DOS codes on: a number it has no meaning for is DOS's.
      {{ErrorOwner::kSquish, dos::kLockViolation}, "error 33 (lock violation)"},
      {{ErrorOwner::kMsgDir, dos::kDiskWrite}, "error 101 (disk write error)"},
      {{ErrorOwner::kJam, dos::kDiskRead}, "error 100 (disk read error)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorWordText(c.error), c.text);
}

// The owner travels with the word from the area that gave it: a store's own
// code is the store's, a code passed on from the file layer stays DOS's.
TEST(ErrorWordTextTest, AnAreaOwnsOnlyTheCodesItMadeItself) {
  testsupport::TempTree tree;
  const std::string missing = (tree.Root() / "missing").string();
  struct Case {
    std::unique_ptr<MessageArea> area;
    std::string text;
  } cases[] = {
      {std::make_unique<SquishArea>(), "error 100 (the index file (.SQI) could not be opened)"},
      {std::make_unique<MsgDirArea>(), "error 500 (the message directory does not exist)"},
      {std::make_unique<JamArea>(), "error 2 (file not found)"},
  };
  for (Case& c : cases) {
    c.area->AssignPath(missing);
    EXPECT_NE(c.area->OpenArea(), 0);
    EXPECT_EQ(ErrorWordText(c.area->OperationError()), c.text);
  }
}

// The owner is that of the operation's own failure: after the store's own
// 100 (its index did not open), a disk read error 100 met by a later open
// of the same object is DOS's, and a success leaves no error behind.
TEST(ErrorWordTextTest, ALaterDosCodeOfTheSameNumberIsDos) {
  testsupport::TempTree tree;
  SquishArea squish;
  squish.AssignPath((tree.Root() / "missing").string());
  ASSERT_EQ(squish.OpenArea(), squish_error::kIndexOpen);
  EXPECT_EQ(squish.OperationError().owner, ErrorOwner::kSquish);

  const std::string base = (tree.Root() / "base").string();
  {
    SquishArea creator;
    creator.AssignPath(base);
    ASSERT_EQ(creator.CreateArea(0, 0), 0);
  }
  squish.AssignPath(base);
  {
    testsupport::FaultInjectingEnv faults(platform::CurrentEnv());
    platform::ScopedEnv scoped(faults);
    faults.FailFrom(testsupport::Op::Read, 1, dos::kDiskRead);
    ASSERT_EQ(squish.OpenArea(), dos::kDiskRead);
  }
  EXPECT_EQ(ErrorWordText(squish.OperationError()), "error 100 (disk read error)");
  ASSERT_EQ(squish.OpenArea(), 0);
  EXPECT_EQ(squish.OperationError().code, 0);
}

}  // namespace
}  // namespace msgbase
