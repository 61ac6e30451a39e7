/*
 * Flattens struct declarations into named elements with running byte offsets, and pairs them with
 * segments that map record offsets to file offsets. A whole-record view uses one segment covering
 * the record. A version 6 section view maps the header and one section next to each other in the
 * file. LayoutViewFor builds every view once, on its first call, and returns them by version code.
 * Lookups by name go through an index built in the constructor, which rejects duplicate names.
 */
#include "rfcal/LayoutView.h"

#include "rfcal/CalibRecords.h"
#include "rfcal/RfVersion.h"

#include <memory>
#include <stdexcept>

namespace rfcal {
namespace {

// Replaces the first %d, so ("TxVgaSeg%dMeasVal", 3) gives "TxVgaSeg3MeasVal"; a pattern without
// %d throws.
std::string Numbered(std::string_view pattern, int number) {
    std::string name(pattern);
    const std::size_t at = name.find("%d");
    if (at == std::string::npos) {
        throw std::logic_error("numbered run without %d: " + name);
    }
    name.replace(at, 2, std::to_string(number));
    return name;
}

std::string Indexed(std::string_view name, int index) {
    return std::string(name) + "[" + std::to_string(index) + "]";
}

class Flattener {
public:
    explicit Flattener(std::vector<Element> &out) : out_(out) {}

    // Elements come out in declaration order, with each offset being the sum of the widths before
    // it, so no padding is assumed.
    void Walk(const StructDecl &record, const std::string &prefix) {
        for (const FieldDecl &field : record.fields) {
            if (field.nested) {
                WalkNested(field, prefix);
            } else if (field.runCount > 0) {
                for (int n = 0; n < field.runCount; ++n) {
                    Emit(prefix + Numbered(field.name.View(), field.runFirst + n), field.type);
                }
            } else if (field.dim0 > 0) {
                WalkArray(field, prefix);
            } else {
                Emit(prefix + std::string(field.name.View()), field.type);
            }
        }
    }

private:
    void WalkNested(const FieldDecl &field, const std::string &prefix) {
        if (field.dim0 > 0) {
            for (int i = 0; i < field.dim0; ++i) {
                Walk(*field.record, prefix + Indexed(field.name.View(), i) + ".");
            }
        } else {
            Walk(*field.record, prefix + std::string(field.name.View()) + ".");
        }
    }

    void WalkArray(const FieldDecl &field, const std::string &prefix) {
        for (int i = 0; i < field.dim0; ++i) {
            const std::string row = prefix + Indexed(field.name.View(), i);
            // Two-dimensional arrays are emitted row by row: name[0][0], name[0][1], and so on.
            if (field.dim1 > 0) {
                for (int j = 0; j < field.dim1; ++j) {
                    Emit(Indexed(row, j), field.type);
                }
            } else {
                Emit(row, field.type);
            }
        }
    }

    void Emit(std::string name, FieldType type) {
        const int width = WidthOf(type);
        // The record offset and the file offset both start at the running offset, in segment 0,
        // which suits whole-record views.
        out_.push_back(Element{std::move(name), offset_, offset_, width, IsSigned(type), 0});
        offset_ += static_cast<std::size_t>(width);
    }

    std::vector<Element> &out_;
    std::size_t offset_ = 0;
};

std::vector<Element> Flatten(const StructDecl &record) {
    std::vector<Element> elements;
    Flattener(elements).Walk(record, "");
    return elements;
}

std::unique_ptr<LayoutView> WholeRecord(const StructDecl &record) {
    const std::size_t size = SizeOf(record);
    // A single segment maps the whole record to file offset 0, so the file size equals the record
    // size.
    return std::make_unique<LayoutView>(Flatten(record), std::vector<Segment>{{0, 0, size}}, size);
}

// The header followed by one section of the version 6 record.
std::unique_ptr<LayoutView> Ver6Section(std::string_view section) {
    const std::size_t header = SizeOf(layout::kCalibHeader);
    const std::size_t start = OffsetOf(layout::kCalibMeasVer6, section);
    // Any section name other than depCalibMeas takes the independent section's size.
    const std::size_t end = start + (section == "depCalibMeas" ? SizeOf(layout::kDepCalibMeasVer6)
                                                               : SizeOf(layout::kIndCalibMeasVer6));
    // The file holds the header first, with the section right after it. If the section starts at
    // record offset S and the header is H bytes long, an element at S + 4 lands at file offset H +
    // 4.
    const std::vector<Segment> segments{{0, 0, header}, {start, header, end - start}};
    std::vector<Element> elements;
    for (Element element : Flatten(layout::kCalibMeasVer6)) {
        // Elements outside both the header and the chosen section are dropped, so names from the
        // other section cannot be found in this view.
        if (element.offset < header) {
            elements.push_back(std::move(element));
        } else if (element.offset >= start && element.offset < end) {
            element.fileOffset = element.offset - start + header;
            element.segment = 1;
            elements.push_back(std::move(element));
        }
    }
    // The record size stays the full version 6 size, while the file size becomes the header plus
    // one section.
    return std::make_unique<LayoutView>(std::move(elements), segments, CalibMeasVer6::kSize);
}

} // namespace

LayoutView::LayoutView(std::vector<Element> elements, std::vector<Segment> segments, std::size_t recordSize)
    : elements_(std::move(elements)), segments_(std::move(segments)), recordSize_(recordSize), fileSize_(0) {
    // The file size is the sum of the segment lengths.
    for (const Segment &segment : segments_) {
        fileSize_ += segment.length;
    }
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        // The index maps each name to its position in elements_, which the returned pointers refer
        // to.
        if (!index_.emplace(elements_[i].name, i).second) {
            throw std::logic_error("field named twice in one layout: " + elements_[i].name);
        }
    }
}

const Element *LayoutView::TryFind(std::string_view name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &elements_[found->second];
}

const Element &LayoutView::Find(std::string_view name) const {
    const Element *element = TryFind(name);
    if (element == nullptr) {
        throw std::logic_error("no field named " + std::string(name));
    }
    return *element;
}

// Matches the exact name or the name followed by "[", so "Ioffset" finds "Ioffset[2]" but not
// "IoffsetX". An empty result throws.
std::vector<const Element *> LayoutView::ElementsOf(std::string_view field) const {
    std::vector<const Element *> found;
    const std::string arrayPrefix = std::string(field) + "[";
    for (const Element &element : elements_) {
        if (element.name == field || element.name.starts_with(arrayPrefix)) {
            found.push_back(&element);
        }
    }
    if (found.empty()) {
        throw std::logic_error("no field named " + std::string(field));
    }
    return found;
}

const LayoutView &LayoutViewFor(int code) {
    // The array is indexed directly by version code, with entry 0 left empty. It is built once, on
    // the first call, and kept for the life of the program.
    static const std::unique_ptr<LayoutView> kViews[] = {
        nullptr,
        WholeRecord(layout::kCalibMeasVer1),
        WholeRecord(layout::kCalibMeasVer2),
        WholeRecord(layout::kCalibMeasVer3),
        WholeRecord(layout::kCalibMeasVer5),
        WholeRecord(layout::kCalibMeasVer6),
        Ver6Section("depCalibMeas"),
        Ver6Section("indCalibMeas"),
        WholeRecord(layout::kCalibMeasVer7),
    };
    if (code < kRfVer1 || code > kRfVer7) {
        throw std::logic_error("no layout for version code " + std::to_string(code));
    }
    return *kViews[code];
}

} // namespace rfcal
