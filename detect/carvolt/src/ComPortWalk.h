#pragma once
// The walk the three exports share: the present entries of the COM
// namespace whose name passes the port name test, in walk order (ascending
// number, equal numbers by entry name, since directory order is not stable),
// each with whether its description matches.

#include <optional>
#include <vector>

namespace vrdn::carvolt {

class ComPortWalk {
public:
    struct Port {
        int number = 0;
        bool matches = false;
    };

    // nullopt when the namespace folder exists but cannot be read; then the
    // message with the error code has been printed (stdout, flushed).
    static std::optional<std::vector<Port>> Ports();
};

} // namespace vrdn::carvolt
