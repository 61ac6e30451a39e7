/*
 * Builds the partition list that Create appends to a command line head, and places partitions
 * whose address is "-". Sizes and addresses are checked with CmdlineParser::ParseNumber, the
 * reader that later parses the command line, so only text it reads to the end is appended.
 * PlaceNext keeps the running address and length that put each next "-" partition behind the last.
 */
#include "PartitionListBuilder.h"

#include <cstdio>

#include "CmdlineParser.h"

namespace vrdn::ambrosk {

std::string HexText(uint64_t value) {
    char text[24];
    // Only the low 32 bits are printed, e.g. 0x100004000 gives "0x4000".
    std::snprintf(text, sizeof text, "0x%x", static_cast<uint32_t>(value));
    return text;
}

namespace {
// "0x" and hex digits, a leading 0 and octal digits, or decimal digits, then
// at most one K, M or G, and nothing else.
bool IsWholeNumber(const std::string &text) {
    const char *end = nullptr;
    CmdlineParser::ParseNumber(text.c_str(), &end);
    // The first character must be a digit, so "k" or "" fails although ParseNumber reads each as
    // 0.
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && *end == '\0';
}

bool IsSize(const std::string &length) {
    if (length == "-" || IsWholeNumber(length)) {
        return true;
    }
    std::printf("\nError, invalid partition length \"%s\".", length.c_str());
    return false;
}
} // namespace

std::optional<uint32_t> PartitionListBuilder::PlaceNext(const std::string &length) {
    if (!IsSize(length)) {
        return std::nullopt;
    }
    // Widened to 64 bits so the sum is formed without 32-bit wrap before the table aligns it.
    const uint32_t address = table_.alignToBlock(uint64_t{runningAddress_} + runningLength_);
    runningLength_ = length[0] == '-' ? 0 : CmdlineParser::ParseNumber(length.c_str(), nullptr);
    runningAddress_ = address;
    return address;
}

bool PartitionListBuilder::Append(const std::string &name, const std::string &length,
                                  const std::string *address, const std::string &attributes) {
    if (!IsSize(length)) {
        return false;
    }
    if (address != nullptr && !IsWholeNumber(*address)) {
        std::printf("\nError, invalid partition address \"%s\".", address->c_str());
        return false;
    }
    std::string part = first_ ? "" : ",";
    part += length;
    if (address != nullptr) {
        part += "@" + *address;
    }
    part += "(" + name + ")" + attributes;
    // Example: a 1000-character line and a 24-character part make 1024, which is refused; 1023 is
    // the most accepted.
    if (cmdline_.size() + part.size() >= PartitionRecord::kCmdlineSize) {
        return false;
    }
    cmdline_ += part;
    first_ = false;
    return true;
}

} // namespace vrdn::ambrosk
