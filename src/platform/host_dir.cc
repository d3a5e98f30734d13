#include "platform/host_dir.h"

#include <dirent.h>

namespace platform {

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool ListHostDirectory(const std::string& dir,
                       const std::function<void(const std::string&)>& visit) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return false;
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") visit(name);
  }
  closedir(listing);
  return true;
}

}  // namespace platform
