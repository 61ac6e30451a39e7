#pragma once

#include <string_view>

namespace ostrel_test {

// Matches a whole text against a pattern that is literal except for:
//   {time}   a record time text, "MM/DD/YYYY HH:MM:SS." and 1-3 digits
//            without leading zeros
//   {prefix} the file handler's "HH.MM.SS:"
//   {n}      one or more digits
//   {tabs}   zero or more tabs
bool Matches(std::string_view text, std::string_view pattern);

} // namespace ostrel_test
