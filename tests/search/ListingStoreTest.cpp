// SPDX-License-Identifier: MIT
#include "search/ListingStore.h"

#include "platform/DirListing.h"
#include "platform/FileTime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pellex::Column;
using pellex::ListingRow;
using pellex::ListingStore;

namespace {

// Makes the texts from the row number alone, so a test can build them again later instead of
// keeping them all. The first column varies in length by up to 299 characters, and the other
// columns of a row differ from each other, so swapped columns are noticed.
std::vector<std::string> texts(int row) {
    std::vector<std::string> t;
    for (int c = 0; c < pellex::ColumnCount; ++c)
        t.push_back(c == 0 ? "row " + std::to_string(row) + std::string(size_t(row % 300), 'x')
                           : std::to_string(row * 7 + c));
    return t;
}

// The array of views ends with this call, but the characters they point to belong to t. The caller
// must keep t alive until the store has taken the row.
ListingRow view(const std::vector<std::string>& t) {
    std::string_view f[pellex::ColumnCount];
    for (int c = 0; c < pellex::ColumnCount; ++c)
        f[c] = t[size_t(c)];
    return ListingRow::fromColumns(f);
}

// ASSERT_EQ leaves only this function, so a wrong row ends its own check while the calling test
// goes on.
void expectRow(const ListingStore& store, size_t i, const std::vector<std::string>& t) {
    auto row = store[i];
    for (int c = 0; c < pellex::ColumnCount; ++c)
        ASSERT_EQ(row.field(Column(c)), t[size_t(c)]) << "row " << i << " column " << c;
}

TEST(ListingStore, KeepsRowsInOrderAcrossBlocksAndClears) {
    ListingStore store;
    EXPECT_EQ(store.size(), 0u);
    // Clearing a store that never held a row must be allowed.
    store.clear();
    EXPECT_EQ(store.size(), 0u);

    // Enough rows to fill several blocks; one row larger than a block.
    const int n = 60000;
    // The text is 5 MiB long. The short text in a later column shows that what follows the long
    // one is still found.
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
    // The huge row went in right after row 100 and so has index 101; rows 0 to 100 keep their
    // number as index, and from 101 on each sits one place further.
    for (int i = 0; i < n; ++i)
        expectRow(store, size_t(i <= 100 ? i : i + 1), texts(i));
    expectRow(store, 101, huge);

    // Taken before the clear. The same figure after a thousand new rows means that clear gave
    // nothing back and that append asked for nothing more.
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
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The eight bytes must come back as they are, among them a line break and a byte that is not
    // valid UTF-8.
    std::vector<std::string> odd = {std::string("a\0b\nc,\t\xff", 8),
                                    "",
                                    "x",
                                    "",
                                    "",
                                    "",
                                    "z",
                                    "0f",
                                    "root",
                                    "",
                                    "-rw-r--r--",
                                    "../t\xfe",
                                    "Moved from \n"};
    // Texts in the last column only, then in the columns after the designed ones only.
    std::vector<std::string> last(pellex::ColumnCount, ""), added(pellex::ColumnCount, "");
    last.back() = "Added";
    added[size_t(Column::Group)] = "staff";
    store.append(view(odd));
    store.append(view(last));
    store.append(view(added));
    expectRow(store, 0, empty);
    expectRow(store, 1, odd);
    expectRow(store, 2, last);
    expectRow(store, 3, added);
}

// The kinds repeat every four rows, so a kind read from a neighbouring row is wrong and fails. The
// huge row at 7 checks that kinds still match their rows when one block holds a single row.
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

// Rows as a walk hands them over, and what the store gives back of their facts.
TEST(ListingStore, RawFactsComeBackAsTheWalkGaveThem) {
    using namespace pellex;
    // One row to hand in and also what is expected back: the shown texts, and the facts, which
    // need not agree with the texts.
    struct Row {
        RowKind kind;
        std::vector<std::string> texts;
        std::string path, name;
        bool withEntry = false;
        ByteTotal bytes = 0;
    };
    // The values are chosen to break narrow storage. Size, device and inode do not fit in 32 bits,
    // the inode also uses the top bit of 64, and the last write time lies beyond the range of
    // signed 32-bit seconds.
    DirEntry e;
    e.CreationTime = kFileTimeUnknown;  // not reported
    e.LastAccessExact = {-31536000, 5}; // before 1970
    e.LastAccessTime = fileTimeFromUnix(-31536000, 5);
    e.LastWriteExact = {4102444800, 999999999};
    e.LastWriteTime = fileTimeFromUnix(4102444800, 999999999);
    e.Size = (uint64_t(1) << 40) + 3;
    e.Attributes = 0x821;
    e.Mode = 0100644;
    e.Device = (uint64_t(1) << 33) + 1;
    e.Inode = (uint64_t(1) << 63) + 5;
    // Hides the function texts(int) for the rest of this test. It fills only the first and the
    // checksum column and leaves the others empty.
    auto texts = [](std::string path, std::string checksum = "") {
        std::vector<std::string> t(ColumnCount, "");
        t[0] = std::move(path);
        t[size_t(Column::Checksum)] = std::move(checksum);
        return t;
    };
    // The order matters, because a file row may get its path from the last directory row before
    // it: "b\nc\xff" under "/d/" is "/d/b\nc\xff". The last two rows repeat this with a heading of
    // 5 MiB. The subtotal is above 2^70, so it needs more than 64 bits.
    const std::vector<Row> rows = {
        {RowKind::Directory, texts("/d/"), "/d/", ""},
        // The full path shown; then the name alone, the path made from the heading.
        {RowKind::File, texts("/d/a.txt", "ab12"), "/d/a.txt", "a.txt", true},
        {RowKind::File, texts("b\nc\xff"), "/d/b\nc\xff", "b\nc\xff", true},
        {RowKind::SubDir, texts("--> sub"), "/d/sub", "sub"},
        {RowKind::SubTotal, texts("Sub Total = big"), "/d/", "", false, (ByteTotal(1) << 70) + 9},
        // Neither the text nor the heading gives path or name: both kept whole.
        {RowKind::File, texts("elsewhere"), "/x/y", "q", true},
        {RowKind::Directory, texts(std::string(5 << 20, 'h') + "/"),
         std::string(5 << 20, 'h') + "/", ""},
        {RowKind::File, texts("z"), std::string(5 << 20, 'h') + "/z", "z", true},
    };
    // Owners by the row: the same pair again after another, and ids at their limits.
    auto ownedBy = [&](size_t i) {
        // Of the rows with an entry, 1 and 5 have the same owner and group, with a different pair
        // at row 2 between them. The link counts are above 65535, so 16 bits would not hold them.
        DirEntry o = e;
        o.Uid = i % 3 == 0 ? 0 : uint32_t(4294967295u - i % 2);
        o.Gid = i % 2 == 0 ? 4294967294u : 100;
        o.Links = uint32_t(i * 70000 + 1);
        return o;
    };
    // The list is complete before any pointer into it is taken; adding to it later could move the
    // entries.
    std::vector<DirEntry> entries;
    for (size_t i = 0; i < rows.size(); ++i)
        entries.push_back(ownedBy(i));
    ListingStore store;
    // Goes in without facts and takes index 0, which is why rows[i] is found at i + 1 below.
    store.append(view(texts("no facts")));
    for (const Row& r : rows) {
        const auto t = view(r.texts);
        // The place of r in the list is worked out from its address, so the loop has to take r by
        // reference and not as a copy.
        const DirEntry* entry = r.withEntry ? &entries[size_t(&r - rows.data())] : nullptr;
        store.row(t, RowFacts{r.kind, r.path, r.name, entry, r.bytes, t.checksum});
    }
    // A file row without its entry is of no use to a writer.
    store.row(view(texts("/d/lost")), RowFacts{RowKind::File, "/d/lost", "lost", nullptr, 0});

    RowFacts f;
    DirEntry got;
    std::string buffer;
    // A row put in by append alone has no facts to give, and the file row without an entry, the
    // last one, gives none either.
    EXPECT_FALSE(store.facts(0, f, got, buffer));
    EXPECT_FALSE(store.facts(rows.size() + 1, f, got, buffer));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(store.facts(i + 1, f, got, buffer));
        EXPECT_EQ(f.kind, r.kind);
        EXPECT_EQ(f.path, r.path);
        EXPECT_EQ(f.name, r.name);
        EXPECT_TRUE(f.bytes == r.bytes);
        EXPECT_EQ(f.digest, r.texts[size_t(Column::Checksum)]);
        ASSERT_EQ(f.entry != nullptr, r.withEntry);
        if (!r.withEntry)
            continue;
        // The entry is written into the caller's own object, so the next call with the same got
        // replaces what f.entry shows.
        EXPECT_EQ(f.entry, &got);
        EXPECT_EQ(got.Name, r.name);
        EXPECT_EQ(got.CreationTime, kFileTimeUnknown);
        EXPECT_EQ(got.LastAccessTime, e.LastAccessTime);
        EXPECT_EQ(got.LastAccessExact.tv_sec, e.LastAccessExact.tv_sec);
        EXPECT_EQ(got.LastAccessExact.tv_nsec, e.LastAccessExact.tv_nsec);
        EXPECT_EQ(got.LastWriteTime, e.LastWriteTime);
        EXPECT_EQ(got.LastWriteExact.tv_sec, e.LastWriteExact.tv_sec);
        EXPECT_EQ(got.LastWriteExact.tv_nsec, e.LastWriteExact.tv_nsec);
        EXPECT_EQ(got.Size, e.Size);
        EXPECT_EQ(got.Attributes, e.Attributes);
        EXPECT_EQ(got.Mode, e.Mode);
        EXPECT_EQ(got.Device, e.Device);
        EXPECT_EQ(got.Inode, e.Inode);
        EXPECT_EQ(got.Uid, entries[i].Uid);
        EXPECT_EQ(got.Gid, entries[i].Gid);
        EXPECT_EQ(got.Links, entries[i].Links);
    }
    // The texts are as they were, facts or not.
    expectRow(store, 2, rows[1].texts);

    // A cleared store has no heading to build a path from, nor the owners it had.
    store.clear();
    const auto n = texts("n");
    // This owner and group were not used above, so a number that still led to the old owners would
    // give a wrong answer.
    DirEntry other = e;
    other.Uid = 7;
    other.Gid = 8;
    store.row(view(n), RowFacts{RowKind::File, "/old/n", "n", &other, 0});
    ASSERT_TRUE(store.facts(0, f, got, buffer));
    EXPECT_EQ(f.path, "/old/n");
    EXPECT_EQ(got.Uid, 7u);
    EXPECT_EQ(got.Gid, 8u);
    // The owners go with the rows they belong to.
    ListingStore swapped;
    // After this, swapped holds the row and must answer from its own data, without help from
    // store.
    swapped.swap(store);
    ASSERT_TRUE(swapped.facts(0, f, got, buffer));
    EXPECT_EQ(got.Uid, 7u);
    EXPECT_EQ(got.Gid, 8u);
}
