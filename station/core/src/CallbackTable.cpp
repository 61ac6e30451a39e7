/*
 * Routes the device library's port callbacks to the station that owns the port. Bind records a
 * route for each bound slot's port and makes the station the catch-all route, Unbind drops every
 * route of a station, and the two handlers look the port up and forward to that station. Bind,
 * Unbind and every lookup take the same mutex.
 */
#include "tarrowin/CallbackTable.h"

#include <map>
#include <mutex>

#include "tarrowin/Station.h"

namespace tarrowin {

namespace {

// The entry for ports that no bound slot has.
constexpr int kAnyPort = -1;

std::mutex g_mutex;
std::map<int, Station *> g_routes;

} // namespace

void CallbackTable::Bind(Station &station) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A station's old routes go first, so a rebind after a port change leaves no stale port
    // behind.
    std::erase_if(g_routes, [&](const auto &route) { return route.second == &station; });
    for (int index = 0; index < Station::kSlotCount; ++index) {
        const int port = station.SlotAt(index).Port();
        if (port != 0) {
            // Port 0 marks an unbound slot. emplace keeps an existing entry, so when two stations
            // bind the same port, the one bound first keeps it.
            g_routes.emplace(port, &station);
        }
    }
    // The station bound last becomes the fallback for ports that no slot has.
    g_routes[kAnyPort] = &station;
}

void CallbackTable::Unbind(const Station &station) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::erase_if(g_routes, [&](const auto &route) { return route.second == &station; });
}

Station *CallbackTable::Find(int port) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_routes.find(port);
    if (it == g_routes.end()) {
        // An unknown port falls back to the catch-all entry; null only when no station is bound.
        it = g_routes.find(kAnyPort);
    }
    return it == g_routes.end() ? nullptr : it->second;
}

void CallbackTable::OnNewDeviceDetected(void *, int port, DeviceInfoWord *word, bool) {
    // A null word is dropped.
    if (Station *station = Find(port); station && word) {
        station->OnDeviceEvent(port, *word);
    }
}

void CallbackTable::UpdateProgress(int port, unsigned bytes) {
    if (Station *station = Find(port)) {
        station->OnProgress(port, bytes);
    }
}

} // namespace tarrowin
