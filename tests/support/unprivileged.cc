#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace testsupport {

bool BecomeNobody() {
  if (geteuid() != 0) return true;
  uid_t uid = 65534;  // nobody on Debian when the user database lacks it
  gid_t gid = 65534;
  if (const passwd* nobody = getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

}  // namespace testsupport
