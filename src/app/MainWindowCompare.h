// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QFileDialog;

namespace pellex {

// Runs the dialog Compare with Snapshot picks its file in; true when one was
// chosen. Tests put their own in.
using SnapshotDialogRunner = std::function<bool(QFileDialog& dialog)>;
// Installs runner (empty: the real dialog); returns the previous one.
SnapshotDialogRunner setSnapshotDialogRunner(SnapshotDialogRunner runner);

} // namespace pellex
