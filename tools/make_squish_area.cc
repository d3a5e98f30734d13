// make_squish_area PATH [MAXMSGS KEEPDAYS]: creates an empty Squish base
// (PATH.sqd, .sqi, .sql), making missing directories, so the generator can
// post its report into it. MAXMSGS (0 = no limit) is the count the base is
// kept within; KEEPDAYS is stored for other programs. PATH is a DOS path
// (drives through BREVLIN_DRIVE_X) or a host path.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/text.h"
#include "msgbase/squish_area.h"
#include "platform/dos_error.h"

namespace {

// A number from 0 to 65535, or false.
bool ParseWord(const char* text, std::uint16_t& value) {
  std::int32_t number = 0;
  if (!core::TextToLong(text, number) || number < 0 || number > 0xFFFF) return false;
  value = static_cast<std::uint16_t>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t maxMsgs = 0;
  std::uint16_t keepDays = 0;
  if ((argc != 2 && argc != 4) ||
      (argc == 4 && !(ParseWord(argv[2], maxMsgs) && ParseWord(argv[3], keepDays)))) {
    std::fprintf(stderr,
                 "usage: make_squish_area PATH [MAXMSGS KEEPDAYS]   (base path without "
                 "extension; numbers 0 to 65535, MAXMSGS 0 = no limit)\n");
    return 2;
  }
  msgbase::SquishArea area;
  area.AssignPath(argv[1]);
  if (area.AreaExists()) {
    std::fprintf(stderr, "make_squish_area: %s.SQD exists already; the base is left as it is\n",
                 argv[1]);
    return 1;
  }
  const msgbase::ErrorWord result = area.CreateArea(maxMsgs, keepDays);
  if (result != 0) {
    const std::string meaning(platform::DosErrorMeaning(result));
    std::fprintf(stderr, "make_squish_area: cannot create the Squish base %s: error %u (%s)\n",
                 argv[1], result, meaning.c_str());
    return 1;
  }
  return 0;
}
