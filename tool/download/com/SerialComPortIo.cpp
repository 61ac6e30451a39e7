/*
 * Adapts the platform serial port to the ComPortIo interface, and at open time chooses between
 * that port and a factory that tests can install. OpenComPortIo copies the shared factory while
 * holding the mutex. If a factory is set, the open goes to it; otherwise the platform port is
 * opened and wrapped. SetComPortFactory replaces the factory under the same mutex. Timeouts are
 * copied field by field between the two timeout structs.
 */
#include "SerialComPortIo.h"

#include <mutex>

namespace sorvind {

namespace {

// A line whose output queue has not shrunk for this long is stuck; real
// time, not shortened in tests.
constexpr uint32_t kDrainStallMs = 3000;

// Guards the factory returned by Factory(). The factory is a function-local static, so it exists
// before its first use.
std::mutex factoryMutex;
testing::ComPortFactory &Factory() {
    static testing::ComPortFactory factory;
    return factory;
}

} // namespace

bool SerialComPortIo::Configure(uint32_t baudRate) {
    vrdn::platform::SerialIo::Config config;
    config.baudRate = baudRate;
    return io_->Configure(config);
}

// Drain gives up once the output queue stops shrinking for kDrainStallMs.
bool SerialComPortIo::Drain() { return io_->Drain(kDrainStallMs); }

bool SerialComPortIo::GetTimeouts(ComTimeouts *timeouts) {
    const auto &held = io_->GetTimeouts();
    *timeouts = {held.readInterval, held.readTotalMultiplier, held.readTotalConstant,
                 held.writeTotalMultiplier, held.writeTotalConstant};
    // No failure is reported here: the result is true whatever the held timeouts are.
    return true;
}

bool SerialComPortIo::SetTimeouts(const ComTimeouts &timeouts) {
    io_->SetTimeouts({timeouts.readInterval, timeouts.readTotalMultiplier, timeouts.readTotalConstant,
                      timeouts.writeTotalMultiplier, timeouts.writeTotalConstant});
    return true;
}

std::unique_ptr<ComPortIo> OpenComPortIo(const std::string &nameOrPath, int *error) {
    testing::ComPortFactory factory;
    {
        std::lock_guard<std::mutex> guard(factoryMutex);
        // The factory is copied, so it runs after the lock is released and may itself call
        // SetComPortFactory without deadlocking.
        factory = Factory();
    }
    if (factory) {
        return factory(nameOrPath, error);
    }
    auto io = vrdn::platform::SerialIo::Open(nameOrPath, error);
    // A failed platform open yields nullptr; error is passed through to Open untouched here.
    if (!io) {
        return nullptr;
    }
    return std::make_unique<SerialComPortIo>(std::move(io));
}

void testing::SetComPortFactory(ComPortFactory factory) {
    std::lock_guard<std::mutex> guard(factoryMutex);
    Factory() = std::move(factory);
}

} // namespace sorvind
