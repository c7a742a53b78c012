// SPDX-License-Identifier: MIT
#include "app/ListingModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pellex {
namespace {

// A store of n rows; row i's path is "row i", other fields "c<column>".
void fill(ListingStore& store, int n) {
    for (int i = 0; i < n; ++i) {
        const std::string path = "row " + std::to_string(i);
        store.append({path, "c1", "c2", "c3", "c4", "c5", "c6"});
    }
}

// A store of five rows is shown in steps, and the spy records the first and last row of each
// insertion, which are arguments 1 and 2 of rowsInserted.
TEST(ListingModel, GrowsInOneInsertionPerBatchAndNeverPastTheStore) {
    ListingStore store;
    fill(store, 5);
    ListingModel model(store);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Filling the store shows nothing by itself; rows appear only through showRows.
    EXPECT_EQ(model.rowCount(), 0);

    // The argument is a total, not an increment. The first 3 inserts rows 0 to 2, the second 3
    // adds nothing and sends no signal, and 100 is cut to the store's five rows, so it inserts 3
    // to 4.
    model.showRows(3);
    model.showRows(3);
    model.showRows(100);
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[0].at(1).toInt(), 0);
    EXPECT_EQ(inserted[0].at(2).toInt(), 2);
    EXPECT_EQ(inserted[1].at(1).toInt(), 3);
    EXPECT_EQ(inserted[1].at(2).toInt(), 4);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), "row 4");
    EXPECT_EQ(model.data(model.index(4, 6)).toString(), "c6");

    // Clearing the model leaves the store filled, so showing one row afterwards starts again at
    // row 0.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.showRows(1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "row 0");
}

TEST(ListingModel, ColumnsHaveCaptionsAndAlignments) {
    ListingStore store;
    fill(store, 1);
    ListingModel model(store);
    model.showRows(1);
    struct Col {
        const char* caption;
        Qt::Alignment horizontal;
    };
    const Col cols[ColumnCount] = {
        {"Path/File", Qt::AlignLeft},      {"Created", Qt::AlignHCenter},
        {"Last Access", Qt::AlignHCenter}, {"Written Last", Qt::AlignHCenter},
        {"Attributes", Qt::AlignHCenter},  {"Size KB/MB", Qt::AlignRight},
        {"Size Bytes", Qt::AlignRight},    {"Checksum", Qt::AlignLeft},
        {"Owner", Qt::AlignLeft},          {"Group", Qt::AlignLeft},
        {"Mode", Qt::AlignLeft},           {"Link Target", Qt::AlignLeft},
        {"Status", Qt::AlignLeft},
    };
    ASSERT_EQ(model.columnCount(), ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        SCOPED_TRACE(cols[c].caption);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), cols[c].caption);
        // The alignment comes out of the QVariant as an int, and the mask drops any vertical flag
        // so that only the horizontal part is compared.
        const auto align =
            Qt::Alignment(model.data(model.index(0, c), Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, cols[c].horizontal);
    }
}

TEST(ListingModel, NamesThatAreNotUtf8ShowWithReplacementCharacters) {
    ListingStore store;
    // The bytes c3 a9 are a valid two-byte character and stay as they are; ff and fe can never
    // occur in UTF-8, so each becomes its own U+FFFD.
    store.append({"/tmp/caf\xc3\xa9/bad\xff\xfename", "", "", "", "", "", ""});
    ListingModel model(store);
    model.showRows(1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(),
              QString::fromUtf8("/tmp/caf\xc3\xa9/bad") + QChar(0xfffd) + QChar(0xfffd) + "name");
}

} // namespace
} // namespace pellex
