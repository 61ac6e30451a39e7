#pragma once
#include <string>

namespace vrdn::sysparm {

// The message text of the DSP patch parser: every message formatted in full
// and followed by a line feed. It stays valid until the next parse.
class DspReport {
public:
    void Clear() { text_.clear(); }
    void Add(const char *format, ...) __attribute__((format(printf, 2, 3)));
    const std::string &Text() const { return text_; }
    // The text for the host, or nullptr when nothing was reported.
    char *ForHost() { return text_.empty() ? nullptr : text_.data(); }

private:
    std::string text_;
};

} // namespace vrdn::sysparm
