// SPDX-License-Identifier: MIT
#include "cli/TerminalText.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace pellex;

namespace {

// Runs tables of byte strings through escapeControls and cutToColumns and compares the results
// byte for byte. The first table expects each control byte, and each byte that is not part of a
// complete UTF-8 character, as a backslash escape. The second expects the longest run of whole
// characters that fits the column count.
TEST(TerminalText, ControlCharactersAndStrayBytesBecomeEscapes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain/caf\xc3\xa9 \xe2\x82\xac", "plain/caf\xc3\xa9 \xe2\x82\xac"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b]0;title\x07\x1b[2J", "\\033]0;title\\007\\033[2J"},
        {"del\x7f", "del\\177"},
        {"c1 \xc2\x9b csi", "c1 \\302\\233 csi"}, // U+009B, a one-character CSI
        {"bad\xff\xfe", "bad\\377\\376"},
        {"cut\xe2\x82", "cut\\342\\202"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeControls(c.in), c.out);
}

TEST(TerminalText, CutsAtACharacterBoundaryWithinTheWidth) {
    // The C library decodes multibyte characters by LC_CTYPE, and a program starts in the "C"
    // locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const struct {
        std::string in;
        // Terminal columns, not bytes: "ab€cd" cut to 3 keeps five bytes.
        size_t columns;
        std::string out;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 10, "abc"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9"}, // two-byte characters
        {"ab\xe2\x82\xac"
         "cd",
         3, "ab\xe2\x82\xac"},                             // never half a euro sign
        {"a\xe4\xb8\xad\xe4\xb8\xad", 4, "a\xe4\xb8\xad"}, // wide: two columns each
        {"a\xe4\xb8\xad", 2, "a"},
        {"x\xffy", 2, "x\xff"}, // a stray byte: one column
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutToColumns(c.in, c.columns), c.out) << c.in << " " << c.columns;
}

} // namespace
