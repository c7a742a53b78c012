// SPDX-License-Identifier: MIT
#include "platform/ErrorText.h"

#include <atomic>
#include <cstring>
#include <locale.h>

namespace pellex {

namespace {

std::atomic<bool> english{false};

} // namespace

std::string errorText(int error) {
    return english.load(std::memory_order_relaxed) ? englishErrorText(error)
                                                   : std::string(std::strerror(error));
}

void setEnglishErrorTexts(bool on) {
    english.store(on, std::memory_order_relaxed);
}

std::string englishErrorText(int error) {
    // Made once and kept: a locale object is only read by strerror_l.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? std::string(::strerror_l(error, c)) : std::string(std::strerror(error));
}

} // namespace pellex
