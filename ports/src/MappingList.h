#pragma once
// The WinUSB mapping list: mapping numbers and the device paths they stand
// for. Guarded by the port-manager lock.

#include <optional>
#include <string>
#include <vector>

namespace halvex::detail {

class MappingList {
public:
    struct Record {
        int number = 0;
        std::string path;
    };

    std::optional<std::string> PathOf(int number) const;
    std::vector<Record> &Records() { return records_; }

private:
    std::vector<Record> records_;
};

MappingList &Mapping();

} // namespace halvex::detail
