#include "cli/TerminalText.h"

#include <cstdint>
#include <cwchar>

namespace pellex {

namespace {

// Length of the UTF-8 sequence at text[i] and its code point; 0 when invalid.
size_t decode(std::string_view text, size_t i, char32_t& cp) {
    const auto b = uint8_t(text[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size())
        return 0;
    cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto c = uint8_t(text[i + k]);
        if ((c & 0xc0) != 0x80)
            return 0;
        cp = cp << 6 | (c & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return 0;
    return len;
}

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
        size_t len = decode(text, i, cp);
        const bool control = len > 0 && (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f));
        if (len > 0 && !control) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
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
        size_t len = decode(text, i, cp);
        int width = 1;
        if (len == 0)
            len = 1;
        else if (cp >= 0x80)
            width = ::wcwidth(wchar_t(cp)) >= 0 ? ::wcwidth(wchar_t(cp)) : 1;
        if (used + size_t(width) > columns)
            return text.substr(0, i);
        used += size_t(width);
        i += len;
    }
    return text;
}

} // namespace pellex
