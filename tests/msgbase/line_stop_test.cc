// The search for a line's stop looks at many bytes at once: it must find
// the first of the four stops wherever it lies and whatever the length of
// the text, and pass over every byte that only shares their range (control
// bytes and characters above 127).
#include "msgbase/line_stop.h"

#include <gtest/gtest.h>

#include <string>

namespace msgbase::wrapping {
namespace {

std::size_t FirstStopByteByByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLineStop(static_cast<unsigned char>(text[i]))) return i;
  }
  return text.size();
}

TEST(LineStopTest, FindsTheFirstStopAtEveryPlaceOfEveryLength) {
  const std::string lookalikes = "\x01\x0E\x7F\x80\x8C\x8E\xC4\xFF";
  for (const char stop : {'\r', '\n', '\0', '\x8D'}) {
    for (std::size_t size = 0; size <= 150; ++size) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) {
        // Plain letters, with a byte that only looks like a stop now and then.
        text += i % 7 == 3 ? lookalikes[i % lookalikes.size()] : static_cast<char>('a' + i % 26);
      }
      for (std::size_t at = 0; at <= size; ++at) {
        std::string withStop = text;
        if (at < size) withStop[at] = stop;
        if (at + 5 < size) withStop[at + 5] = '\r';  // a later stop is not the first
        ASSERT_EQ(FindLineStop(withStop), FirstStopByteByByte(withStop))
            << "stop " << int{static_cast<unsigned char>(stop)} << " at " << at << " of " << size;
      }
    }
  }
}

}  // namespace
}  // namespace msgbase::wrapping
