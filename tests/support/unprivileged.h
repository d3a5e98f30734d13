// Tests run as root in CI, and permission bits do not stop root: a child
// process that is to meet them gives up root for the user nobody first.
#pragma once

namespace testsupport {

// Becomes the user nobody (its groups dropped too); true when already not
// root. False when that cannot be done, and the caller's test means nothing.
bool BecomeNobody();

}  // namespace testsupport
