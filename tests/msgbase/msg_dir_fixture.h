// Shared by the *.MSG tests: an area directory in a temporary tree, a look at
// the names and bytes it holds, a writer of stored messages laid out field by
// field without MsgDirArea, as other programs of the BBS write them, and a
// choice of the file a new message is composed in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/fault_env.h"
#include "../support/le_bytes.h"
#include "../support/temp_tree.h"
#include "msgbase/message_area.h"
#include "platform/env.h"

namespace msgtest {

using testsupport::LE16;
using testsupport::U16;

inline void Put16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes.replace(offset, 2, LE16(value));
}

// Puts a text at a header offset; the bytes after it stay as they are (zero).
inline void PutText(std::string& bytes, std::size_t offset, std::string_view text) {
  bytes.replace(offset, text.size(), text);
}

// The header fields of a FidoNet stored message (190 bytes).
struct StoredHeader {
  std::string from;
  std::string to;
  std::string subject;
  std::string date;  // the 20-byte date field, up to its NUL
  std::uint16_t destNode = 0;
  std::uint16_t origNode = 0;
  std::uint16_t cost = 0;
  std::uint16_t origNet = 0;
  std::uint16_t destNet = 0;
  std::uint16_t destZone = 0;
  std::uint16_t origZone = 0;
  std::uint16_t destPoint = 0;
  std::uint16_t origPoint = 0;
  std::uint16_t replyTo = 0;
  std::uint16_t attributes = 0;
  std::uint16_t firstReply = 0;
};

// The header, then `text` as it stands (the caller ends it with a NUL or not).
inline std::string StoredMessage(const StoredHeader& h, std::string_view text) {
  std::string bytes(190, '\0');
  PutText(bytes, 0, h.from);
  PutText(bytes, 36, h.to);
  PutText(bytes, 72, h.subject);
  PutText(bytes, 144, h.date);
  Put16(bytes, 166, h.destNode);
  Put16(bytes, 168, h.origNode);
  Put16(bytes, 170, h.cost);
  Put16(bytes, 172, h.origNet);
  Put16(bytes, 174, h.destNet);
  Put16(bytes, 176, h.destZone);
  Put16(bytes, 178, h.origZone);
  Put16(bytes, 180, h.destPoint);
  Put16(bytes, 182, h.origPoint);
  Put16(bytes, 184, h.replyTo);
  Put16(bytes, 186, h.attributes);
  Put16(bytes, 188, h.firstReply);
  bytes += text;
  return bytes;
}

// A message with the given text and only a sender and a recipient.
inline std::string StoredText(std::string_view text) {
  StoredHeader header;
  header.from = "Someone";
  header.to = "Sysop";
  header.date = "07 Mar 96  14:05:33";
  return StoredMessage(header, text);
}

// An area directory of its own: "area" in a temporary tree.
class AreaDir {
 public:
  AreaDir() { tree_.MakeDir("area"); }

  std::filesystem::path Path() const { return tree_ / "area"; }
  std::string Id() const { return "F" + Path().string(); }
  const testsupport::TempTree& Tree() const { return tree_; }

  void Write(std::string_view name, std::string_view bytes) const {
    tree_.WriteFile("area/" + std::string(name), bytes);
  }
  std::string Read(std::string_view name) const {
    return tree_.ReadFile("area/" + std::string(name));
  }

  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<msgbase::MessageArea> Open() const {
    std::unique_ptr<msgbase::MessageArea> area;
    EXPECT_TRUE(msgbase::OpenAreaById(area, Id()));
    return area;
  }

 private:
  testsupport::TempTree tree_;
};

// The file a new message is composed in: one without a name where the file
// system has them, a named temporary file where it has not.
enum class ComposeFile { kUnnamed, kNamed };

inline const char* NameOf(ComposeFile file) {
  return file == ComposeFile::kUnnamed ? "unnamed file" : "named file";
}

// A file system without unnamed files, as NFS or CIFS is.
class NoUnnamedFilesEnv : public testsupport::ForwardingEnv {
 public:
  using ForwardingEnv::ForwardingEnv;
  platform::DosError CreateUnnamedIn(platform::DirHandle, platform::FileHandle& handle) override {
    handle = platform::kNoHandle;
    return platform::dos::kInvalidFunction;
  }
};

// Whether the host makes unnamed files in `dir`; tests of them are skipped
// on a file system that has none.
inline bool HostMakesUnnamedFilesIn(const AreaDir& dir) {
  platform::Env& env = platform::CurrentEnv();
  platform::DirHandle held = platform::kNoDirectory;
  if (env.OpenDirectory(dir.Path().string(), held) != 0) return false;
  platform::FileHandle handle = platform::kNoHandle;
  const bool made = env.CreateUnnamedIn(held, handle) == 0;
  if (made) env.Close(handle);
  env.CloseDirectory(held);
  return made;
}

// Puts the way of composing in force for a scope, over the Env in force.
class ScopedComposeFile {
 public:
  explicit ScopedComposeFile(ComposeFile file) {
    if (file == ComposeFile::kNamed) scope_.emplace(env_);
  }

 private:
  NoUnnamedFilesEnv env_{platform::CurrentEnv()};
  std::optional<platform::ScopedEnv> scope_;
};

inline constexpr ComposeFile kBothComposeFiles[] = {ComposeFile::kUnnamed, ComposeFile::kNamed};

}  // namespace msgtest
