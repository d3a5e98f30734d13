#include "reader/open_failure.h"

#include <algorithm>

#include "core/file_layer.h"
#include "core/text.h"
#include "msgbase/squish_area.h"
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

// The file of the area that the error is about, as the user named the area.
std::string FileAtFault(char store, std::string_view path, msgbase::OwnedError error) {
  const std::string base(path);
  switch (store) {
    case 'F':
      return base;
    case 'S': {
      // A base named with an extension ("NET.SQD") is the base without it.
      const std::size_t name = base.find_last_of("\\/") + 1;
      const std::string stem = base.substr(0, std::min(base.find('.', name), base.size()));
      const bool index = error.owner == msgbase::ErrorOwner::kSquish &&
                         error.code == msgbase::squish_error::kIndexOpen;
      return stem + (index ? ".SQI" : ".SQD");
    }
    case 'J':
      // The files open in this order; a missing one is the one at fault.
      if (error.code == dos::kFileNotFound || error.code == dos::kPathNotFound) {
        for (const char* extension : {".JHR", ".JDT", ".JDX"}) {
          if (!core::FileExists(base + extension)) return base + extension;
        }
      }
      return base + ".JHR, .JDT or .JDX";
    default:
      return base;
  }
}

}  // namespace

std::string PathTooLongText(std::string_view areaId) {
  const std::size_t limit = msgbase::MaxAreaPathLength(areaId);
  const std::size_t length = areaId.size() - 1;
  if (limit == 0 || length <= limit) return {};
  const char store = core::UpperCase(areaId.substr(0, 1))[0];
  const char* what = store == 'F'   ? "a *.MSG directory path"
                     : store == 'J' ? "a JAM base path"
                                    : "a Squish base path";
  return "brevmsg: cannot open area " + Shown(areaId.substr(0, 40)) + "...: the path is " +
         std::to_string(length) + " characters long; " + what + " takes at most " +
         std::to_string(limit) + "\n";
}

std::string OpenFailureText(std::string_view areaId, msgbase::OwnedError error) {
  const char store = core::UpperCase(areaId.substr(0, 1))[0];
  const std::string_view path = areaId.substr(1);
  std::string text = "brevmsg: cannot open area " + Shown(areaId) + ": ";

  // A drive that is not mapped is the cause whatever the store made of it.
  if (const char letter = platform::UnmappedDriveOf(path)) {
    return text + msgbase::ErrorWordText({msgbase::ErrorOwner::kDos, dos::kInvalidDrive}) + "\n" +
           platform::UnmappedDriveAdvice("brevmsg", letter);
  }
  return text + msgbase::ErrorWordText(error) + ": " + Shown(FileAtFault(store, path, error)) +
         "\n";
}

}  // namespace reader
