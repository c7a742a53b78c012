// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pellex {

// Names as they may go to a terminal: control characters (C0, DEL and C1) and
// bytes that are not UTF-8 become visible escapes (\n, \r, \t, else \ooo per
// byte), so a file name can neither move the cursor nor retitle the window.
std::string escapeControls(std::string_view text);

// The longest start of text that fits in columns terminal columns, cut at a
// character boundary. text must hold no control characters (escape it first).
std::string_view cutToColumns(std::string_view text, size_t columns);

} // namespace pellex
