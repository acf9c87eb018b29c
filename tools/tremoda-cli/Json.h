#pragma once
// A small JSON writer for the command-line harness. Output is indented by
// two spaces, one member per line. Strings are written as UTF-8 with the
// mandatory escapes; invalid UTF-8 bytes become U+FFFD so the output always
// parses. Doubles are written with round-trip precision (%.17g), NaN and
// infinities as null.
//
// The writer trusts its caller to nest correctly (key() before each member
// value inside an object, values only inside arrays otherwise).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel::cli {

std::string jsonEscape(std::string_view utf8);
std::string jsonNumber(double value);

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    // An array written on one line, for short lists of scalars.
    JsonWriter& beginInlineArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::string_view utf8);
    JsonWriter& number(double value);
    JsonWriter& integer(int64_t value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();

    // The text written so far, with a final line end once the outermost
    // value is complete.
    const std::string& text() const { return out_; }

private:
    void beforeValue();
    void open(char bracket, bool oneLine);
    void close(char bracket);
    void newline();

    struct Level {
        bool first = true;
        bool oneLine = false;
    };
    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// A record's fixed array on one line.
template <typename Array>
void integers(JsonWriter& w, const Array& values)
{
    w.beginInlineArray();
    for (const auto v : values)
        w.integer(v);
    w.endArray();
}

template <typename Array>
void numbers(JsonWriter& w, const Array& values)
{
    w.beginInlineArray();
    for (const auto v : values)
        w.number(static_cast<double>(v));
    w.endArray();
}

} // namespace kel::cli
