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

// Text the user gave, shown back to them.
std::string Shown(std::string_view text) {
  return TerminalText(MessageCharset::Utf8().Decode(text));
}

}  // namespace

std::string PathTooLongText(std::string_view areaId) {
  const msgbase::StoreKind* store = msgbase::StoreOfArea(areaId);
  if (!store || areaId.size() - 1 <= store->maxPath) return {};
  return "brevmsg: cannot open area " + Shown(areaId.substr(0, 40)) + "...: the path is " +
         std::to_string(areaId.size() - 1) + " characters long; " + std::string(store->pathNoun) +
         " takes at most " + std::to_string(store->maxPath) + "\n";
}

std::string OpenFailureText(std::string_view areaId, msgbase::OwnedError error) {
  const msgbase::StoreKind* store = msgbase::StoreOfArea(areaId);
  const std::string_view path = areaId.substr(1);
  std::string text = "brevmsg: cannot open area " + Shown(areaId) + ": ";

  // A drive that is not mapped is the cause whatever the store made of it.
  if (const char letter = platform::UnmappedDriveOf(path)) {
    return text + msgbase::ErrorWordText({msgbase::ErrorOwner::kDos, dos::kInvalidDrive}) + "\n" +
           platform::UnmappedDriveAdvice("brevmsg", letter);
  }
  const std::string atFault = store ? store->fileAtFault(path, error) : std::string(path);
  return text + msgbase::ErrorWordText(error) + ": " + Shown(atFault) + "\n";
}

}  // namespace reader
