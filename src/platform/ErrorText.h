// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pellex {

// The text of an errno value for a message the user reads: the C library's, in the
// language of its locale, unless set to English. The window program sets English
// when it has no translation for the user's language, so that the sentence around
// (then English) and the error text are in one language.
std::string errorText(int error);
void setEnglishErrorTexts(bool english);

// The English text of an errno value, for the program's own English sentences
// whatever the locale.
std::string englishErrorText(int error);

} // namespace pellex
