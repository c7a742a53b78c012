// SPDX-License-Identifier: MIT
#pragma once

#include "cli/ListOptions.h"

namespace pellex {

// pellex-list --compare and --verify on sound options; the exit status as
// diff(1) has it: 0 nothing changed, 1 something did, 2 trouble, 130 Ctrl+C.
int runCompare(const ListOptions& o);
int runVerify(const ListOptions& o);

} // namespace pellex
