// SPDX-License-Identifier: MIT
#pragma once

#include "output/PrintRun.h"

#include <QFont>

#include <array>
#include <string>
#include <vector>

class QPaintDevice;

namespace pellex {

// The printing font: the application's default font at pointSize, without
// ligatures or kerning, so printed names read back as they are stored and a
// text is as wide as its characters.
QFont printFont(double pointSize = kCanvasPointSize);

// Width in the printing font on device of the first `chars` characters of a
// UTF-8 text; each character the text lacks counts as an average character.
int32_t measurePrinterText(const QPaintDevice& device, double pointSize, std::string_view text,
                           int32_t chars);

// The width of a UTF-8 text in the printing font on device, rounded up as the
// printer's canvas rounds it; quick for ASCII. The device must outlive it.
TextWidth printWidth(const QPaintDevice& device, double pointSize);

// The texts that may be the widest of each column of a printout, picked once from
// every row, and what the slot fit needs of them at any font size on any printer.
class ColumnTexts {
public:
    ColumnTexts() = default;
    // Reads every row: ASCII texts by the advances of their characters, others
    // measured whole. Keeps the few that come within half a character of the widest.
    // checksum: what the rows carry, which titles its column.
    ColumnTexts(const ListingView& rows, uint32_t maxPathLength, const QPaintDevice& device,
                DigestKind checksum = DigestKind::None);

    ColumnMeasures measure(const QPaintDevice& device, double pointSize) const;
    DigestKind checksum() const { return checksum_; }

private:
    std::array<std::vector<std::string>, ColumnCount> candidates_;
    // The paths at their shortest that may be the widest: "/" and a name, which
    // print after "…", and whole paths narrower than that.
    std::vector<std::string> shortTails_, shortWholes_;
    std::string firstPath_, firstCreated_;
    uint32_t maxPathLength_ = 0;
    DigestKind checksum_ = DigestKind::None;
};

} // namespace pellex
