#pragma once
// The process-wide sink for debugger traces: stderr when VRDN_DEBUG=1,
// otherwise dropped; tests install a capture sink.

#include <functional>
#include <string_view>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

VRDN_PLATFORM_API void DebugOutput(const char* text);
VRDN_PLATFORM_API void DebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace testing {
using DebugSink = std::function<void(std::string_view)>;
// Replaces the sink for the whole process; an empty function restores the
// default.
VRDN_PLATFORM_API void SetDebugSink(DebugSink sink);
} // namespace testing

} // namespace vrdn::platform
