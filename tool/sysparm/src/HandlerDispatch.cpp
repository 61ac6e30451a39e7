#include "HandlerDispatch.h"

#include <array>
#include <cstddef>

namespace vrdn::sysparm {

namespace {
// Indexed by HandlerId. Handlers that arrive with later keyword groups stay
// empty here until they exist; their rows answer as rows without a handler.
constexpr std::array<KeywordHandler, static_cast<std::size_t>(HandlerId::Count)> kHandlers = {
    nullptr, // None
    nullptr, // MsOpmode
    nullptr, // MsPrefService
    nullptr, // LdoValue
    nullptr, // PmuUsbRcCurrent
    nullptr, // PmuReg
    nullptr, // FfsSdSlotNum
    nullptr, // SimProfile
    nullptr, // AudioParm
    nullptr, // TableStart
};
} // namespace

KeywordHandler HandlerFor(HandlerId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < kHandlers.size() ? kHandlers[index] : nullptr;
}

} // namespace vrdn::sysparm
