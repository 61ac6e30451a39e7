/*
 * Turns the bytes of a download script into ScriptCommand records, refusing any script that strays
 * from one fixed shape: a single <UsbDownload version="1"> root holding <Command> elements, each
 * with at most one <CmdLine> and a bounded number of <Partition> elements. Load reads the file
 * with a size bound and hands the bytes to Parse. Parse screens the size and any NUL characters,
 * lets pugixml build a tree, then walks that tree with ReadDocument, ReadCommand and
 * ReadPartition. Those helpers report a problem by throwing Refusal through Refuse. Parse catches
 * it and turns the node's offset into a line number. Values are copied as text into fixed-size
 * fields, and a value too long for its field is refused rather than cut.
 */
#include "ScriptLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>

#include <pugixml.hpp>

namespace nimrel {

namespace {

// These are the names the format fixes. The version is compared as exact text, so "1.0" or " 1"
// does not match kVersion.
constexpr const char *kRoot = "UsbDownload";
constexpr const char *kVersion = "1";
constexpr const char *kCommand = "Command";
constexpr const char *kCmdLine = "CmdLine";
constexpr const char *kPartition = "Partition";

// Thrown inside the loader only: the node it is about and why.
struct Refusal {
    ptrdiff_t offset;
    std::string reason;
};

// Refuse never returns, so callers such as Flag need no value after calling it, and Parse's catch
// is the only way out of the walk.
[[noreturn]] void Refuse(const pugi::xml_node &node, std::string reason) {
    throw Refusal{node.offset_debug(), std::move(reason)};
}

// The whole file, or nullopt with the reason (too large or unreadable).
std::optional<std::string> ReadBounded(const std::string &path, std::string &reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot be opened";
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    // A short last chunk makes read() fail but still sets gcount, so its bytes are appended before
    // the loop ends on the next, empty read.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
        // The size is checked after each chunk, so a huge file is never read much past the limit.
        // A file of exactly the limit passes, since the test is >.
        if (bytes.size() > NIMREL_MAX_FILE_SIZE) {
            reason = "file larger than 1 MiB";
            return std::nullopt;
        }
    }
    // bad() separates a real read error from reaching the end, which sets only eofbit and failbit.
    if (in.bad()) {
        reason = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

size_t LineOf(std::string_view bytes, ptrdiff_t offset) {
    if (offset < 0) {
        return 0;
    }
    const size_t end = std::min(bytes.size(), static_cast<size_t>(offset));
    return 1 +
           static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(end), '\n'));
}

// The offset of a NUL byte or of a character reference to NUL ("&#0;",
// "&#x00;"): a value read as a C string would silently lose its rest.
std::optional<size_t> FindNul(std::string_view bytes) {
    const size_t raw = bytes.find('\0');
    // References are scanned only before the first raw NUL, so whichever comes first is returned.
    // The scan covers every byte, comments and CDATA included.
    for (size_t at = bytes.find("&#"); at != std::string_view::npos && at < raw;
         at = bytes.find("&#", at + 2)) {
        size_t i = at + 2;
        if (i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X')) {
            ++i;
        }
        const size_t digits = i;
        while (i < bytes.size() && bytes[i] == '0') {
            ++i;
        }
        // A match needs at least one '0' digit followed by ';'. "&#0;" and "&#x00;" match. "&#;"
        // has no digits, and "&#01;" stops at '1', so neither matches.
        if (i > digits && i < bytes.size() && bytes[i] == ';') {
            return at;
        }
    }
    return raw == std::string_view::npos ? std::nullopt : std::optional<size_t>(raw);
}

// N counts the NUL, so an N-byte field holds at most N-1 text bytes. With N = 16, 15 bytes fit and
// 16 are refused with "longer than 15 bytes". Nothing is written on refusal.
template <size_t N>
void CopyField(char (&field)[N], std::string_view text, const pugi::xml_node &node, const char *what) {
    if (text.size() >= N) {
        Refuse(node, std::string(what) + " longer than " + std::to_string(N - 1) + " bytes");
    }
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
}

// Refuses any attribute not in allowed, and any name given twice, which the parser itself lets
// through. An empty list forbids all attributes.
void CheckAttributes(const pugi::xml_node &node, std::initializer_list<std::string_view> allowed) {
    std::set<std::string_view> seen;
    for (const pugi::xml_attribute &attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            Refuse(node, "unknown attribute '" + std::string(name) + "' of <" + node.name() + ">");
        }
        if (!seen.insert(name).second) {
            Refuse(node, "repeated attribute '" + std::string(name) + "'");
        }
    }
}

// A missing attribute means 0. Otherwise only the exact texts true, 1, false and 0 are taken, so
// "TRUE" or "yes" is refused.
int32_t Flag(const pugi::xml_node &node, const char *name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        return 0;
    }
    const std::string_view value = attribute.value();
    if (value == "true" || value == "1") {
        return 1;
    }
    if (value == "false" || value == "0") {
        return 0;
    }
    Refuse(node, std::string(name) + " must be true, false, 1 or 0");
}

// A C number (base from its prefix) that is all digits and fits 32 bits.
uint32_t Address(const pugi::xml_node &node, const char *text) {
    // Demands a leading digit, because strtoull would otherwise skip blanks and accept a sign. So
    // " 5" and "-1" are refused here, and so is an empty value, whose first byte is the NUL.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) {
        Refuse(node, "tableAddress is not a number");
    }
    errno = 0;
    char *end = nullptr;
    // Base 0 takes the base from the prefix: "0x10" is 16, "010" is octal 8, and "10" is 10. "0x"
    // alone parses as 0 and leaves end at 'x', so it is refused.
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (*end != '\0' || errno == ERANGE) {
        Refuse(node, "tableAddress is not a number");
    }
    // ERANGE only catches values past unsigned long long. This check catches everything from 2^32
    // up to that, such as 0x100000000.
    if (value > 0xFFFFFFFFull) {
        Refuse(node, "tableAddress does not fit 32 bits");
    }
    return static_cast<uint32_t>(value);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips only space, tab, CR and LF, and only at the two ends. Blanks inside the text stay.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Only comments may stand among the elements the format names.
void CheckOnlyElements(const pugi::xml_node &parent, std::initializer_list<std::string_view> allowed) {
    // Text or CDATA is reported at the parent's line, while any other node, such as a processing
    // instruction, is reported at its own line. Whitespace-only text is dropped under pugixml's
    // default options, so layout newlines never reach this check.
    for (const pugi::xml_node &child : parent.children()) {
        if (child.type() == pugi::node_comment) {
            continue;
        }
        if (child.type() != pugi::node_element) {
            Refuse(child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata ? parent : child,
                   std::string("unexpected content in <") + parent.name() + ">");
        }
        if (std::find(allowed.begin(), allowed.end(), std::string_view(child.name())) == allowed.end()) {
            Refuse(child, std::string("unknown element <") + child.name() + "> in <" + parent.name() + ">");
        }
    }
}

// Joins the text and CDATA pieces, so comments may split the line, then trims the result. For
// example, "\n  head x &amp; " becomes "head x &" once the parser has expanded the entity.
std::string CmdLineText(const pugi::xml_node &node) {
    CheckAttributes(node, {});
    std::string text;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() != pugi::node_comment) {
            Refuse(child, "unexpected content in <CmdLine>");
        }
    }
    return std::string(Trimmed(text));
}

// Every attribute is optional: an absent one reads as an empty value and leaves its field empty.
// The record starts zeroed.
NimrelPartition ReadPartition(const pugi::xml_node &node) {
    CheckAttributes(node, {"name", "address", "length", "attributes", "image"});
    CheckOnlyElements(node, {});
    NimrelPartition partition{};
    CopyField(partition.name, node.attribute("name").value(), node, "partition name");
    CopyField(partition.start, node.attribute("address").value(), node, "address");
    CopyField(partition.length, node.attribute("length").value(), node, "length");
    CopyField(partition.attributes, node.attribute("attributes").value(), node, "attributes");
    CopyField(partition.image, node.attribute("image").value(), node, "image");
    return partition;
}

ScriptCommand ReadCommand(const pugi::xml_node &node) {
    // Attribute and child checks run before the name check, so an unknown attribute is reported
    // even on a nameless command. The name must be present but may be empty.
    CheckAttributes(node, {"name", "default", "updateCmdline", "tableAddress"});
    CheckOnlyElements(node, {kCmdLine, kPartition});
    ScriptCommand command;
    if (!node.attribute("name")) {
        Refuse(node, "<Command> without a name");
    }
    CopyField(command.head.name, node.attribute("name").value(), node, "command name");
    command.head.useDefault = Flag(node, "default");
    command.head.updateCmdline = Flag(node, "updateCmdline");
    if (const pugi::xml_attribute address = node.attribute("tableAddress")) {
        command.head.hasTableAddress = 1;
        command.head.tableAddress = Address(node, address.value());
    }
    bool hasCmdLine = false;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(child.name()) == kCmdLine) {
            if (hasCmdLine) {
                Refuse(child, "more than one <CmdLine> in a command");
            }
            hasCmdLine = true;
            CopyField(command.head.cmdline, CmdLineText(child), child, "command line");
        } else {
            // The check runs before the push, so the limit itself loads and the next partition is
            // refused at its own line.
            if (command.partitions.size() == NIMREL_MAX_PARTITIONS) {
                Refuse(child, "more than 64 partitions in a command");
            }
            command.partitions.push_back(ReadPartition(child));
        }
    }
    // The count is taken from the vector once all children are read. The descriptor's partition
    // pointers stay unset here.
    command.head.partitionCount = static_cast<uint32_t>(command.partitions.size());
    return command;
}

std::vector<ScriptCommand> ReadDocument(const pugi::xml_document &document) {
    pugi::xml_node root;
    // Only top-level nodes are walked. Comments and the XML declaration are skipped, while a
    // DOCTYPE, a processing instruction or any other node outside the root is refused.
    for (const pugi::xml_node &child : document.children()) {
        switch (child.type()) {
        case pugi::node_doctype:
            // Refuse does not return, so this case never falls into the next one.
            Refuse(child, "a DOCTYPE is not allowed");
        case pugi::node_element:
            if (root) {
                Refuse(child, "more than one root element");
            }
            root = child;
            break;
        case pugi::node_comment:
        case pugi::node_declaration:
            break;
        default:
            Refuse(child, "unexpected content outside the root");
        }
    }
    if (!root) {
        Refuse(document, "no root element");
    }
    if (std::string_view(root.name()) != kRoot) {
        Refuse(root, std::string("root element must be <UsbDownload>, not <") + root.name() + ">");
    }
    CheckAttributes(root, {"version"});
    // A missing version reads as an empty value and fails the same way as a wrong one.
    if (std::string_view(root.attribute("version").value()) != kVersion) {
        Refuse(root, "version must be \"1\"");
    }
    CheckOnlyElements(root, {kCommand});
    std::vector<ScriptCommand> commands;
    // Only Command children are visited. CheckOnlyElements has already refused everything else
    // except comments.
    for (const pugi::xml_node &command : root.children(kCommand)) {
        commands.push_back(ReadCommand(command));
    }
    return commands;
}

} // namespace

bool ScriptLoader::Parse(std::string_view bytes, std::vector<ScriptCommand> &commands,
                         ScriptFailure &failure) {
    // Cleared first, so every false return leaves commands empty.
    commands.clear();
    if (bytes.size() > NIMREL_MAX_FILE_SIZE) {
        failure = {0, "file larger than 1 MiB"};
        return false;
    }
    // Runs before parsing, while the bytes are still as written, so a reference such as "&#0;" is
    // seen before the parser replaces it.
    if (const auto nul = FindNul(bytes)) {
        failure = {LineOf(bytes, static_cast<ptrdiff_t>(*nul)), "NUL character"};
        return false;
    }
    // Doctype, processing-instruction, declaration and comment nodes are kept in the tree so that
    // the walk can see them and either skip or refuse each one.
    constexpr unsigned kOptions = pugi::parse_default | pugi::parse_doctype | pugi::parse_pi |
                                  pugi::parse_declaration | pugi::parse_comments;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_utf8);
    if (!parsed) {
        failure = {LineOf(bytes, parsed.offset), std::string("not well-formed: ") + parsed.description()};
        return false;
    }
    try {
        commands = ReadDocument(document);
    } catch (const Refusal &refusal) {
        failure = {LineOf(bytes, refusal.offset), refusal.reason};
        // Keeps the rule that a failed parse leaves commands empty.
        commands.clear();
        return false;
    }
    return true;
}

bool ScriptLoader::Load(const std::string &path, std::vector<ScriptCommand> &commands,
                        ScriptFailure &failure) {
    commands.clear();
    std::string reason;
    const auto bytes = ReadBounded(path, reason);
    if (!bytes) {
        failure = {0, reason};
        return false;
    }
    return Parse(*bytes, commands, failure);
}

} // namespace nimrel
