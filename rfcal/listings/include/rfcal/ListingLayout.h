#pragma once
#include "rfcal/LayoutView.h"
#include "rfcal/NamePolicy.h"

#include <string>
#include <string_view>
#include <vector>

namespace rfcal {

// What one listing shows: its dump header line and, per element of its
// layout view, the display name.
class ListingLayout {
public:
    ListingLayout(std::string_view header, const LayoutView &view, NamePolicy names);

    std::string_view Header() const { return header_; }
    const LayoutView &View() const { return view_; }
    const std::string &DisplayName(std::size_t row) const { return names_[row]; }

private:
    std::string header_;
    const LayoutView &view_;
    std::vector<std::string> names_;
};

// The listing of a version code 1..8; std::logic_error for any other code.
const ListingLayout &ListingLayoutFor(int code);

} // namespace rfcal
