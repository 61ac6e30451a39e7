#pragma once
#include "FlashDeviceInfo.h"
#include "RecordBuffer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace vrdn::fexmo {

// What the image list conversion carries from one image to the next.
struct ConversionState {
    std::int32_t previousAddress = -1;
    std::optional<RecordBuffer> record; // the open record, if any
    std::uint32_t recordsOpened = 0;
    std::uint64_t highestEnd = 0; // highest address + size of the images packed so far
};

// The values that live for one run of Fexmo: where its texts go, the flash
// geometry, the record lengths and the conversion state.
struct RunState {
    static constexpr std::uint32_t kSmallPageWinMobileRecordLength = 0x4100;

    RunState(std::FILE *out, std::FILE *err);

    std::FILE *out;
    std::FILE *err;
    std::FILE *log = nullptr; // "Fexmo.log" while an action runs; texts for it are dropped otherwise

    FlashDeviceInfo pFlashDeviceInfo;
    std::uint32_t gdwRecordLengh = 0;
    std::uint32_t gdwWinMobileRecordLength = kSmallPageWinMobileRecordLength;
    ConversionState conversion;

    void SetGeometry(flashimage::Geometry geometry);

    // Sets gdwRecordLengh for the kind the seven bytes name and reports it;
    // 0 for anything else. Always true: callers test the signature themselves.
    bool getRecordLength(const std::array<std::uint8_t, 7> &signature);

    void Out(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Err(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Log(const char *format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace vrdn::fexmo
