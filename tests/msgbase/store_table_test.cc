// The table of the stores: the letters select them, and what it says of each
// store's files is what the store itself makes and opens.
#include "msgbase/store_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/temp_tree.h"
#include "msgbase/message_area.h"

namespace {

using msgbase::StoreKind;

TEST(StoreTable, EachLetterInEitherCaseSelectsOneStore) {
  ASSERT_EQ(msgbase::Stores().size(), 3u);
  for (const StoreKind& store : msgbase::Stores()) {
    const char lower = static_cast<char>(store.letter - 'A' + 'a');
    EXPECT_EQ(msgbase::StoreByLetter(store.letter), &store) << store.name;
    EXPECT_EQ(msgbase::StoreByLetter(lower), &store) << store.name;
    EXPECT_EQ(msgbase::StoreOfArea(std::string(1, lower) + "C:\\MAIL"), &store) << store.name;
    EXPECT_EQ(msgbase::MaxAreaPathLength(std::string(1, store.letter) + "x"), store.maxPath);
    EXPECT_NE(store.make(), nullptr) << store.name;
  }
  EXPECT_EQ(msgbase::StoreByLetter('F')->name, "*.MSG");
  EXPECT_EQ(msgbase::StoreByLetter('J')->name, "JAM");
  EXPECT_EQ(msgbase::StoreByLetter('S')->name, "Squish");
  for (const char letter : {'\0', 'X', 'q', '1', ' '}) {
    EXPECT_EQ(msgbase::StoreByLetter(letter), nullptr) << int{letter};
  }
  EXPECT_EQ(msgbase::StoreOfArea(""), nullptr);
  EXPECT_EQ(msgbase::StoreOfArea(" F/mail"), nullptr);
}

// For every file OpenArea opens: a base without it does not open, and the
// table names that very file as the one at fault.
TEST(StoreTable, TheFileAtFaultIsTheOpenedFileThatIsMissing) {
  for (const StoreKind& store : msgbase::Stores()) {
    for (const std::string_view extension : store.openedFiles) {
      testsupport::TempTree tree;
      const std::string path = (tree / "base").string();
      std::unique_ptr<msgbase::MessageArea> area = store.make();
      area->AssignPath(path);
      ASSERT_EQ(area->CreateArea(0, 0), 0) << store.name;
      area.reset();
      std::string lower(extension);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ASSERT_TRUE(std::filesystem::remove(tree / ("base" + lower))) << extension;

      area = store.make();
      area->AssignPath(path);
      const msgbase::ErrorWord code = area->OpenArea();
      ASSERT_NE(code, 0) << extension;
      EXPECT_EQ(store.fileAtFault(path, area->Owned(code)), path + std::string(extension))
          << store.name << " error " << code;
    }
  }
}

TEST(StoreTable, AMessageDirectoryIsItsOwnFileAtFault) {
  const StoreKind& store = *msgbase::StoreByLetter('F');
  EXPECT_TRUE(store.openedFiles.empty());
  EXPECT_EQ(store.fileAtFault("C:\\MAIL\\NET", {msgbase::ErrorOwner::kDos, 3}), "C:\\MAIL\\NET");
}

}  // namespace
