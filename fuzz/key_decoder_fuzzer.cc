// The console key decoder on any bytes a terminal could send, fed one byte at
// a time or in pieces of a size the input picks. Whatever comes, the bytes it
// holds back as the start of a sequence stay few (a stream of escape
// sequences that never end is dropped, not held), and after the Esc timeout
// nothing is held at all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/sandbox.h"
#include "platform/key_decoder.h"

namespace {

// Longer than any key's sequence, with room for a UTF-8 character after it.
constexpr std::size_t kMostHeld = 40;

void Drain(platform::KeyDecoder& decoder) {
  while (decoder.HasKey()) decoder.NextKey();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  platform::KeyDecoder decoder;
  if (mode & 1) {
    const std::size_t piece = (mode >> 1) % 16 + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      decoder.Feed(bytes.substr(at, piece));
      Drain(decoder);
    }
  } else {
    for (const char byte : bytes) {
      decoder.Feed(std::string_view(&byte, 1));
      if (decoder.HeldBytes() > kMostHeld) {
        fuzzing::Finding("the key decoder holds " + std::to_string(decoder.HeldBytes()) + " bytes");
      }
      Drain(decoder);
    }
  }
  decoder.Flush();
  if (decoder.Holding()) fuzzing::Finding("the key decoder still holds bytes after the timeout");
  Drain(decoder);
  return 0;
}
