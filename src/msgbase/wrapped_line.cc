/*
 * Classifies characters and trims finished lines for the wrapping templates.
 */
#include "msgbase/wrapped_line.h"

namespace msgbase::wrapping {

bool IsWordCharacter(char c) { return c != ' ' && !IsLineStop(static_cast<unsigned char>(c)); }

void DropTrailingBlanks(std::string& line) {
  // "ab  " keeps 2 characters; a line of blanks keeps 0.
  std::size_t kept = line.size();
  while (kept > 0 && line[kept - 1] == ' ') --kept;
  line.resize(kept);
}

}  // namespace msgbase::wrapping
