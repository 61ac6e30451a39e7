/*
 * Loads the GPIB library by its fixed soname and binds each function pointer of GpibApi by its
 * symbol name. If any one symbol is missing, Load gives no API at all. Mnemonic turns an error
 * code into its NI-488.2 name.
 */
#include "vrdn/platform/gpib_api.h"

namespace vrdn::platform {

namespace {

// Casts the symbol's address to the pointer's own function type; true only when the symbol was
// found.
template <typename Function> bool Bind(const DynamicLibrary &library, const char *name, Function *&function) {
    function = reinterpret_cast<Function *>(library.Symbol(name));
    return function != nullptr;
}

} // namespace

std::unique_ptr<GpibApi> GpibApi::Load() {
    auto library = DynamicLibrary::OpenSystem(kSoname);
    if (!library) {
        return nullptr;
    }
    // The reference is taken before the move. The DynamicLibrary object then stays owned by api,
    // so lib stays valid during binding.
    const DynamicLibrary &lib = *library;
    std::unique_ptr<GpibApi> api(new GpibApi(std::move(library)));
    // The && chain stops at the first missing symbol, and the partly bound api is then dropped.
    const bool complete =
        Bind(lib, "SendIFC", api->SendIFC) && Bind(lib, "ibconfig", api->ibconfig) &&
        Bind(lib, "FindLstn", api->FindLstn) && Bind(lib, "DevClearList", api->DevClearList) &&
        Bind(lib, "ibdev", api->ibdev) && Bind(lib, "ibwrta", api->ibwrta) &&
        Bind(lib, "ibwait", api->ibwait) && Bind(lib, "ibrda", api->ibrda) &&
        Bind(lib, "ibonl", api->ibonl) && Bind(lib, "ThreadIbsta", api->ThreadIbsta) &&
        Bind(lib, "ThreadIberr", api->ThreadIberr) && Bind(lib, "ThreadIbcnt", api->ThreadIbcnt) &&
        Bind(lib, "ThreadIbcntl", api->ThreadIbcntl);
    return complete ? std::move(api) : nullptr;
}

const char *GpibApi::Mnemonic(int iberr) {
    switch (iberr) {
    case 0:
        return "EDVR";
    case 1:
        return "ECIC";
    case 2:
        return "ENOL";
    case 3:
        return "EADR";
    case 4:
        return "EARG";
    case 5:
        return "ESAC";
    case 6:
        return "EABO";
    case 7:
        return "ENEB";
    case 8:
        return "EDMA";
    case 10:
        return "EOIP";
    case 11:
        return "ECAP";
    case 12:
        return "EFSO";
    case 14:
        return "EBUS";
    case 15:
        return "ESTB";
    case 16:
        return "ESRQ";
    case 20:
        return "ETAB";
    default:
        // Codes with no name (9, 13, 17 to 19, negatives, above 20) give an empty string.
        return "";
    }
}

} // namespace vrdn::platform
