// SPDX-License-Identifier: MIT
#include "inventory/JsonLine.h"

#include "search/Utf8.h"

#include <charconv>
#include <cstring>

namespace pellex {

namespace {

// Deep enough for any snapshot line; a damaged file cannot exhaust the stack.
constexpr int kMaxDepth = 32;

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, so a caller has to test
// the sign before shifting the result into a number.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool jsonUnsigned(std::string_view text, uint64_t& n) {
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool JsonLine::parse(std::string_view line) {
    in_ = line;
    at_ = 0;
    values_.clear();
    // Slot 0 is never a real value, which lets first and next use 0 as their end mark; slot 1 is
    // the root that value() fills below.
    values_.resize(2);
    text_.clear();
    // Decoded text is never longer than its escaped form, so the views handed
    // out stay put while the rest of the line is decoded.
    text_.reserve(line.size());
    error_.clear();
    skipSpace();
    if (!value(1, 0))
        return false;
    skipSpace();
    if (at_ != in_.size())
        return fail("text after the end of the value");
    return true;
}

// Walks the whole chain instead of stopping at a match, since a later duplicate has to win.
// Anything but an object gives null, so callers may look a key up before they have checked the
// type.
const JsonValue* JsonLine::find(const JsonValue& object, std::string_view key) const {
    const JsonValue* found = nullptr;
    if (object.type == JsonValue::Type::Object)
        for (uint32_t i = object.first; i != 0; i = values_[i].next)
            if (values_[i].key == key)
                found = &values_[i];
    return found;
}

// Growing may move every value, so code that calls this keeps indexes and looks values_ up again,
// never a reference across the call.
uint32_t JsonLine::add() {
    values_.emplace_back();
    return uint32_t(values_.size() - 1);
}

// The false it returns lets each parse step end with "return fail(...)". The column counts bytes
// from 1 at the place reading has reached.
bool JsonLine::fail(const char* what) {
    error_ = std::string("not JSON: ") + what + " at column " + std::to_string(at_ + 1);
    return false;
}

void JsonLine::skipSpace() {
    while (at_ < in_.size() &&
           (in_[at_] == ' ' || in_[at_] == '\t' || in_[at_] == '\r' || in_[at_] == '\n'))
        ++at_;
}

// Near the end substr gives a shorter piece, so "tru" simply does not match. What follows the word
// is the caller's to refuse, as in "truex".
bool JsonLine::literal(std::string_view word) {
    if (in_.substr(at_, word.size()) != word)
        return fail("unknown word");
    at_ += word.size();
    return true;
}

// Moves over characters that need no decoding, up to a quote, a backslash, a
// control character or the end; false for bytes that are not UTF-8.
bool JsonLine::plainRun() {
    // Eight bytes at a time while none is special: no quote, backslash,
    // control character or byte of a multi-byte character.
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    // Nonzero exactly when some byte of v is 0: taking 1 from a zero byte sets its top bit, while
    // ~v rules out bytes that had it set already.
    const auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    while (at_ + 8 <= in_.size()) {
        uint64_t w;
        std::memcpy(&w, in_.data() + at_, 8);
        // The XOR turns each quote or backslash into a zero byte for hasZero. The last test finds
        // bytes below 0x20: 0x1f - 0x20 leaves 0xff with the top bit set, 0x41 - 0x20 leaves 0x21
        // without it. Bytes are tested alike, so the machine's byte order does not matter.
        if ((w & kHighs) || hasZero(w ^ (kOnes * '"')) || hasZero(w ^ (kOnes * '\\')) ||
            ((w - kOnes * 0x20) & ~w & kHighs))
            break;
        at_ += 8;
    }
    // Finishes byte by byte, either because one of the next eight is special or because fewer than
    // eight are left.
    while (at_ < in_.size()) {
        const auto c = uint8_t(in_[at_]);
        if (c == '"' || c == '\\' || c < 0x20)
            return true;
        if (c < 0x80) {
            ++at_;
            continue;
        }
        char32_t cp;
        const size_t len = decodeUtf8(in_, at_, cp);
        if (len == 0)
            return fail("text that is not UTF-8");
        at_ += len;
    }
    return true;
}

bool JsonLine::number() {
    const size_t start = at_;
    auto digits = [&] {
        const size_t from = at_;
        while (at_ < in_.size() && in_[at_] >= '0' && in_[at_] <= '9')
            ++at_;
        return at_ > from;
    };
    if (at_ < in_.size() && in_[at_] == '-')
        ++at_;
    // After a leading 0 no further digit is taken: "012" ends behind the 0, and the caller then
    // meets the 1 where only a comma, a closing bracket or the end may stand.
    if (at_ < in_.size() && in_[at_] == '0')
        ++at_;
    else if (!digits())
        return fail("bad number");
    if (at_ < in_.size() && in_[at_] == '.') {
        ++at_;
        if (!digits())
            return fail("bad number");
    }
    if (at_ < in_.size() && (in_[at_] == 'e' || in_[at_] == 'E')) {
        ++at_;
        if (at_ < in_.size() && (in_[at_] == '+' || in_[at_] == '-'))
            ++at_;
        if (!digits())
            return fail("bad number");
    }
    return at_ > start;
}

// Expects at_ on the opening quote. The result points into the line when there was no escape,
// otherwise into text_.
bool JsonLine::string(std::string_view& out) {
    ++at_; // the opening quote
    // Most strings hold no escape: they are handed out in place.
    const size_t begin = at_;
    if (!plainRun())
        return false;
    if (at_ < in_.size() && in_[at_] == '"') {
        out = in_.substr(begin, at_ - begin);
        ++at_;
        return true;
    }
    // All decoded strings of a line share text_, one behind the other; start marks where this one
    // begins.
    const size_t start = text_.size();
    text_.append(in_.substr(begin, at_ - begin));
    while (true) {
        if (at_ >= in_.size())
            return fail("string not closed");
        const char c = in_[at_];
        if (c == '"') {
            ++at_;
            break;
        }
        if (uint8_t(c) < 0x20)
            return fail("control character in a string");
        if (c != '\\') {
            const size_t from = at_;
            if (!plainRun())
                return false;
            text_.append(in_.substr(from, at_ - from));
            continue;
        }
        if (++at_ >= in_.size())
            return fail("string not closed");
        const char e = in_[at_++];
        switch (e) {
        case '"':
        case '\\':
        case '/':
            text_ += e;
            break;
        case 'b':
            text_ += '\b';
            break;
        case 'f':
            text_ += '\f';
            break;
        case 'n':
            text_ += '\n';
            break;
        case 'r':
            text_ += '\r';
            break;
        case 't':
            text_ += '\t';
            break;
        case 'u': {
            // Reads four hex digits as one UTF-16 unit and moves at_ only when all four are good.
            auto unit = [&](char32_t& u) {
                if (at_ + 4 > in_.size())
                    return false;
                u = 0;
                for (int k = 0; k < 4; ++k) {
                    const int d = hexDigit(in_[at_ + size_t(k)]);
                    if (d < 0)
                        return false;
                    u = u << 4 | char32_t(d);
                }
                at_ += 4;
                return true;
            };
            char32_t cp;
            if (!unit(cp))
                return fail("bad \\u escape");
            if (cp >= 0xdc00 && cp <= 0xdfff)
                return fail("lone low surrogate");
            if (cp >= 0xd800 && cp <= 0xdbff) {
                char32_t low;
                if (in_.substr(at_, 2) != "\\u")
                    return fail("high surrogate without its low half");
                at_ += 2;
                if (!unit(low) || low < 0xdc00 || low > 0xdfff)
                    return fail("high surrogate without its low half");
                // Each half carries ten bits: d83d and de00 give 0x10000 + (0x3d << 10) + 0x200,
                // which is 0x1f600.
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
            }
            appendUtf8(text_, cp);
            break;
        }
        default:
            return fail("unknown escape");
        }
    }
    out = std::string_view(text_).substr(start);
    return true;
}

// Fills the slot self from the text at at_, calling itself for elements. The root has depth 0, so
// a value may lie inside at most 32 others.
bool JsonLine::value(uint32_t self, int depth) {
    if (depth > kMaxDepth)
        return fail("nested too deep");
    if (at_ >= in_.size())
        return fail("value missing");
    using Type = JsonValue::Type;
    const char c = in_[at_];
    if (c == '"') {
        values_[self].type = Type::String;
        std::string_view s;
        if (!string(s))
            return false;
        values_[self].text = s;
        return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        values_[self].type = Type::Number;
        const size_t start = at_;
        if (!number())
            return false;
        values_[self].text = in_.substr(start, at_ - start);
        return true;
    }
    if (c == 't') {
        values_[self].type = Type::True;
        return literal("true");
    }
    if (c == 'f') {
        values_[self].type = Type::False;
        return literal("false");
    }
    if (c == 'n') {
        values_[self].type = Type::Null;
        return literal("null");
    }
    if (c != '[' && c != '{')
        return fail("unexpected character");
    const bool object = c == '{';
    const char close = object ? '}' : ']';
    values_[self].type = object ? Type::Object : Type::Array;
    ++at_;
    skipSpace();
    if (at_ < in_.size() && in_[at_] == close) {
        ++at_;
        return true;
    }
    uint32_t last = 0;
    while (true) {
        // The slot is taken before the element is read, and values_[self] is indexed anew
        // afterwards because add() may have moved it.
        const uint32_t child = add();
        if (last == 0)
            values_[self].first = child;
        else
            values_[last].next = child;
        last = child;
        if (object) {
            if (at_ >= in_.size() || in_[at_] != '"')
                return fail("expected a key");
            std::string_view key;
            if (!string(key))
                return false;
            values_[child].key = key;
            skipSpace();
            if (at_ >= in_.size() || in_[at_] != ':')
                return fail("expected ':'");
            ++at_;
            skipSpace();
        }
        if (!value(child, depth + 1))
            return false;
        skipSpace();
        // A comma always leads to another element, so "[1,]" fails on the bracket as an unexpected
        // character.
        if (at_ < in_.size() && in_[at_] == ',') {
            ++at_;
            skipSpace();
            continue;
        }
        if (at_ < in_.size() && in_[at_] == close) {
            ++at_;
            return true;
        }
        return fail(object ? "expected ',' or '}'" : "expected ',' or ']'");
    }
}

} // namespace pellex
