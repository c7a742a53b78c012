// SPDX-License-Identifier: MIT
#include "search/ListingStore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pellex::Column;
using pellex::ListingRow;
using pellex::ListingStore;

namespace {

std::vector<std::string> texts(int row) {
    std::vector<std::string> t;
    for (int c = 0; c < pellex::ColumnCount; ++c)
        t.push_back(c == 0 ? "row " + std::to_string(row) + std::string(size_t(row % 300), 'x')
                           : std::to_string(row * 7 + c));
    return t;
}

ListingRow view(const std::vector<std::string>& t) {
    return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
}

void expectRow(const ListingStore& store, size_t i, const std::vector<std::string>& t) {
    auto row = store[i];
    for (int c = 0; c < pellex::ColumnCount; ++c)
        ASSERT_EQ(row.field(Column(c)), t[size_t(c)]) << "row " << i << " column " << c;
}

TEST(ListingStore, KeepsRowsInOrderAcrossBlocksAndClears) {
    ListingStore store;
    EXPECT_EQ(store.size(), 0u);
    store.clear();
    EXPECT_EQ(store.size(), 0u);

    // Enough rows to fill several blocks; one row larger than a block.
    const int n = 60000;
    std::vector<std::string> huge(pellex::ColumnCount, "");
    huge[0] = std::string(5 << 20, 'h');
    huge[6] = "after huge";
    for (int i = 0; i < n; ++i) {
        auto t = texts(i);
        store.append(view(t));
        if (i == 100)
            store.append(view(huge));
    }
    ASSERT_EQ(store.size(), size_t(n + 1));
    for (int i = 0; i < n; ++i)
        expectRow(store, size_t(i <= 100 ? i : i + 1), texts(i));
    expectRow(store, 101, huge);

    size_t reserved = store.reservedBytes();
    store.clear();
    EXPECT_EQ(store.size(), 0u);
    for (int i = 0; i < 1000; ++i) {
        auto t = texts(i);
        store.append(view(t));
    }
    EXPECT_EQ(store.reservedBytes(), reserved); // the room was kept and reused
    expectRow(store, 999, texts(999));
}

TEST(ListingStore, EmptyTextsAndBinaryBytesSurvive) {
    ListingStore store;
    std::vector<std::string> empty(pellex::ColumnCount, "");
    store.append(view(empty));
    std::vector<std::string> odd = {
        std::string("a\0b\nc,\t\xff", 8), "", "x", "", "", "", "z", "0f"};
    store.append(view(odd));
    expectRow(store, 0, empty);
    expectRow(store, 1, odd);
}

TEST(ListingStore, EachRowKeepsItsKind) {
    using pellex::RowKind;
    const RowKind kinds[] = {RowKind::Directory, RowKind::File, RowKind::SubDir, RowKind::SubTotal};
    ListingStore store;
    std::vector<std::string> huge(pellex::ColumnCount, "");
    huge[0] = std::string(5 << 20, 'h'); // a block of its own
    for (int i = 0; i < 3000; ++i) {
        auto t = i == 7 ? huge : texts(i);
        store.append(view(t), kinds[i % 4]);
    }
    store.append(view(texts(1))); // a file unless told otherwise
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(store.kind(size_t(i)), kinds[i % 4]) << i;
    EXPECT_EQ(store.kind(3000), RowKind::File);
    expectRow(store, 7, huge);
    expectRow(store, 2999, texts(2999));
}

} // namespace
