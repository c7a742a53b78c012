// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <functional>

namespace pellex {

// Opens a file or folder with the desktop's default application. Replaceable, so
// that tests see what would open instead of launching anything.
using FileOpener = std::function<bool(const QUrl& url)>;
// Installs opener (empty: QDesktopServices::openUrl); returns the previous one.
FileOpener setFileOpener(FileOpener opener);

} // namespace pellex
