/*
 * Every writer advances length_ in the same way with or without a buffer, so a counting pass and a
 * writing pass agree byte for byte. A writing sink stores at out_ + length_ without a bound,
 * relying on a prior count to size the buffer.
 */
#include "TextSink.h"

#include <charconv>
#include <cstring>

void TextSink::Put(std::string_view text) {
    if (out_ != nullptr && !text.empty()) {
        std::memcpy(out_ + length_, text.data(), text.size());
    }
    length_ += text.size();
}

void TextSink::Put(char c) {
    if (out_ != nullptr) {
        out_[length_] = c;
    }
    ++length_;
}

void TextSink::Tabs(int depth) {
    // Zero or negative depths add nothing.
    if (depth <= 0) {
        return;
    }
    if (out_ != nullptr) {
        std::memset(out_ + length_, '\t', static_cast<size_t>(depth));
    }
    length_ += static_cast<size_t>(depth);
}

void TextSink::Number(long long value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    Put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

// Runs of plain bytes go out in one Put between entities. For example, "a<b" gives "a", then
// "&lt;", then "b" after the loop.
void TextSink::Escaped(std::string_view text) {
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            continue;
        }
        Put(text.substr(plain, i - plain));
        Put(entity);
        plain = i + 1;
    }
    Put(text.substr(plain));
}

void TextSink::Attribute(std::string_view name, std::string_view value) {
    Put(' ');
    Put(name);
    Put("=\"");
    Escaped(value);
    Put('"');
}

void TextSink::Attribute(std::string_view name, long long value) {
    Put(' ');
    Put(name);
    Put("=\"");
    Number(value);
    Put('"');
}
