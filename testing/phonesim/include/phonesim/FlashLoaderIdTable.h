#pragma once
// Which frames a phone accepts: 4-byte command bytes and, for each message id
// and flags byte, the number of 32-bit parameters behind the 8-byte header.
// Protocols with ids of their own build their own table.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace vrdn::phonesim {

class FlashLoaderIdTable {
public:
    static constexpr int kAnyFlags = -1;

    // The flash loader's own ids.
    static FlashLoaderIdTable FlashLoader();

    void AddCommand(uint8_t byte);
    // flags kAnyFlags accepts every flags byte for the id.
    void AddMessage(uint16_t id, int flags, unsigned paramCount);

    bool IsCommand(uint8_t byte) const { return commands_.count(byte) != 0; }
    // Empty when the id, or the id with these flags, is not in the table.
    std::optional<unsigned> ParamCount(uint16_t id, uint8_t flags) const;

private:
    std::set<uint8_t> commands_;
    std::map<std::pair<uint16_t, int>, unsigned> messages_;
};

} // namespace vrdn::phonesim
