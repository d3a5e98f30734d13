// The table of the stores: the letters select them, and what it says of each
// store's files is what the store itself makes and opens.
#include "msgbase/store_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "../support/temp_tree.h"
#include "msgbase/message_area.h"

namespace {

using msgbase::StoreKind;

// The stores make their files' names in lower case.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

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
      ASSERT_TRUE(std::filesystem::remove(tree / ("base" + LowerCase(extension)))) << extension;

      area = store.make();
      area->AssignPath(path);
      const msgbase::ErrorWord code = area->OpenArea();
      ASSERT_NE(code, 0) << extension;
      EXPECT_EQ(store.fileAtFault(path, area->OperationError()), path + std::string(extension))
          << store.name << " error " << code;
    }
  }
}

// What the area finder looks for: the base file a new base is made with, or
// the numbered file a saved message gets.
TEST(StoreTable, TheBaseAndMessageFilesAreThoseTheStoreMakes) {
  for (const StoreKind& store : msgbase::Stores()) {
    testsupport::TempTree tree;
    EXPECT_NE(store.baseFile.empty(), store.messageFile.empty()) << store.name;
    const std::string path = (tree / "area").string();
    std::unique_ptr<msgbase::MessageArea> area = store.make();
    area->AssignPath(path);
    ASSERT_EQ(area->CreateArea(0, 0), 0) << store.name;
    if (!store.baseFile.empty()) {
      EXPECT_TRUE(std::filesystem::exists(path + LowerCase(store.baseFile))) << store.name;
      continue;
    }
    ASSERT_EQ(area->OpenArea(), 0) << store.name;
    area->BeginNewMessage();
    ASSERT_EQ(area->SaveMessage(), 0) << store.name;
    const std::string number = std::to_string(area->MsgNumber());
    EXPECT_TRUE(std::filesystem::exists(tree / "area" / (number + LowerCase(store.messageFile))))
        << store.name;
  }
}

TEST(StoreTable, AMessageDirectoryIsItsOwnFileAtFault) {
  const StoreKind& store = *msgbase::StoreByLetter('F');
  EXPECT_TRUE(store.openedFiles.empty());
  EXPECT_EQ(store.fileAtFault("C:\\MAIL\\NET", {msgbase::ErrorOwner::kDos, 3}), "C:\\MAIL\\NET");
}

}  // namespace
