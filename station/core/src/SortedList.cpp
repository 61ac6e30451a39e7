/*
 * Case-insensitive string comparisons, plus an insert that keeps a vector of strings ordered by
 * LessNoCase.
 */
#include "tarrowin/SortedList.h"

#include <algorithm>
#include <cctype>

namespace tarrowin {

namespace {
// The cast to unsigned char keeps negative char values out of tolower, which accepts only
// unsigned-char values or EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
} // namespace

bool LessNoCase(const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

bool EqualNoCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithNoCase(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// upper_bound places the entry after every entry equal to it ignoring case, and the entry's index
// is returned. Example: adding "b" to {"a", "B"} gives index 2.
int AddSorted(std::vector<std::string> &entries, const std::string &entry) {
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry, LessNoCase);
    return static_cast<int>(entries.insert(at, entry) - entries.begin());
}

} // namespace tarrowin
