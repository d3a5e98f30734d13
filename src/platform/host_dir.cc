#include "platform/host_dir.h"

#include <dirent.h>

namespace platform {

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool ListHostDirectory(const std::string& dir,
                       const std::function<void(const std::string& name, int dirFd)>& visit) {
  return ListHostEntries(
      dir, [&visit](const std::string& name, int dirFd, unsigned char) { visit(name, dirFd); });
}

bool ListHostEntries(
    const std::string& dir,
    const std::function<void(const std::string& name, int dirFd, unsigned char type)>& visit) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return false;
  const int dirFd = dirfd(listing);
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") visit(name, dirFd, item->d_type);
  }
  closedir(listing);
  return true;
}

}  // namespace platform
