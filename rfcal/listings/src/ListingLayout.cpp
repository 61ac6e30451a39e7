/*
 * Builds each listing's header and display names once. ListingLayoutFor keeps one listing per
 * version code in a function-local static array that is built on the first call. Each listing
 * holds a reference to its layout view and precomputes one padded or unpadded name per element, so
 * DisplayName(row) lines up with View().Elements()[row].
 */
#include "rfcal/ListingLayout.h"

#include "rfcal/RfVersion.h"

#include <memory>
#include <stdexcept>

namespace rfcal {

ListingLayout::ListingLayout(std::string_view header, const LayoutView &view, NamePolicy names)
    : header_(header), view_(view) {
    // One name per element in view order, so the row index used by RunListing also selects the
    // right name.
    names_.reserve(view.Elements().size());
    for (const Element &element : view.Elements()) {
        names_.push_back(names.DisplayName(element.name));
    }
}

const ListingLayout &ListingLayoutFor(int code) {
    // Slot 0 stays null so the array index equals the version code, and the entries must keep the
    // order of the codes kRfVer1 through kRfVer7. The array is built even on a call with a bad
    // code, because the static is set up before the range check.
    static const std::unique_ptr<ListingLayout> kLayouts[] = {
        nullptr,
        std::make_unique<ListingLayout>("sNewCalibMeasVer1 values=\r\n", LayoutViewFor(kRfVer1), kVer1Names),
        std::make_unique<ListingLayout>("sNewCalibMeasVer2 values=\r\n", LayoutViewFor(kRfVer2), kVer2Names),
        std::make_unique<ListingLayout>("sNewCalibMeasVer3 values=\r\n", LayoutViewFor(kRfVer3), kVer3Names),
        std::make_unique<ListingLayout>("sNewCalibMeasVer5 values=\r\n", LayoutViewFor(kRfVer5), kUnpadded),
        std::make_unique<ListingLayout>("sNewCalibMeasVer6 values=\r\n", LayoutViewFor(kRfVer6), kUnpadded),
        std::make_unique<ListingLayout>("sNewCalibMeasVer6 dep values=\r\n", LayoutViewFor(kRfVer6Dep),
                                      kUnpadded),
        std::make_unique<ListingLayout>("sNewCalibMeasVer6 ind values=\r\n", LayoutViewFor(kRfVer6Ind),
                                      kUnpadded),
        std::make_unique<ListingLayout>("sNewCalibMeasVer7 values=\r\n", LayoutViewFor(kRfVer7), kUnpadded),
    };
    // Checks the range before indexing, so kRfNone or 9 throws rather than reading slot 0 or past
    // the end.
    if (code < kRfVer1 || code > kRfVer7) {
        throw std::logic_error("no listing for version code " + std::to_string(code));
    }
    return *kLayouts[code];
}

} // namespace rfcal
