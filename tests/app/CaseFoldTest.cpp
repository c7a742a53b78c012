// SPDX-License-Identifier: MIT
// The engine ignores case and decodes names without Qt; here, where Qt is at
// hand, every code point and every short byte sequence is checked against it,
// so the window and pellex-list match names exactly as the filter always has.
#include "search/CaseFold.h"
#include "search/Utf8.h"

#include <QChar>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace pellex {
namespace {

TEST(CaseFold, EveryCodePointMapsAsQtMapsIt) {
    int wrong = 0;
    for (char32_t c = 0; c <= 0x10ffff && wrong < 10; ++c) {
        const char32_t folded = QChar::toCaseFolded(c), lower = QChar::toLower(c),
                       upper = QChar::toUpper(c);
        if (foldCase(c) != folded || lowerCase(c) != lower || upperCase(c) != upper) {
            ++wrong;
            ADD_FAILURE() << std::hex << "U+" << uint32_t(c) << ": fold " << uint32_t(foldCase(c))
                          << " (Qt " << uint32_t(folded) << "), lower " << uint32_t(lowerCase(c))
                          << " (Qt " << uint32_t(lower) << "), upper " << uint32_t(upperCase(c))
                          << " (Qt " << uint32_t(upper) << ")";
        }
    }
}

// Bytes in, code points out, as QString::fromUtf8 gives them: every sequence of
// one or two bytes, every three bytes after a three-byte lead, and four bytes
// after each lead from 0xf0 up with continuations at the edges, and cut short.
TEST(CaseFold, NamesDecodeAsQtDecodesThem) {
    int wrong = 0;
    std::u32string ours;
    const auto check = [&](const std::string& bytes) {
        toCodePoints(bytes, ours);
        const QList<uint> qt = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUcs4();
        if (std::u32string(qt.begin(), qt.end()) == ours || ++wrong > 10)
            return;
        std::string hex;
        for (unsigned char b : bytes)
            hex += " " + std::to_string(b);
        ADD_FAILURE() << "bytes" << hex << ": " << ours.size() << " code points, Qt " << qt.size();
    };
    for (int a = 0; a < 256; ++a) {
        check(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b) {
            check({char(a), char(b)});
            if (a < 0xe0 || a > 0xef)
                continue;
            for (int c = 0; c < 256; ++c)
                check({char(a), char(b), char(c), 'x'});
        }
    }
    const int edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0xbf, 0xc0, 0xff};
    for (int a = 0xf0; a < 256; ++a)
        for (int b : edges)
            for (int c : edges)
                for (int d : edges) {
                    check({char(a), char(b), char(c), char(d)});
                    check({'y', char(a), char(b), char(c)});
                }
}

} // namespace
} // namespace pellex
