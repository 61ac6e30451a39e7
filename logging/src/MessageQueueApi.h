#pragma once

#include <cstddef>
#include <memory>
#include <mqueue.h>

namespace vrdn::platform {
class DynamicLibrary;
}

namespace ostrel {

// The POSIX message-queue functions, looked up once per process in the
// system library that carries them. Once loaded they stay for the process's
// life; every handler keeps a share so unload order cannot pull them away.
class MessageQueueApi {
public:
    using OpenFn = mqd_t (*)(const char *name, int flags, ...);
    using SendFn = int (*)(mqd_t queue, const char *data, size_t length, unsigned priority);
    using CloseFn = int (*)(mqd_t queue);

    static constexpr const char *kModule = "librt.so.1";

    // Throws LoggingException "Failed to load MSMQ library." when the module
    // is missing, "Failed to allocate MSMQ functions." when a function is.
    static std::shared_ptr<const MessageQueueApi> Get();

    ~MessageQueueApi();
    MessageQueueApi(const MessageQueueApi &) = delete;
    MessageQueueApi &operator=(const MessageQueueApi &) = delete;

    OpenFn open = nullptr;
    SendFn send = nullptr;
    CloseFn close = nullptr;

private:
    MessageQueueApi() = default;

    std::unique_ptr<vrdn::platform::DynamicLibrary> module_;
};

} // namespace ostrel
