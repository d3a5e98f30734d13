// A test's own network: a process that has made a new network namespace
// (unshare(CLONE_NEWNET), which needs root) has a loopback that starts down.
#pragma once

namespace testsupport {

// Brings the loopback of this process's network namespace up; false when it
// cannot.
bool LoopbackUp();

}  // namespace testsupport
