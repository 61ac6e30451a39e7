#include "vrdn/testing/DebugCapture.h"

#include "vrdn/platform/debug.h"

namespace vrdn::testing {

DebugCapture::DebugCapture() : store_(std::make_shared<Store>()) {
    // The sink holds the store, so a trace racing with our destruction
    // still has somewhere to go.
    vrdn::platform::testing::SetDebugSink([store = store_](std::string_view text) {
        std::lock_guard<std::mutex> hold(store->lock);
        store->calls.emplace_back(text);
    });
}

DebugCapture::~DebugCapture() { vrdn::platform::testing::SetDebugSink({}); }

std::vector<std::string> DebugCapture::Calls() const {
    std::lock_guard<std::mutex> hold(store_->lock);
    return store_->calls;
}

std::string DebugCapture::Text() const {
    std::string out;
    for (const std::string &call : Calls())
        out += call;
    return out;
}

} // namespace vrdn::testing
