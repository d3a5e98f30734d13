// make_jam_area PATH: creates an empty JAM base (PATH.jhr, .jdt, .jdx, .jlr),
// making missing directories, so the generator can post its report into it.
// PATH is a DOS path (drives through BREVLIN_DRIVE_X) or a host path.
#include <cstdio>
#include <string>

#include "msgbase/jam_area.h"
#include "platform/dos_error.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_jam_area PATH   (base path without extension)\n");
    return 2;
  }
  msgbase::JamArea area;
  area.AssignPath(argv[1]);
  if (area.AreaExists()) {
    std::fprintf(stderr, "make_jam_area: %s.JHR exists already; the base is left as it is\n",
                 argv[1]);
    return 1;
  }
  const msgbase::ErrorWord result = area.CreateArea(0, 0);
  if (result != 0) {
    const std::string meaning(platform::DosErrorMeaning(result));
    std::fprintf(stderr, "make_jam_area: cannot create the JAM base %s: error %u (%s)\n", argv[1],
                 result, meaning.c_str());
    return 1;
  }
  return 0;
}
