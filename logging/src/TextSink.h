#pragma once

#include <cstddef>
#include <string_view>

// Builds a record's text piece by piece. Without a buffer it only counts, so
// a record measures its text first and copies it only when it fits.
class TextSink {
public:
    explicit TextSink(char *out = nullptr) : out_(out) {}

    void Put(std::string_view text);
    void Put(char c);
    void Tabs(int depth);
    void Number(long long value);
    // XML attribute and element text: & < > " become entities.
    void Escaped(std::string_view text);
    // Name="value" with a leading blank; the value escaped.
    void Attribute(std::string_view name, std::string_view value);
    void Attribute(std::string_view name, long long value);

    size_t Length() const { return length_; }

private:
    char *out_;
    size_t length_ = 0;
};
