// SPDX-License-Identifier: MIT
#include "inventory/LineFile.h"

#include "platform/ErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pellex {

namespace {

// Hands out a file's lines as views into one buffer that is refilled a mebibyte at a time. next()
// searches for a line end from pos_ on and, finding none, drops what was already given out,
// appends another read and searches again, until a read of zero bytes marks the end. open() has to
// succeed before the first next().
constexpr size_t kReadSize = size_t(1) << 20;

} // namespace

LineFile::~LineFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineFile::open(const std::string& file) {
    name_ = file;
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open '" + file + "': " + englishErrorText(errno);
        return false;
    }
    buf_.reserve(kReadSize * 2);
    return true;
}

std::string LineFile::damaged(const std::string& reason) const {
    return name_ + ":" + std::to_string(lineNumber_) + ": " + reason;
}

LineFile::Next LineFile::next(std::string_view& line) {
    while (true) {
        const size_t end = buf_.find('\n', pos_);
        if (end != std::string::npos) {
            line = std::string_view(buf_).substr(pos_, end - pos_);
            pos_ = end + 1;
            ++lineNumber_;
            cut_ = false;
            return Next::Line;
        }
        if (eof_) {
            if (pos_ == buf_.size())
                return Next::End;
            line = std::string_view(buf_).substr(pos_);
            pos_ = buf_.size();
            ++lineNumber_;
            cut_ = true;
            return Next::Line;
        }
        // Only the unfinished line is kept and moved to the front, which is what ends the life of
        // the view given out before. A line longer than one read makes the buffer grow.
        buf_.erase(0, pos_);
        pos_ = 0;
        const size_t had = buf_.size();
        buf_.resize(had + kReadSize);
        ssize_t n;
        do
            n = ::read(fd_, buf_.data() + had, kReadSize);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            buf_.resize(had);
            error_ = "cannot read '" + name_ + "': " + englishErrorText(errno);
            return Next::Failed;
        }
        buf_.resize(had + size_t(n));
        eof_ = n == 0;
    }
}

} // namespace pellex
