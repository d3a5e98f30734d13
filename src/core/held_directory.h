// A directory held open for the files in it. A message area that saves or
// reads thousands of files names each by its name in the directory alone, so
// the directory's path is resolved once, when it is opened, not once per file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace core {

class HeldDirectory {
 public:
  HeldDirectory() = default;
  HeldDirectory(HeldDirectory&& other) noexcept;
  HeldDirectory& operator=(HeldDirectory&& other) noexcept;
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  ~HeldDirectory();  // closes, the result unseen

  // Opens the directory the DOS path names; 3 when it names none. A
  // directory held before is closed first.
  platform::DosError Open(std::string_view path);
  void Close();
  bool IsOpen() const { return handle_ != platform::kNoDirectory; }
  platform::DirHandle Handle() const { return handle_; }

  // The names below are names of the directory as the host spells them (see
  // Env::OpenIn); on a directory not held every call is 103.
  platform::DosError VisitNames(std::string_view pattern,
                                const platform::Env::NameVisitor& visit) const;
  // The spelling of the entry DOS takes for `name`, in any case; 2 for none.
  platform::DosError MatchName(std::string_view name, std::string& spelled) const;
  // Whether `name` is there spelled exactly so: 0 when it is, 2 when not.
  platform::DosError LookUp(std::string_view name) const;
  // Never replaces a file: an existing target is 5.
  platform::DosError Rename(std::string_view from, std::string_view to) const;
  platform::DosError Erase(std::string_view name) const;

 private:
  platform::DirHandle handle_ = platform::kNoDirectory;
};

}  // namespace core
