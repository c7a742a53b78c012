// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace pellex {

enum class Glyph { ChooseDir, Format, Print, SaveAs, Exit, Program };

// A tool-button picture drawn in code: a 16 x 16 image (and its double-size twin)
// for the normal state and a greyed, embossed one for the disabled state.
QIcon glyphIcon(Glyph glyph);

} // namespace pellex
