// SPDX-License-Identifier: MIT
#include "cli/TerminalText.h"

#include "search/Utf8.h"

#include <cstdint>
#include <cwchar>

namespace pellex {

namespace {

// Makes text fit for a terminal line, first by replacing control characters and invalid bytes with
// visible escapes, then by cutting the result to a column width. The escaping has to come first,
// since cutting may split an escape but counts on there being no control characters. Both walk the
// text one UTF-8 character at a time, and take a byte that does not decode as one unit. Octal
// escapes have three digits for each byte, so 0x1b becomes \033.
void appendOctal(std::string& out, uint8_t b) {
    out += '\\';
    out += char('0' + (b >> 6));
    out += char('0' + ((b >> 3) & 7));
    out += char('0' + (b & 7));
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = decodeUtf8(text, i, cp);
        const bool control = len > 0 && (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f));
        if (len > 0 && !control) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        // An undecodable byte is passed over singly, so the loop moves on and decoding resumes at
        // the next byte.
        if (len == 0)
            len = 1;
        if (cp == '\n')
            out += "\\n";
        else if (cp == '\r')
            out += "\\r";
        else if (cp == '\t')
            out += "\\t";
        else
            for (size_t k = 0; k < len; ++k)
                appendOctal(out, uint8_t(text[i + k]));
        i += len;
    }
    return out;
}

std::string_view cutToColumns(std::string_view text, size_t columns) {
    size_t used = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = decodeUtf8(text, i, cp);
        int width = 1;
        if (len == 0)
            len = 1;
        else if (cp >= 0x80)
            width = ::wcwidth(wchar_t(cp)) >= 0 ? ::wcwidth(wchar_t(cp)) : 1;
        // A character two columns wide is left out whole when only one column remains, while one
        // of width 0 still fits in a full line.
        if (used + size_t(width) > columns)
            return text.substr(0, i);
        used += size_t(width);
        i += len;
    }
    return text;
}

} // namespace pellex
