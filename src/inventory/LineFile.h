// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pellex {

// A text file read line by line in large reads, in a few megabytes whatever
// its length, counting lines for the messages that name one.
class LineFile {
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // False with error() set ("cannot open 'FILE': REASON").
    bool open(const std::string& file);

    enum class Next { Line, End, Failed };
    // The next line without its line end, valid until the next call; a last
    // line without one comes too, with cut() set. Failed: error() says why.
    Next next(std::string_view& line);
    bool cut() const { return cut_; }
    size_t lineNumber() const { return lineNumber_; }
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }
    // "FILE:LINE: reason", for a line that cannot be read as it should.
    std::string damaged(const std::string& reason) const;

private:
    std::string name_;
    int fd_ = -1;
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;
    bool cut_ = false;
    size_t lineNumber_ = 0;
    std::string error_;
};

} // namespace pellex
