/*
 * Holds one directory handle and passes each name operation on to the current Env with it. Open
 * stores the handle, a move hands it over and Close gives it back. The name operations first check
 * that a directory is held and otherwise answer kFileNotOpen without asking the Env.
 */
#include "core/held_directory.h"

#include <utility>

namespace core {

using platform::CurrentEnv;
using platform::DosError;
namespace dos = platform::dos;

HeldDirectory::HeldDirectory(HeldDirectory&& other) noexcept
    : handle_(std::exchange(other.handle_, platform::kNoDirectory)) {}

HeldDirectory& HeldDirectory::operator=(HeldDirectory&& other) noexcept {
  // Without this test a move onto itself would close the directory and leave the object empty.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, platform::kNoDirectory);
  }
  return *this;
}

HeldDirectory::~HeldDirectory() { Close(); }

DosError HeldDirectory::Open(std::string_view path) {
  Close();
  return CurrentEnv().OpenDirectory(path, handle_);
}

void HeldDirectory::Close() {
  // The member is reset before CloseDirectory is called, so a second Close, or the destructor
  // after it, finds nothing to close.
  if (IsOpen()) CurrentEnv().CloseDirectory(std::exchange(handle_, platform::kNoDirectory));
}

DosError HeldDirectory::VisitNames(std::string_view pattern,
                                   const platform::Env::NameVisitor& visit) const {
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().VisitNamesIn(handle_, pattern, visit);
}

DosError HeldDirectory::MatchName(std::string_view name, std::string& spelled) const {
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().MatchNameIn(handle_, name, spelled);
}

DosError HeldDirectory::LookUp(std::string_view name) const {
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().LookUpNameIn(handle_, name);
}

DosError HeldDirectory::Rename(std::string_view from, std::string_view to) const {
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().RenameIn(handle_, from, to);
}

DosError HeldDirectory::Erase(std::string_view name) const {
  if (!IsOpen()) return dos::kFileNotOpen;
  return CurrentEnv().EraseIn(handle_, name);
}

}  // namespace core
