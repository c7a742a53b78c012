// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pellex {

// The folder of the installed data (help texts, button pictures): share/pellex
// beside the bin/ folder that holds the running program. The build tree has the
// same layout, so the program finds its data when run from there too.
std::string dataDir();
// DataDir() + "/" + name.
std::string dataFile(const std::string& name);
// A program the installed programs run themselves: libexec/pellex/name beside bin/.
std::string libexecFile(const std::string& name);

} // namespace pellex
