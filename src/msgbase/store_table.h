// What the programs know of each store, in one table: the letter that
// selects it in an area identifier, its name, the longest path it takes, the
// file that shows a base of it in a directory, the files its OpenArea opens,
// which file a failed open is about, how its area object is made, and what
// its own error words mean. The programs ask this table; none of them knows
// a store by its letter.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "msgbase/message_area.h"

namespace msgbase {

struct StoreKind {
  char letter;            // the area identifier's first character, upper case
  std::string_view name;  // "*.MSG", "JAM", "Squish"
  // How a message names the path the identifier gives: "a JAM base path".
  std::string_view pathNoun;
  // The longest path the store takes; the rest of a longer one is cut off.
  std::size_t maxPath;
  // The extension of the file whose name, without it, is a base's path
  // (".JHR"); none for a store that is a directory.
  std::string_view baseFile;
  // The extension of the numbered files of a store that is a directory, one
  // message each (".MSG"); none for the other stores.
  std::string_view messageFile;
  // The extensions of the files OpenArea opens, in the order it opens them,
  // each added to the base path; none for a store that is a directory.
  std::span<const std::string_view> openedFiles;
  // The file or directory of the area at `path` (as the user named it) that
  // `error`, returned by OpenArea, is about.
  std::string (*fileAtFault)(std::string_view path, OwnedError error);
  // A new area object of the store, with no path assigned.
  std::unique_ptr<MessageArea> (*make)();
  // Who the store's own error words belong to, and what each means; an
  // empty meaning for a word the store does not make (it is DOS's then).
  ErrorOwner owner;
  std::string_view (*errorMeaning)(ErrorWord code);
};

// Every store, *.MSG, JAM and Squish.
std::span<const StoreKind> Stores();

// The store of the letter, in either case; none for another letter.
const StoreKind* StoreByLetter(char letter);
// The store the identifier's first character selects; none for an empty
// identifier or another letter.
const StoreKind* StoreOfArea(std::string_view id);

}  // namespace msgbase
