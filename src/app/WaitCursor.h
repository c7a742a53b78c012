// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace pellex {

// The wait cursor over the whole program while a long command runs, whichever
// way it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace pellex
