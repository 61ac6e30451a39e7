#pragma once
// The GPIB calls of the instrument scan, from the linux-gpib library loaded
// by its fixed soname for one scan and closed after.

#include <cstdint>
#include <memory>

#include "vrdn/platform/dynlib.h"
#include "vrdn/platform/export.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API GpibApi {
public:
    using Addr = uint16_t;
    static constexpr const char *kSoname = "libgpib.so.0";
    static constexpr int kErr = 0x8000;
    static constexpr int kCmpl = 0x100;
    static constexpr Addr kNoAddr = 0xFFFF;
    static constexpr int kT10s = 13;
    static constexpr int kIbcSre = 0x0B;
    static constexpr int kEbus = 14;

    // Null when the library or one of its functions is missing.
    static std::unique_ptr<GpibApi> Load();

    void (*SendIFC)(int board) = nullptr;
    int (*ibconfig)(int ud, int option, int value) = nullptr;
    void (*FindLstn)(int board, const Addr *addresses, Addr *results, int limit) = nullptr;
    void (*DevClearList)(int board, const Addr *addresses) = nullptr;
    int (*ibdev)(int board, int pad, int sad, int timeout, int eoi, int eos) = nullptr;
    int (*ibwrta)(int ud, const void *data, long count) = nullptr;
    int (*ibwait)(int ud, int mask) = nullptr;
    int (*ibrda)(int ud, void *data, long count) = nullptr;
    int (*ibonl)(int ud, int online) = nullptr;
    int (*ThreadIbsta)() = nullptr;
    int (*ThreadIberr)() = nullptr;
    int (*ThreadIbcnt)() = nullptr;
    long (*ThreadIbcntl)() = nullptr;

    // NI-488.2 mnemonic of an error code; "" for codes without one.
    static const char *Mnemonic(int iberr);

private:
    explicit GpibApi(std::unique_ptr<DynamicLibrary> library) : library_(std::move(library)) {}
    std::unique_ptr<DynamicLibrary> library_;
};

} // namespace vrdn::platform
