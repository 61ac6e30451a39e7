#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rfcal {

// One scalar of a layout (a field or one array element) after flattening.
struct Element {
    std::string name;       // canonical: "RxPgcRefVal", "RfBandParams[2].QoffsetFhigh", "hdr.size", ...
    std::size_t offset;     // in the record
    std::size_t fileOffset; // in the file of this view
    int width;              // 1, 2 or 4 bytes
    bool isSigned;
    std::size_t segment; // index into Segments()
};

// A run of record bytes that a file carries in one piece.
struct Segment {
    std::size_t recordOffset;
    std::size_t fileOffset;
    std::size_t length;
};

// What one `RfVersionCode` sees of its record: the elements in layout order
// (which is also the listing order and the row order of the editor) and the
// record bytes its file carries.
class LayoutView {
public:
    LayoutView(std::vector<Element> elements, std::vector<Segment> segments, std::size_t recordSize);

    std::span<const Element> Elements() const { return elements_; }
    std::span<const Segment> Segments() const { return segments_; }
    std::size_t RecordSize() const { return recordSize_; }
    std::size_t FileSize() const { return fileSize_; }

    // The element of a canonical name; std::logic_error when there is none.
    const Element &Find(std::string_view name) const;
    const Element *TryFind(std::string_view name) const;
    // A field with all its array elements ("TxVgaFreqPwrComp" gives [0][0] ...).
    std::vector<const Element *> ElementsOf(std::string_view field) const;

private:
    std::vector<Element> elements_;
    std::vector<Segment> segments_;
    std::size_t recordSize_;
    std::size_t fileSize_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

// The view of a version code 1..8; std::logic_error for any other code.
// Codes 6 and 7 are the two section files over the version 6 record.
const LayoutView &LayoutViewFor(int code);

} // namespace rfcal
