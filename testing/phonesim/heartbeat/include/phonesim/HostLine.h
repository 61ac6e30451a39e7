#pragma once
// What the host has set on the line, read on the phone's own descriptor of
// the pty: whether it switched to raw mode and at which rate. Phones that
// talk first wait for the host's set-up, since the host drops both queues
// when it opens the port.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "phonesim/Link.h"

namespace vrdn::phonesim {

struct HostLineSettings {
    bool raw = false;
    uint32_t rate = 0;
};

// The phone's own descriptor of the line when link is a pty phone, else -1
// (a line without host settings).
int LineDescriptorOf(Link &link);
// nullopt when the line is gone.
std::optional<HostLineSettings> ReadHostLine(int lineFd);
// Polls until settled(settings) holds (true) or the time is up or
// stop() says so (false).
bool WaitForHostLine(int lineFd, const std::function<bool(const HostLineSettings &)> &settled,
                     std::chrono::milliseconds timeout, const std::function<bool()> &stop = {});

} // namespace vrdn::phonesim
