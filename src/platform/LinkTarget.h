// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pellex {

// The target of the symbolic link at path, its bytes as stored. A path longer
// than the system takes in one call is followed a part at a time. False, with
// errno set, when path is no link or cannot be read.
bool readLinkTarget(const std::string& path, std::string& target);

} // namespace pellex
