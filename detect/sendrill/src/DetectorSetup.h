#pragma once
// Everything Sendrill takes from its surroundings, so tests can put fakes in
// and make each setup step fail.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "TickTimer.h"
#include "UsbTreeSource.h"
#include "vrdn/platform/device_event_source.h"

namespace vrdn::sendrill {

struct DetectorSetup {
    static constexpr std::chrono::milliseconds kDoneWait{1000000};

    // The USB arrival and removal news.
    std::function<std::shared_ptr<platform::DeviceEventSource>()> makeEventSource;
    std::function<std::unique_ptr<TickTimer>()> makeTickTimer;
    std::function<std::unique_ptr<UsbTreeSource>()> makeUsbTree;
    // The done event: a descriptor, -1 on failure.
    std::function<int()> makeDoneEvent;
    // Starts the window thread; throws std::system_error when it cannot.
    std::function<std::thread(std::function<void()>)> startThread;
    std::chrono::milliseconds doneWait = kDoneWait;
    std::FILE *out = stdout;
    std::FILE *err = stderr;

    // The machine's own: udev, a one-second timerfd, sysfs under "/", an
    // eventfd and std::thread.
    static DetectorSetup Real();
};

} // namespace vrdn::sendrill
