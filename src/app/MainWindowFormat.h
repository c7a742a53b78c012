// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pellex {

// Points the format command at another folder for its button pictures
// ("bookopen.bmp", "bookshut.bmp") than the installed data folder; tests use it.
// An empty folder restores the installed one.
void setFormatPictureFolder(const std::string& folder);

} // namespace pellex
