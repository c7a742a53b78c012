// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// One value of a parsed line. Strings are decoded (escapes and surrogate pairs
// undone); a number keeps its text as written.
struct JsonValue {
    enum class Type : uint8_t { Null, False, True, Number, String, Array, Object };
    Type type = Type::Null;
    std::string_view key;  // the member's key, in an object
    std::string_view text; // String: the decoded text; Number: as written
    uint32_t first = 0;    // Array and Object: the first element's index, 0 for none
    uint32_t next = 0;     // the next element of the same parent, 0 for none
};

// A JSON text of one line, as a snapshot holds one object per line: parsed
// strictly, with a reason and a column for anything that is not JSON. The
// values stay valid until the next parse, and while the line's text does: a
// string without escapes is a view into the line.
class JsonLine {
public:
    // False with error() set when line is not one JSON value.
    bool parse(std::string_view line);
    const std::string& error() const { return error_; }

    const JsonValue& root() const { return values_[1]; }
    // The member of an object with that key, or null; the last one where a key repeats.
    const JsonValue* find(const JsonValue& object, std::string_view key) const;
    // The elements of an array or the members of an object, in order.
    template <class F> void forEach(const JsonValue& container, F&& f) const {
        for (uint32_t i = container.first; i != 0; i = values_[i].next)
            f(values_[i]);
    }

private:
    bool value(uint32_t self, int depth);
    bool string(std::string_view& out);
    bool plainRun();
    bool number();
    bool literal(std::string_view word);
    void skipSpace();
    bool fail(const char* what);
    uint32_t add();

    std::string_view in_;
    size_t at_ = 0;
    std::vector<JsonValue> values_; // [0] unused, so 0 means none
    std::string text_;              // decoded strings, never moved during a parse
    std::string error_;
};

// The number's text as an unsigned 64-bit value: digits only, no sign, fraction
// or exponent, and no more than fits.
bool jsonUnsigned(std::string_view text, uint64_t& n);

} // namespace pellex
