/*
 * Builds the texts brevmsg shows when an area cannot be opened or needs a warning; it returns
 * strings and leaves the printing to the caller. An area identifier is one store letter followed
 * by a path, and the letter selects the StoreKind that supplies the path limit, its wording and
 * the file to blame. Whatever the user or the directory named goes through ShownArgument before it
 * is quoted.
 */
#include "reader/open_failure.h"

#include "msgbase/store_table.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/env.h"
#include "reader/charset.h"
#include "reader/display_text.h"

namespace reader {

namespace {

namespace dos = platform::dos;

}  // namespace

std::string NotAnAreaText(std::string_view areaId) {
  return "brevmsg: " + ShownArgument(areaId) +
         ": an area begins with F (*.MSG), J (JAM) or S (Squish), followed by its path\n";
}

std::string TwinSpellingWarnings(const msgbase::MessageArea& area) {
  std::string text;
  for (const std::string& twin : msgbase::AreaTwinSpellings(area)) {
    text += "brevmsg: warning: " + ShownArgument(twin) +
            "; other programs may use the other: remove or merge one of them\n";
  }
  return text;
}

std::string PathTooLongText(std::string_view areaId) {
  const msgbase::StoreKind* store = msgbase::StoreOfArea(areaId);
  // The store letter does not count towards the limit: an identifier of 131 characters has a path
  // of 130, which is refused where maxPath is 124.
  if (!store || areaId.size() - 1 <= store->maxPath) return {};
  return "brevmsg: cannot open area " + ShownArgument(areaId.substr(0, 40)) + "...: the path is " +
         std::to_string(areaId.size() - 1) + " characters long; " + std::string(store->pathNoun) +
         " takes at most " + std::to_string(store->maxPath) + "\n";
}

std::string OpenFailureText(std::string_view areaId, msgbase::OwnedError error) {
  const msgbase::StoreKind* store = msgbase::StoreOfArea(areaId);
  // The identifier must not be empty, since substr(1) throws on an empty view.
  const std::string_view path = areaId.substr(1);
  std::string text = "brevmsg: cannot open area " + ShownArgument(areaId) + ": ";

  // A drive that is not mapped is the cause whatever the store made of it.
  if (const char letter = platform::UnmappedDriveOf(path)) {
    // The store's own error word is dropped here and DOS's invalid drive told instead.
    return text + msgbase::ErrorWordText({msgbase::ErrorOwner::kDos, dos::kInvalidDrive}) + "\n" +
           platform::UnmappedDriveAdvice("brevmsg", letter);
  }
  const std::string atFault = store ? store->fileAtFault(path, error) : std::string(path);
  return text + msgbase::ErrorWordText(error) + ": " + ShownArgument(atFault) + "\n";
}

}  // namespace reader
