// SPDX-License-Identifier: MIT
// A name pattern: one wildcard matcher over code points, case folded.
#include "search/NamePattern.h"

#include "search/CaseFold.h"
#include "search/Utf8.h"

namespace pellex {

namespace {

char32_t at(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

char32_t at(std::u32string_view text, size_t i) {
    return text[i];
}

// Whether text is all ASCII: matched byte by byte, without decoding.
bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool NamePattern::Set::holds(char32_t c) const {
    bool found = chars.find(foldCase(c)) != std::u32string::npos;
    if (!found && !ranges.empty()) {
        // A range ignores case as a member does: "[A-C]" holds "b", "[a-c]" holds "B".
        const char32_t forms[] = {c, foldCase(c), lowerCase(c), upperCase(c)};
        for (const auto& [first, last] : ranges)
            for (char32_t form : forms)
                found = found || (form >= first && form <= last);
    }
    return found != negated;
}

NamePattern::NamePattern(std::u32string_view pattern) : empty_(pattern.empty()) {
    if (empty_)
        return;
    if (pattern.find_first_of(U"*?[") == std::u32string_view::npos) {
        // Plain text: found anywhere, the same as "*text*".
        tokens_.push_back({Kind::Star, 0, 0});
        for (char32_t c : pattern)
            tokens_.push_back({Kind::Char, foldCase(c), 0});
        tokens_.push_back({Kind::Star, 0, 0});
        return;
    }
    for (size_t i = 0; i < pattern.size();) {
        const char32_t c = pattern[i];
        size_t end = 0;
        if (c == '*') {
            if (tokens_.empty() || tokens_.back().kind != Kind::Star)
                tokens_.push_back({Kind::Star, 0, 0});
            ++i;
        } else if (c == '?') {
            tokens_.push_back({Kind::Any, 0, 0});
            ++i;
        } else if (c == '[' && (end = readSet(pattern, i)) != 0) {
            tokens_.push_back({Kind::Set, 0, uint32_t(sets_.size() - 1)});
            i = end;
        } else {
            tokens_.push_back({Kind::Char, foldCase(c), 0});
            ++i;
        }
    }
}

size_t NamePattern::readSet(std::u32string_view pattern, size_t at) {
    size_t first = at + 1;
    Set set;
    set.negated = first < pattern.size() && (pattern[first] == '!' || pattern[first] == '^');
    if (set.negated)
        ++first;
    // The first member may be "]": the set ends at the next one.
    const size_t close = first < pattern.size() ? pattern.find(U']', first + 1) : pattern.npos;
    if (close == std::u32string_view::npos)
        return 0;
    for (size_t k = first; k < close;) {
        if (k + 2 < close && pattern[k + 1] == '-') {
            const char32_t from = pattern[k], to = pattern[k + 2];
            if (from > to && backwards_.first == 0)
                backwards_ = {from, to};
            set.ranges.emplace_back(from, to);
            k += 3;
        } else {
            set.chars.push_back(foldCase(pattern[k++]));
        }
    }
    sets_.push_back(std::move(set));
    return close + 1;
}

template <class Text> bool NamePattern::matchText(const Text& name) const {
    const size_t count = tokens_.size();
    size_t p = 0, n = 0;
    // The last "*" passed and where its run now ends: when a later token fails,
    // that run takes one more character and the tokens after it try again. An
    // earlier "*" never needs to: whatever it could take, the last one can.
    size_t star = count, resume = 0;
    while (n < name.size()) {
        if (p < count && tokens_[p].kind == Kind::Star) {
            if (p + 1 == count)
                return true;
            star = p++;
            resume = n;
            continue;
        }
        if (p < count) {
            const Token& token = tokens_[p];
            const char32_t c = at(name, n);
            const bool step = token.kind == Kind::Any ||
                              (token.kind == Kind::Char && foldCase(c) == token.c) ||
                              (token.kind == Kind::Set && sets_[token.set].holds(c));
            if (step) {
                ++p;
                ++n;
                continue;
            }
        }
        if (star == count)
            return false;
        p = star + 1;
        n = ++resume;
    }
    while (p < count && tokens_[p].kind == Kind::Star)
        ++p;
    return p == count;
}

bool NamePattern::matchesCodePoints(std::u32string_view name) const {
    return empty_ || matchText(name);
}

bool NamePattern::matches(std::string_view name) const {
    if (empty_)
        return true;
    if (isAscii(name))
        return matchText(name);
    toCodePoints(name, decoded_);
    return matchText(std::u32string_view(decoded_));
}

} // namespace pellex
