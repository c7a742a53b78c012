// SPDX-License-Identifier: MIT
#pragma once

#include "search/Search.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellex::test {

// A status that records the directories of the tree walk that could not be
// listed: the ones the window shows a message box for.
class TreeFailures : public SearchStatus {
public:
    void setCaption(const std::string&) override {}
    void setStatusText(std::string_view) override {}
    bool cancelRequested() const override { return false; }
    void listingFailed(std::string_view path, int, bool inTree) override {
        if (inTree)
            boxes.emplace_back(path);
    }
    std::vector<std::string> boxes;
};

} // namespace pellex::test
