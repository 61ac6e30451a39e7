#pragma once
// Entries added to a sorted drop-down list: ordered without regard to case,
// a new entry after its equals.

#include <string>
#include <vector>

namespace tarrowin {

int AddSorted(std::vector<std::string> &entries, const std::string &entry);
bool EqualNoCase(const std::string &a, const std::string &b);
bool StartsWithNoCase(const std::string &text, const std::string &prefix);
// a before b, case ignored.
bool LessNoCase(const std::string &a, const std::string &b);

} // namespace tarrowin
