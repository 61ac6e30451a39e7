/*
 * Loads the message queue library and shares its mq_open, mq_send and mq_close entry points. Get
 * returns the table already loaded, or loads it under a mutex and throws LoggingException when the
 * module or a symbol is missing.
 */
#include "MessageQueueApi.h"

#include <mutex>

#include "ostrel/LoggingException.h"
#include "vrdn/platform/dynlib.h"

namespace ostrel {
namespace {
std::mutex gLoadMutex;
std::shared_ptr<const MessageQueueApi> gLoaded; // guarded by gLoadMutex
} // namespace

MessageQueueApi::~MessageQueueApi() = default;

std::shared_ptr<const MessageQueueApi> MessageQueueApi::Get() {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    if (gLoaded) {
        return gLoaded;
    }
    std::shared_ptr<MessageQueueApi> api(new MessageQueueApi);
    api->module_ = vrdn::platform::DynamicLibrary::OpenSystem(kModule);
    if (!api->module_) {
        throw LoggingException("Failed to load MSMQ library.");
    }
    api->open = reinterpret_cast<OpenFn>(api->module_->Symbol("mq_open"));
    api->send = reinterpret_cast<SendFn>(api->module_->Symbol("mq_send"));
    api->close = reinterpret_cast<CloseFn>(api->module_->Symbol("mq_close"));
    if (api->open == nullptr || api->send == nullptr || api->close == nullptr) {
        // The module goes with api; the next handler tries again.
        throw LoggingException("Failed to allocate MSMQ functions.");
    }
    // Only a complete table is stored, so every later caller gets this same shared object without
    // loading again.
    gLoaded = std::move(api);
    return gLoaded;
}

} // namespace ostrel
