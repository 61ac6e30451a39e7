#include "PartitionListBuilder.h"

#include <cstdio>

#include "CmdlineParser.h"

namespace vrdn::ambrosk {

std::string HexText(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%x", static_cast<uint32_t>(value));
    return text;
}

uint32_t PartitionListBuilder::PlaceNext(const std::string &length) {
    const uint32_t address = table_.alignToBlock(uint64_t{runningAddress_} + runningLength_);
    runningLength_ = length[0] == '-' ? 0 : CmdlineParser::ParseNumber(length.c_str(), nullptr);
    runningAddress_ = address;
    return address;
}

bool PartitionListBuilder::Append(const std::string &name, const std::string &length,
                                  const std::string *address, const std::string &attributes) {
    std::string part = first_ ? "" : ",";
    part += length;
    if (address != nullptr) {
        part += "@" + *address;
    }
    part += "(" + name + ")" + attributes;
    if (cmdline_.size() + part.size() >= PartitionRecord::kCmdlineSize) {
        return false;
    }
    cmdline_ += part;
    first_ = false;
    return true;
}

} // namespace vrdn::ambrosk
