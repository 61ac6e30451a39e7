/*
 * Creates device event sources; a test factory, when set, replaces the udev-based source for each
 * later MakeDeviceEventSource call.
 */
#include "vrdn/platform/device_event_source.h"

#include <mutex>

#include "vrdn/platform/udev_event_source.h"

namespace vrdn::platform {

DeviceEventSource::~DeviceEventSource() = default;

namespace {

std::mutex &FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

testing::DeviceEventSourceFactory &Factory() {
    static testing::DeviceEventSourceFactory factory;
    return factory;
}

} // namespace

std::shared_ptr<DeviceEventSource> MakeDeviceEventSource(const DeviceEventConfig &config) {
    // The factory is copied under the lock and called outside it, so a factory may itself set a
    // new factory without deadlock.
    testing::DeviceEventSourceFactory factory;
    {
        std::lock_guard lock(FactoryMutex());
        factory = Factory();
    }
    if (factory) {
        return factory(config);
    }
    return std::make_shared<UdevEventSource>(config);
}

namespace testing {
void SetDeviceEventSourceFactory(DeviceEventSourceFactory factory) {
    std::lock_guard lock(FactoryMutex());
    Factory() = std::move(factory);
}
} // namespace testing

} // namespace vrdn::platform
