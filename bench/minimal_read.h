// The least honest work a reader of a JAM or Squish base must do to read
// every message: its index, each header and the names and subject in it,
// each text through 64 KiB windows with the line ends found by memchr. The
// yardstick the store's reading is held to, written here from the file
// layouts alone and sharing no code with the store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// What a minimal read saw, counted as the store's reading is counted: the
// messages, and the bytes of the text lines (one more for each line end)
// apart from control lines (SOH first).
struct MinimalRead {
  int messages = 0;
  std::uint64_t textBytes = 0;
};

// How the lines are taken: views into the window (a line that spans two
// windows is put together in a buffer), or a new std::string each.
enum class MinimalLines { kViews, kStrings };

// `files` are the base's files (BaseFiles), told apart by their extensions
// in either case.
MinimalRead MinimalReadJam(const std::vector<std::filesystem::path>& files, MinimalLines lines);
MinimalRead MinimalReadSquish(const std::vector<std::filesystem::path>& files, MinimalLines lines);

}  // namespace bench
