/*
 * Checks that a TrelmListings store gives back, by index and column, the same text that was
 * appended. The expected texts are built from the row number, passed through view() to
 * AppendListing, then built afresh for expectRow() to compare. The long test appends, reads
 * everything back, clears and appends again to see that the reserved room stays the same.
 */
#include "search/Listings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pellex::Column;
using pellex::TrelmFileListing;
using pellex::TrelmListings;

namespace {

// Column 0 ends in 0 to 299 x's, starting over at row 300, so row sizes vary; column 2 of row 3 is
// 3 * 7 + 2 = 23.
std::vector<std::string> texts(int row) {
    std::vector<std::string> t;
    for (int c = 0; c < pellex::ColumnCount; ++c)
        t.push_back(c == 0 ? "row " + std::to_string(row) + std::string(size_t(row % 300), 'x')
                           : std::to_string(row * 7 + c));
    return t;
}

TrelmFileListing view(const std::vector<std::string>& t) {
    return {t[0], t[1], t[2], t[3], t[4], t[5], t[6]};
}

void expectRow(const TrelmListings& store, size_t i, const std::vector<std::string>& t) {
    auto row = store[i];
    for (int c = 0; c < pellex::ColumnCount; ++c)
        ASSERT_EQ(row.Field(Column(c)), t[size_t(c)]) << "row " << i << " column " << c;
}

TEST(Listings, KeepsRowsInOrderAcrossBlocksAndClears) {
    TrelmListings store;
    EXPECT_EQ(store.Count(), 0u);
    store.ClearListings();
    EXPECT_EQ(store.Count(), 0u);

    // Enough rows to fill several blocks; one row larger than a block.
    const int n = 60000;
    std::vector<std::string> huge(7, "");
    huge[0] = std::string(5 << 20, 'h');
    huge[6] = "after huge";
    for (int i = 0; i < n; ++i) {
        auto t = texts(i);
        store.AppendListing(view(t));
        if (i == 100)
            store.AppendListing(view(huge));
    }
    ASSERT_EQ(store.Count(), size_t(n + 1));
    // The huge row went in after row 100 and took index 101, so row 101 is found at 102.
    for (int i = 0; i < n; ++i)
        expectRow(store, size_t(i <= 100 ? i : i + 1), texts(i));
    expectRow(store, 101, huge);

    size_t reserved = store.ReservedBytes();
    store.ClearListings();
    EXPECT_EQ(store.Count(), 0u);
    for (int i = 0; i < 1000; ++i) {
        auto t = texts(i);
        store.AppendListing(view(t));
    }
    EXPECT_EQ(store.ReservedBytes(), reserved); // the room was kept and reused
    expectRow(store, 999, texts(999));
}

TEST(Listings, EmptyTextsAndBinaryBytesSurvive) {
    TrelmListings store;
    std::vector<std::string> empty(7, "");
    store.AppendListing(view(empty));
    // The length 8 is needed: without it the string would end at the NUL, after "a".
    std::vector<std::string> odd = {std::string("a\0b\nc,\t\xff", 8), "", "x", "", "", "", "z"};
    store.AppendListing(view(odd));
    expectRow(store, 0, empty);
    expectRow(store, 1, odd);
}

} // namespace
