/*
 * Maps keyword names to table rows through a hash index built from every row of the keyword table;
 * a lookup returns the row's keyword id and sets its index.
 */
#include "KeywordIndex.h"

#include <string_view>
#include <unordered_map>

#include "SysparmKeywordTable.h"

namespace vrdn::sysparm {

namespace {
const std::unordered_map<std::string_view, uint16_t> &NameIndex() {
    // The lambda runs only on the first call; the string_view keys point into the table's own
    // names, which must outlive the map.
    static const auto index = [] {
        std::unordered_map<std::string_view, uint16_t> map;
        map.reserve(kKeywordRows);
        for (std::size_t i = 0; i < kKeywordRows; ++i) {
            // Names are unique, so the first row with a name is the only one.
            map.emplace(SysparmKeywordTable[i].name, static_cast<uint16_t>(i));
        }
        return map;
    }();
    return index;
}
} // namespace

int LookupKeyword(const char *keyword, uint16_t *row) {
    if (keyword == nullptr) {
        return 0;
    }
    const auto &index = NameIndex();
    const auto found = index.find(std::string_view(keyword));
    if (found == index.end()) {
        return 0;
    }
    *row = found->second;
    return SysparmKeywordTable[found->second].keywordId;
}

} // namespace vrdn::sysparm
