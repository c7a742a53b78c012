// SPDX-License-Identifier: MIT
// Writes src/search/CaseTables.inc: the simple case folding, lower case and
// upper case of every code point as Qt's QChar gives them, so the engine (which
// has no Qt) ignores case exactly as the window always has. Built and run by the
// pellex_case_tables target; the window's tests check the table against QChar.
//
//   pellex_write_case_tables OUTPUT
#include <QChar>
#include <QtGlobal>

#include <cstdio>
#include <vector>

namespace {

// A run of code points first, first + stride, ... last that all map by delta.
struct Run {
    char32_t first, last;
    unsigned stride;
    long delta;
};

// Runs in ascending order, never overlapping: a run by twos takes a code point
// only when the one it steps over maps to itself, so at most one run holds any
// code point between its first and last.
template <class Map> std::vector<Run> runsOf(Map map) {
    std::vector<Run> runs;
    const auto same = [&](char32_t c) { return map(c) == c; };
    for (char32_t c = 0; c <= 0x10ffff; ++c) {
        if (same(c))
            continue;
        const long delta = long(map(c)) - long(c);
        if (!runs.empty()) {
            Run& r = runs.back();
            const bool single = r.first == r.last;
            const char32_t step = c - r.last;
            if (r.delta == delta && ((single && (step == 1 || (step == 2 && same(c - 1)))) ||
                                     (!single && step == r.stride && (step == 1 || same(c - 1))))) {
                r.stride = step;
                r.last = c;
                continue;
            }
        }
        runs.push_back({c, c, 1, delta});
    }
    return runs;
}

template <class Map> void writeTable(FILE* out, const char* name, Map map) {
    const std::vector<Run> runs = runsOf(map);
    std::fprintf(out, "constexpr CaseRun %s[] = {\n", name);
    for (const Run& r : runs)
        std::fprintf(out, "    {0x%05X, 0x%05X, %u, %ld},\n", unsigned(r.first), unsigned(r.last),
                     r.stride, r.delta);
    std::fprintf(out, "};\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// SPDX-License-Identifier: MIT\n"
                 "// Written by scripts/WriteCaseTables.cpp from Qt %s (the pellex_case_tables\n"
                 "// target); do not edit. Runs of code points that map by the same delta.\n\n",
                 qVersion());
    writeTable(out, "kFoldRuns", [](char32_t c) { return QChar::toCaseFolded(c); });
    std::fprintf(out, "\n");
    writeTable(out, "kLowerRuns", [](char32_t c) { return QChar::toLower(c); });
    std::fprintf(out, "\n");
    writeTable(out, "kUpperRuns", [](char32_t c) { return QChar::toUpper(c); });
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
