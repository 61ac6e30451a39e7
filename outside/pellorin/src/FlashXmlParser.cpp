/*
 * Loads a download profile from an XML file into FlashXmlParser's name, options and fixed-size
 * partition records. LoadUsbDownloadXML_Simple reads the file with a size bound, parses it with
 * pugixml, and runs document-wide checks before looking at names. Those checks refuse a DOCTYPE, a
 * second root, a repeated root attribute, a processing instruction inside the root, and a NUL
 * reference in root or partition attributes. Each <partition> is read by ReadPartition into a
 * zeroed descriptor through SetField, which refuses text that does not fit. Results build up in
 * locals and replace the members only after every check passes, so a failure leaves all three
 * empty.
 */
#include "pellorin/FlashXmlParser.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <pugixml.hpp>

namespace {

using Descriptor = FlashXmlParser::_tagPartitionDescriptor;
using Field = Descriptor::Field;

constexpr const char *kRootElement = "profile";
constexpr const char *kPartitionElement = "partition";

// Reads the whole file, refusing anything above the size limit before it is
// parsed.
std::optional<std::string> ReadBounded(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
        // More than kMaxFileSize is refused, while exactly kMaxFileSize passes. A short last chunk
        // is still appended through gcount before the loop ends.
        if (bytes.size() > FlashXmlParser::kMaxFileSize) {
            return std::nullopt;
        }
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Turns every backslash into a slash, e.g. "img\boot.bin" becomes "img/boot.bin". It is applied to
// the file and append attributes.
std::string ToForwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Every element and attribute name may appear once; a repeated attribute is
// an XML error.
bool HasDuplicateAttributes(const pugi::xml_node &node) {
    std::set<std::string_view> seen;
    for (const pugi::xml_attribute &attribute : node.attributes()) {
        // pugixml keeps repeated attributes, so this check is what finds them.
        if (!seen.insert(attribute.name()).second) {
            return true;
        }
    }
    return false;
}

bool IsComment(const pugi::xml_node &node) { return node.type() == pugi::node_comment; }

// "&#0;", "&#x00;" and the like: a character reference to NUL.
bool HasNulReference(std::string_view raw) {
    for (size_t at = raw.find("&#"); at != std::string_view::npos; at = raw.find("&#", at + 2)) {
        size_t i = at + 2;
        if (i < raw.size() && (raw[i] == 'x' || raw[i] == 'X')) {
            ++i;
        }
        const size_t digits = i;
        while (i < raw.size() && raw[i] == '0') {
            ++i;
        }
        if (i > digits && i < raw.size() && raw[i] == ';') {
            return true;
        }
    }
    return false;
}

// A value read as a C string would end at a NUL and silently lose its rest:
// such a value is a malformed document. The values are looked at as written,
// before references are replaced.
bool HasNulInValues(const std::string &bytes, unsigned parseOptions) {
    pugi::xml_document raw;
    // Parses the bytes again with escape processing off, so references stay as written. If this
    // parse fails, the function reports no NUL.
    if (!raw.load_buffer(bytes.data(), bytes.size(), parseOptions & ~pugi::parse_escapes,
                         pugi::encoding_utf8)) {
        return false;
    }
    const pugi::xml_node root = raw.document_element();
    const auto anyNul = [](const pugi::xml_node &node) {
        return std::any_of(node.attributes_begin(), node.attributes_end(),
                           [](const pugi::xml_attribute &a) { return HasNulReference(a.value()); });
    };
    // Only the attributes of the root and of its direct children are scanned. Text and deeper
    // nodes are not.
    return anyNul(root) || std::any_of(root.begin(), root.end(), anyNul);
}

// Only comments may stand beside the elements; a processing instruction is
// no part of a profile.
bool HasInstructionInside(const pugi::xml_node &root) {
    const auto isInstruction = [](const pugi::xml_node &node) { return node.type() == pugi::node_pi; };
    // Looks two levels down, at the root's children and their children. Instructions before or
    // after the root are skipped by the root-finding loop and are not seen here.
    return std::any_of(root.begin(), root.end(), [&](const pugi::xml_node &child) {
        return isInstruction(child) || std::any_of(child.begin(), child.end(), isInstruction);
    });
}

struct PartitionAttribute {
    const char *name;
    Field field;
};

// These attributes are copied as given into their own fields. file and value are handled apart
// because both fill the file field, each in its own form.
constexpr PartitionAttribute kPlainAttributes[] = {
    {"name", Field::Name}, {"start", Field::StartAddress}, {"size", Field::Size},
    {"ops", Field::Ops},   {"append", Field::Append},
};

int ReadPartition(const pugi::xml_node &node, Descriptor &out) {
    // A repeated attribute counts as malformed XML, not as an unknown one.
    if (HasDuplicateAttributes(node)) {
        return FlashXmlParser::kNotWellFormed;
    }
    for (const pugi::xml_node &child : node.children()) {
        if (!IsComment(child)) {
            return FlashXmlParser::kUnknown;
        }
    }
    bool hasFile = false;
    bool hasValue = false;
    for (const pugi::xml_attribute &attribute : node.attributes()) {
        const std::string_view attributeName = attribute.name();
        if (attributeName == "file") {
            hasFile = true;
        } else if (attributeName == "value") {
            hasValue = true;
        } else if (std::none_of(std::begin(kPlainAttributes), std::end(kPlainAttributes),
                                [&](const PartitionAttribute &a) { return attributeName == a.name; })) {
            return FlashXmlParser::kUnknown;
        }
    }
    // Both would fill the file field, so giving both is refused rather than letting one of them
    // win.
    if (hasFile && hasValue) {
        return FlashXmlParser::kUnknown;
    }
    // Copied in table order into the zeroed descriptor, so an absent attribute leaves its field
    // empty.
    for (const PartitionAttribute &a : kPlainAttributes) {
        const pugi::xml_attribute attribute = node.attribute(a.name);
        if (!attribute) {
            continue;
        }
        std::string text = attribute.value();
        if (a.field == Field::Append) {
            text = ToForwardSlashes(std::move(text));
        }
        if (!out.SetField(a.field, text)) {
            return FlashXmlParser::kTooLong;
        }
    }
    if (hasFile && !out.SetField(Field::File, ToForwardSlashes(node.attribute("file").value()))) {
        return FlashXmlParser::kTooLong;
    }
    if (hasValue) {
        // A value given in the profile itself is kept in the quoted form
        // that marks it as data rather than a path.
        const std::string value = node.attribute("value").value();
        // The '"' marker takes one byte. A 1022-byte value becomes 1023 bytes plus the NUL, which
        // exactly fills the 1024-byte file field, so kMaxValueLength gives the same bound SetField
        // applies.
        if (value.size() > FlashXmlParser::kMaxValueLength || !out.SetField(Field::File, "\"" + value)) {
            return FlashXmlParser::kTooLong;
        }
    }
    return FlashXmlParser::kLoaded;
}

} // namespace

char *Descriptor::FieldData(Field field) {
    // Calls the const overload and casts the constness away, which is valid because this object is
    // not const.
    return const_cast<char *>(static_cast<const Descriptor *>(this)->FieldData(field));
}

const char *Descriptor::FieldData(Field field) const {
    switch (field) {
    case Field::Name:
        return name;
    case Field::StartAddress:
        return startAddress;
    case Field::Size:
        return size;
    case Field::Ops:
        return ops;
    case Field::File:
        return file;
    case Field::BackupPath:
        return backupPath;
    case Field::Append:
        return append;
    }
    // Reached only with a value outside the enum, and falls back to name.
    return name;
}

size_t Descriptor::FieldCapacity(Field field) {
    switch (field) {
    case Field::Name:
        return sizeof(Descriptor::name);
    case Field::StartAddress:
        return sizeof(Descriptor::startAddress);
    case Field::Size:
        return sizeof(Descriptor::size);
    case Field::Ops:
        return sizeof(Descriptor::ops);
    case Field::File:
        return sizeof(Descriptor::file);
    case Field::BackupPath:
        return sizeof(Descriptor::backupPath);
    case Field::Append:
        return sizeof(Descriptor::append);
    }
    // A capacity of 0 makes SetField refuse every text, since any size is >= 0.
    return 0;
}

bool Descriptor::SetField(Field field, std::string_view text) {
    const size_t capacity = FieldCapacity(field);
    // Refuses text that is too long and any embedded NUL, which would cut the stored value short.
    // With the 30-byte name field, 29 bytes fit and 30 do not. The field is left untouched on
    // refusal.
    if (text.size() >= capacity || text.find('\0') != std::string_view::npos) {
        return false;
    }
    char *data = FieldData(field);
    std::memcpy(data, text.data(), text.size());
    // Zeroes the rest of the field so that no bytes of an earlier value remain after the NUL.
    std::memset(data + text.size(), 0, capacity - text.size());
    return true;
}

FlashXmlParser::FlashXmlParser() = default;
FlashXmlParser::FlashXmlParser(const FlashXmlParser &other) = default;
FlashXmlParser &FlashXmlParser::operator=(const FlashXmlParser &other) = default;
FlashXmlParser::~FlashXmlParser() = default;

int FlashXmlParser::LoadUsbDownloadXML_Simple(const std::string &path, bool nameOnly) {
    // Cleared first, so every early return below leaves the members empty.
    name.clear();
    options.clear();
    partitions.clear();

    const std::optional<std::string> bytes = ReadBounded(path);
    if (!bytes) {
        return kUnreadable;
    }

    // The document type node is kept only to refuse it; pugixml never
    // resolves entities beyond the predefined and numeric ones.
    pugi::xml_document document;
    // parse_doctype keeps the DOCTYPE as a node so the loop below can refuse it.
    const unsigned parseOptions = pugi::parse_default | pugi::parse_doctype | pugi::parse_pi;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes->data(), bytes->size(), parseOptions, pugi::encoding_utf8);
    if (!parsed) {
        return kNotWellFormed;
    }
    pugi::xml_node root;
    // Only a DOCTYPE and a second root element are refused here. Other top-level nodes are passed
    // over.
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            return kNotWellFormed;
        }
        if (node.type() == pugi::node_element) {
            if (root) {
                return kNotWellFormed; // a document has one root element
            }
            root = node;
        }
    }
    // These checks come before the root-name test, so a malformed document gives kNotWellFormed
    // even when its root is wrong.
    if (HasDuplicateAttributes(root) || HasInstructionInside(root) || HasNulInValues(*bytes, parseOptions)) {
        return kNotWellFormed;
    }
    if (std::string_view(root.name()) != kRootElement || !root.attribute("name")) {
        return kWrongRoot;
    }

    std::string newName = root.attribute("name").value();
    // Checked before the nameOnly return, so even a name-only load refuses a name longer than
    // kMaxNameLength.
    if (newName.size() > kMaxNameLength) {
        return kTooLong;
    }
    // Returns before the root's other attributes, the options length and the partitions are
    // checked. A profile refused by a full load can still yield its name here.
    if (nameOnly) {
        name = std::move(newName);
        return kLoaded;
    }

    for (const pugi::xml_attribute &attribute : root.attributes()) {
        const std::string_view attributeName = attribute.name();
        if (attributeName != "name" && attributeName != "options") {
            return kUnknown;
        }
    }
    std::string newOptions = root.attribute("options").value();
    if (newOptions.size() > kMaxOptionsLength) {
        return kTooLong;
    }

    std::vector<_tagPartitionDescriptor> newPartitions;
    for (const pugi::xml_node &child : root.children()) {
        if (IsComment(child)) {
            continue;
        }
        // Root text, CDATA or any element other than <partition> gives kUnknown.
        if (child.type() != pugi::node_element || std::string_view(child.name()) != kPartitionElement) {
            return kUnknown;
        }
        _tagPartitionDescriptor descriptor{};
        const int result = ReadPartition(child, descriptor);
        if (result != kLoaded) {
            return result;
        }
        // The whole record is copied into the vector. backupPath stays zeroed, since no attribute
        // sets it.
        newPartitions.push_back(descriptor);
    }

    name = std::move(newName);
    options = std::move(newOptions);
    partitions = std::move(newPartitions);
    return kLoaded;
}
