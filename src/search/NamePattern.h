// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellex {

// One name pattern of a selection: a wildcard pattern when the text holds "*",
// "?" or "[" (matched against the whole name), else plain text found anywhere in
// the name. Both ignore case (Unicode simple case folding, see CaseFold.h).
//
// The pattern language: "*" any run of characters, "?" one character, "[...]"
// one character of a set of characters and ranges ("[a-z0-9_]"), negated by a
// leading "!" or "^". A "]" right after the opening (and its negation) is a
// member; an unclosed "[" is an ordinary character, as is "\", so no text is
// an invalid pattern. Names that are not valid UTF-8 are matched as the screen
// shows them, each bad byte a replacement character.
//
// Matching takes at most (name length) x (pattern length) steps: a "*" that
// fails is only ever resumed at its last start, never explored as a tree.
class NamePattern {
public:
    NamePattern() = default;
    explicit NamePattern(std::u32string_view pattern);

    bool isEmpty() const { return empty_; }
    bool matches(std::string_view name) const;
    // The same for a name already decoded (each bad byte U+FFFD).
    bool matchesCodePoints(std::u32string_view name) const;

    // A range written backwards, which holds no character: its first and last
    // as written. {0, 0} when there is none.
    std::pair<char32_t, char32_t> backwardsRange() const { return backwards_; }

private:
    enum class Kind : uint8_t { Char, Any, Star, Set };
    struct Token {
        Kind kind;
        char32_t c;   // Char: the folded character
        uint32_t set; // Set: index into sets_
    };
    struct Set {
        bool negated = false;
        std::u32string chars;                              // folded
        std::vector<std::pair<char32_t, char32_t>> ranges; // as written
        bool holds(char32_t c) const;
    };

    // Reads the set whose "[" is at pattern[at]; returns the index just past
    // its "]", or 0 when the set is not closed.
    size_t readSet(std::u32string_view pattern, size_t at);
    template <class Text> bool matchText(const Text& name) const;

    bool empty_ = true;
    std::vector<Token> tokens_;
    std::vector<Set> sets_;
    std::pair<char32_t, char32_t> backwards_{0, 0};
    mutable std::u32string decoded_; // reused for names beyond ASCII
};

} // namespace pellex
