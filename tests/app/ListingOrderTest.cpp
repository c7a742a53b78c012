// SPDX-License-Identifier: MIT
#include "app/ListingOrder.h"

#include <QCollator>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace pellex {
namespace {

// A small listing: two directories with files and sub-totals, then a one-level
// part with a sub-directory line.
struct Fixture {
    ListingStore store;
    void add(RowKind kind, std::string path, std::string size = "", std::string checksum = "") {
        store.append({path, "", "", "", "", "", size, checksum}, kind);
    }
    Fixture() {
        add(RowKind::Directory, "/d/");                    // 0
        add(RowKind::File, "/d/b.txt", "300", "9f00");     // 1
        add(RowKind::File, "/d/a.pdf", "20", "a1ff");      // 2
        add(RowKind::File, "/d/c.txt", "1000");            // 3: its checksum not made
        add(RowKind::SubTotal, "Sub Total = 1320 Bytes");  // 4
        add(RowKind::Directory, "/d/e/");                  // 5
        add(RowKind::File, "/d/e/z.pdf", "5", "0b");       // 6
        add(RowKind::File, "/d/e/y.pdf", "Unknown", "10"); // 7
        add(RowKind::SubTotal, "Sub Total = 5 Bytes");     // 8
        add(RowKind::Directory, "/f/");                    // 9
        add(RowKind::File, "x.txt", "7");                  // 10
        add(RowKind::SubDir, "--> sub");                   // 11
        add(RowKind::File, "w.txt", "7");                  // 12
    }
};

Selection selection(const std::string& expression) {
    Selection s;
    SelectionError error;
    EXPECT_TRUE(s.parse(expression, error)) << describe(error);
    return s;
}

TEST(ListingOrder, FilterKeepsMatchingFilesAndTheirHeadingsOnly) {
    Fixture f;
    EXPECT_EQ(filteredRows(f.store, selection("*.txt"), "/"),
              (std::vector<uint32_t>{0, 1, 3, 9, 10, 12}));
    EXPECT_EQ(filteredRows(f.store, selection("z"), "/"), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(filteredRows(f.store, selection("sub"), "/"), std::vector<uint32_t>{});
    EXPECT_EQ(filteredRows(f.store, selection("e"), "/"), std::vector<uint32_t>{}); // not the path
}

TEST(ListingOrder, SortingMovesFilesWithinTheirRunsOnly) {
    Fixture f;
    struct Case {
        Column column;
        Qt::SortOrder order;
        std::vector<uint32_t> rows;
    };
    const Case cases[] = {
        {Column::SizeByte, Qt::AscendingOrder, {0, 2, 1, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12}},
        {Column::SizeByte, Qt::DescendingOrder, {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {Column::Path, Qt::AscendingOrder, {0, 2, 1, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12}},
        {Column::Path, Qt::DescendingOrder, {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Every value equal: walk order, both ways.
        {Column::Written, Qt::AscendingOrder, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {Column::Written, Qt::DescendingOrder, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Hex digits in text order, a file without a checksum first.
        {Column::Checksum, Qt::AscendingOrder, {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {Column::Checksum, Qt::DescendingOrder, {0, 2, 1, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.column) << " " << c.order);
        std::vector<uint32_t> rows = allRows(f.store);
        sortFileRows(f.store, rows, c.column, c.order);
        EXPECT_EQ(rows, c.rows);
    }
    // A filtered order sorts the same way: the runs are those of the rows kept.
    std::vector<uint32_t> rows = filteredRows(f.store, selection("*.txt"), "/");
    sortFileRows(f.store, rows, Column::SizeByte, Qt::DescendingOrder);
    EXPECT_EQ(rows, (std::vector<uint32_t>{0, 3, 1, 9, 10, 12}));
}

// Patterns that kept a backtracking matcher busy for minutes, on the listings
// that showed it: here they end as fast as any pattern does, with the right rows.
TEST(ListingOrder, PatternsThatMadeBacktrackingExplodeFinishOnLargeListings) {
    struct Case {
        QString filter;
        std::string name;     // many files of this name, which does not match
        std::string matching; // one file that does
        size_t files;
    };
    QString manyStars;
    for (int i = 0; i < 30; ++i)
        manyStars += QStringLiteral("*é");
    for (int i = 0; i < 6; ++i)
        manyStars += QStringLiteral("*0");
    std::string sixtyE;
    for (int i = 0; i < 60; ++i)
        sixtyE += "É";
    const Case cases[] = {
        {QStringLiteral("[^x]*a*a*a*a*0*0*0*0*0*0"), std::string(60, 'a'),
         std::string(60, 'a') + "000000", 1000},
        {manyStars, sixtyE, sixtyE + "000000", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        ListingStore store;
        store.append({"/d/", "", "", "", "", "", ""}, RowKind::Directory);
        for (size_t i = 0; i < c.files; ++i)
            store.append({"/d/" + c.name, "", "", "", "", "", ""});
        store.append({"/d/" + c.matching, "", "", "", "", "", ""});
        EXPECT_EQ(filteredRows(store, selection(c.filter.toStdString()), "/"),
                  (std::vector<uint32_t>{0, uint32_t(c.files + 1)}));
    }
}

// Enough rows for both threads: one large directory, which is sorted in halves
// and merged, and many small ones shared out. Many equal sizes, so a merge that
// is not stable shows.
TEST(ListingOrder, LargeSortsOnTwoThreadsAreStableAndStayInTheirDirectories) {
    ListingStore store;
    std::vector<std::vector<uint32_t>> groups;
    uint32_t seed = 7;
    auto add = [&](size_t files) {
        store.append({"/d" + std::to_string(groups.size()) + "/", "", "", "", "", "", ""},
                     RowKind::Directory);
        groups.emplace_back();
        for (size_t f = 0; f < files; ++f) {
            seed = seed * 1103515245 + 12345;
            groups.back().push_back(uint32_t(store.size()));
            store.append({"f", "", "", "", "", "", std::to_string(seed >> 16 & 63)});
        }
    };
    add(40001);
    for (int g = 0; g < 250; ++g)
        add(size_t(1 + g % 150));
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        std::vector<uint32_t> want;
        for (auto group : groups) {
            want.push_back(group.front() - 1);
            std::stable_sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) {
                const int x = std::stoi(std::string(store[a].sizeBytes));
                const int y = std::stoi(std::string(store[b].sizeBytes));
                return order == Qt::AscendingOrder ? x < y : y < x;
            });
            want.insert(want.end(), group.begin(), group.end());
        }
        std::vector<uint32_t> rows = allRows(store);
        sortFileRows(store, rows, Column::SizeByte, order);
        EXPECT_TRUE(rows == want) << order;
    }
}

TEST(ListingOrder, NamesSortByTheLocalesCollation) {
    ListingStore store;
    store.append({"/d/", "", "", "", "", "", ""}, RowKind::Directory);
    for (const char* name : {"cherry", "Banana", "apple", "Äpfel"})
        store.append({name, "", "", "", "", "", ""});
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<uint32_t> rows = allRows(store);
    sortFileRows(store, rows, Column::Path, Qt::AscendingOrder);
    QLocale::setDefault(previous);
    // Not by code point, where "Banana" would come before "apple" and "Äpfel" last.
    EXPECT_EQ(rows, (std::vector<uint32_t>{0, 4, 3, 2, 1}));
}

// A directory large enough to be sorted by samples, beside small ones; names
// from a few letters, so that many are equal (a sort that is not stable shows)
// and case and accents decide the collation's order.
TEST(ListingOrder, LargeDirectoriesSortByTheCollationStably) {
    const char* letters[] = {"a", "A", "\xc3\xa4", "b", "B", "e", "\xc3\xa9", "E"};
    ListingStore store;
    std::vector<std::vector<uint32_t>> groups;
    uint32_t seed = 11;
    auto add = [&](size_t files) {
        store.append({"/d" + std::to_string(groups.size()) + "/", "", "", "", "", "", ""},
                     RowKind::Directory);
        groups.emplace_back();
        for (size_t f = 0; f < files; ++f) {
            std::string name;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245 + 12345;
                name += letters[seed >> 16 & 7];
            }
            groups.back().push_back(uint32_t(store.size()));
            store.append({name, "", "", "", "", "", ""});
        }
    };
    add(30000);
    for (int g = 0; g < 20; ++g)
        add(size_t(1 + g * 7));
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QCollator collator{QLocale()};
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        std::vector<uint32_t> want;
        for (auto group : groups) {
            want.push_back(group.front() - 1);
            std::stable_sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) {
                const QString x =
                    QString::fromUtf8(store[a].path.data(), qsizetype(store[a].path.size()));
                const QString y =
                    QString::fromUtf8(store[b].path.data(), qsizetype(store[b].path.size()));
                return order == Qt::AscendingOrder ? collator.compare(x, y) < 0
                                                   : collator.compare(y, x) < 0;
            });
            want.insert(want.end(), group.begin(), group.end());
        }
        std::vector<uint32_t> rows = allRows(store);
        sortFileRows(store, rows, Column::Path, order);
        EXPECT_TRUE(rows == want) << order;
    }
    QLocale::setDefault(previous);
}

} // namespace
} // namespace pellex
