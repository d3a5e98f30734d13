// Debian's JamNNTPd gateway as a black-box reader of JAM bases: it serves a
// base over NNTP. It listens on every address and cannot be told otherwise,
// so it runs inside a private network namespace that has only its own
// loopback; the caller talks to 127.0.0.1 there and stops the gateway by its
// process id.
#pragma once

#include <string>

#include "support/temp_tree.h"

namespace testsupport {

inline constexpr const char* kJamGateway = "/usr/sbin/jamnntpd";

// The first article of the base `basePath` as the gateway serves it (head
// and body, lines ending in LF); empty when it gave none. `skipped` tells
// why the gateway could not run here.
std::string ServedArticle(const TempTree& tree, const std::string& basePath, std::string& skipped);

}  // namespace testsupport
