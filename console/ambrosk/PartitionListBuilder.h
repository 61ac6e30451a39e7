#pragma once
// The partition list a create path appends to a command line head: ",",
// size, "@" and address, "(", name, ")" and the attributes; and the running
// place of partitions whose address is "-".

#include <cstdint>
#include <optional>
#include <string>

#include "PartitionTable.h"

namespace vrdn::ambrosk {

class PartitionListBuilder {
public:
    // Where the first "-" partition goes (behind the table at 0x07C00000).
    static constexpr uint32_t kFirstPlacedAddress = 0x07C04000;

    PartitionListBuilder(const PartitionTable &table, std::string head)
        : table_(table), cmdline_(std::move(head)) {}

    // The address of a "-" partition of this length: the first block
    // boundary behind the previous one placed this way. The running values
    // move to it; length is read as a command line reads it ("-" is 0).
    // None, after saying so, when length is no size (see Append).
    std::optional<uint32_t> PlaceNext(const std::string &length);
    uint32_t RunningAddress() const { return runningAddress_; }
    uint64_t RunningLength() const { return runningLength_; }

    // Appends one partition (without "@address" when address is null);
    // false when the command line would grow beyond 1023 characters, which
    // leaves it as it was. Also false, after saying which, when length is
    // not "-" or address not one whole number as a command line writes it:
    // the command line's reader would stop at the typo and take what stood
    // before it.
    bool Append(const std::string &name, const std::string &length, const std::string *address,
                const std::string &attributes);

    const std::string &Cmdline() const { return cmdline_; }

private:
    const PartitionTable &table_;
    std::string cmdline_;
    bool first_ = true;
    uint32_t runningAddress_ = kFirstPlacedAddress;
    uint64_t runningLength_ = 0;
};

// "0x%x" of a value.
std::string HexText(uint64_t value);

} // namespace vrdn::ambrosk
