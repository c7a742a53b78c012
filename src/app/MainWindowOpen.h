// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <functional>

namespace pellex {

// Opens a file or folder with the desktop's default application. Replaceable, so
// that tests see what would open instead of launching anything.
using FileOpener = std::function<bool(const QUrl& url)>;
// Installs opener, which says at once whether the file opened; empty restores the
// desktop's launcher (xdg-open), whose failure the window shows when it ends.
// Returns the previous opener.
FileOpener setFileOpener(FileOpener opener);

} // namespace pellex
