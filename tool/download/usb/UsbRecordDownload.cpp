// Record downloads: the WinMobile records of a WinMobile bin file, and the
// Nucleus and WinMobile groups of a Nucleus file.

#include <cstdio>

#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/RecordGroupSource.h"
#include "sorvind/usb/UsbBlockDownload.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {
constexpr uint32_t kFourKPageRecords = 0x40200;
constexpr uint64_t kLargestTotal = 0xFFFFFFFF;

int Run(FILE *image, std::vector<usb::RecordGroup> groups, std::optional<usb::WinMobileRebase> rebase,
        ComPortRecord *record, TOOL_ProgressCb progress) {
    usb::RecordGroupSource source(image, std::move(groups), rebase);
    return usb::UsbBlockDownload(usb::UsbLink(record), source, progress).Run();
}
} // namespace

int USBDownloadBinData(FILE *image, uint32_t flashAddress, uint32_t imageStart, uint32_t recordCount,
                       uint32_t totalSize, ComPortRecord *record, TOOL_ProgressCb progress, uint8_t clean,
                       uint32_t spareBytes, uint32_t recordLength) {
    uint8_t flags = usb::kWinMobileFlags;
    if (clean && recordLength == kFourKPageRecords) {
        std::printf("Updater: set the bit to indicate 4K page\n");
        flags |= usb::kFourKPageFlag;
    }
    const uint32_t slot = recordCount ? totalSize / recordCount : 0;
    return Run(image, {{flags, recordCount, totalSize, slot}},
               usb::WinMobileRebase{flashAddress, imageStart, spareBytes, recordLength}, record, progress);
}

int USBDownloadBinDataEx(FILE *image, uint32_t nucleusCount, uint32_t nucleusRecordLength,
                         uint32_t winMobileCount, uint32_t winMobileRecordLength, ComPortRecord *record,
                         TOOL_ProgressCb progress) {
    UpdaterTrace(4, "Updater: USBDownloadBinDataEx\n");
    const uint64_t nucleusTotal = uint64_t{nucleusCount} * nucleusRecordLength;
    const uint64_t winMobileTotal = uint64_t{winMobileCount} * winMobileRecordLength;
    if (nucleusTotal > kLargestTotal || winMobileTotal > kLargestTotal)
        return TOOL_RESULT_INVALID_VALUE;
    std::vector<usb::RecordGroup> groups{
        {usb::kNucleusFlags, nucleusCount, static_cast<uint32_t>(nucleusTotal), nucleusRecordLength}};
    if (winMobileCount != 0)
        groups.push_back({usb::kWinMobileFlags, winMobileCount, static_cast<uint32_t>(winMobileTotal),
                          winMobileRecordLength});
    return Run(image, std::move(groups), std::nullopt, record, progress);
}

} // namespace sorvind
