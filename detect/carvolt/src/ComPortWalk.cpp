#include "ComPortWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "PortText.h"
#include "vrdn/platform/com_namespace.h"

namespace vrdn::carvolt {

namespace {

struct Named {
    std::string name;
    ComPortWalk::Port port;
};

} // namespace

std::optional<std::vector<ComPortWalk::Port>> ComPortWalk::Ports() {
    int error = 0;
    const auto entries = platform::ComNamespace::ListNamed(&error);
    // A missing folder is a namespace without ports, not a failed list.
    if (error != 0 && error != ENOENT) {
        std::printf("SetDLPort: Error, SetupDiGetClassDevs failed with error code = %d\n", error);
        std::fflush(stdout);
        return std::nullopt;
    }
    std::vector<Named> named;
    for (const auto &entry : entries) {
        if (!entry.present) {
            continue;
        }
        const auto name = PortText::Decode(entry.name);
        const auto number = name ? PortText::PortNumber(*name) : std::nullopt;
        if (!number) {
            continue;
        }
        // A description that does not decode or does not fit is a failed
        // read: the port is seen, but does not match. The empty one is a
        // leading part of the reference text and matches.
        const auto description = PortText::Decode(entry.description);
        const bool matches = description && PortText::DescriptionMatches(*description);
        named.push_back({entry.name, {*number, matches}});
    }
    std::sort(named.begin(), named.end(), [](const Named &a, const Named &b) {
        return a.port.number != b.port.number ? a.port.number < b.port.number : a.name < b.name;
    });
    std::vector<Port> ports;
    ports.reserve(named.size());
    for (const auto &item : named) {
        ports.push_back(item.port);
    }
    return ports;
}

} // namespace vrdn::carvolt
