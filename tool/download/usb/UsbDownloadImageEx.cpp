// TOOL_USBDownloadImageEx: the image file sent as its header says, WinMobile
// records rebased (and the flash cleaned first when asked), Nucleus records
// in their groups, anything else as a plain image.

#include <sys/types.h>

#include <cstdio>

#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"
#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/ImageHeader.h"
#include "sorvind/usb/RecordReaders.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {
constexpr uint64_t kLargestLength = 0xFFFFFFFF;
constexpr uint32_t kCleanEnd = 0x8000000;

int DownloadByType(FILE *file, ComPortRecord *record, uint32_t address, TOOL_ProgressCb progress,
                   uint8_t clean) {
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    switch (imgReadImageHeader(file, &word1, &word2)) {
    case kImageWinMobile:
        UpdaterTrace(2, "Updater: Image Type: WinMobile Bin\n");
        return ProcessUSBDownloadBINImage(file, address, word1, word2, record, progress, clean);
    case kImageNucleus:
    case kImageNucleusFfs:
        UpdaterTrace(2, "Updater: Image Type: NUCLES Bin file\n");
        return ProcessUSBDownloadNUBinImage(file, word1, word2, record, progress);
    case kImagePlain:
        UpdaterTrace(2, "Updater: Image Type: NUCLES\n");
        if (GetStreamLength(file) > kLargestLength)
            return TOOL_RESULT_INVALID_VALUE;
        return USBDownloadRawImage(file, address, word2, record, progress, usb::kPlainImageFlags);
    default:
        UpdaterTrace(2, "Updater: Image Type: Unknown.\n");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}

bool ReadRecordHeader(FILE *file, vrdn::flashimage::RecordHeader *header) {
    uint8_t bytes[vrdn::flashimage::RecordHeader::kSize];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    *header = *vrdn::flashimage::RecordHeader::Decode(bytes);
    return true;
}

bool SeekTo(FILE *file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }
} // namespace

uint32_t WinMobileSpareBytes(uint32_t recordLength) {
    switch (recordLength) {
    case 0x4100:
        return 256;
    case 0x20200:
    case 0x40200:
        return 512;
    default:
        return 0;
    }
}

int TOOL_USBDownloadImageEx(const char *image, ComPortRecord *record, uint32_t address,
                            TOOL_ProgressCb progress, uint8_t clean) {
    if (Settings().logging && OpenRunLogFile() != TOOL_RESULT_OK)
        return TOOL_RESULT_FILE_OPEN_ERROR;
    std::printf("\nStart Flashing Image ... ");
    UpdaterTrace(4, "Updater: Entering TOOL_USBDownloadImageEx\n");
    int result = TOOL_OpenComPort(record);
    if (result != TOOL_RESULT_OK) {
        std::printf("\nFatal Error, failed to open the com port (%s).\n", record->portName);
        TOOL_CloseComPort(record); // a refused speed code leaves it open
        CloseRunLogFile();
        return result;
    }
    FILE *file = std::fopen(image, "rb");
    if (file == nullptr) {
        std::printf("\nError, failed to open file %s for read.\n", image);
        result = TOOL_RESULT_FILE_OPEN_ERROR;
    } else {
        result = DownloadByType(file, record, address, progress, clean);
    }
    CloseRunLogFile();
    Settings().usbTransfer = 0;
    TOOL_CloseComPort(record);
    std::fflush(nullptr);
    if (file)
        std::fclose(file);
    return result;
}

int ProcessUSBDownloadBINImage(FILE *image, uint32_t flashAddress, uint32_t imageStart, uint32_t imageLength,
                               ComPortRecord *record, TOOL_ProgressCb progress, uint8_t clean) {
    (void)imageLength;
    RecordInfo info;
    if (!GetRecordInfoEx(image, &info)) {
        std::printf("\n[ProcessUSBDownloadBINImage] Error, GetRecordInfoEx failed.");
        return TOOL_RESULT_ERROR;
    }
    const uint32_t spare = WinMobileSpareBytes(info.recordLength);
    if (spare == 0) {
        std::printf("\nError, Invalid WinMobile Bin file record size (%d), exit!\n",
                    static_cast<int>(info.recordLength));
        return TOOL_RESULT_ERROR;
    }
    if (info.totalSize > kLargestLength)
        return TOOL_RESULT_INVALID_VALUE;
    if (clean) {
        UpdaterTrace(4,
                     "Updater: record no: %d, total record size: 0x%x, record size: 0x%x, sparebytes = 0x%x, "
                     "startAddr=0x%x,endAddr=0x%x\n",
                     info.count, static_cast<uint32_t>(info.totalSize), info.recordLength, spare,
                     info.startAddress, info.endAddress);
        const uint32_t cleanStart =
            RebasedAddress(info.startAddress, imageStart, spare, info.recordLength, flashAddress);
        UpdaterTrace(4, "Updater: flashclean start address = 0x%x, end address = 0x%x\n", cleanStart,
                     kCleanEnd);
        std::printf("\nStart cleaning the flash, please wait ... ");
        const int result = TOOL_USBCleanFlash(record, cleanStart, kCleanEnd);
        if (result != TOOL_RESULT_OK) {
            std::printf("\n[ProcessUSBDownloadBINImage] Error, Clean flash failed.\n");
            return result;
        }
        std::printf(" [Done]!\n");
    }
    if (!SeekTo(image, vrdn::flashimage::ImageFileHeader::kSize))
        return TOOL_RESULT_INTERNAL_ERROR;
    return USBDownloadBinData(image, flashAddress, imageStart, info.count,
                              static_cast<uint32_t>(info.totalSize), record, progress, clean, spare,
                              info.recordLength);
}

int ProcessUSBDownloadNUBinImage(FILE *image, uint32_t nucleusCount, uint32_t winMobileCount,
                                 ComPortRecord *record, TOOL_ProgressCb progress) {
    vrdn::flashimage::RecordHeader first;
    if (!ReadRecordHeader(image, &first)) {
        std::printf("\nError, Failed to read the bin file.");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    UpdaterTrace(4, "\nUpdater: rec_addr: 0x%08x, size = 0x%x, prop=0x%x", first.address, first.length,
                 first.property);
    const uint64_t nucleusLength = uint64_t{first.length} + vrdn::flashimage::RecordHeader::kSize;
    uint64_t winMobileLength = 0;
    if (winMobileCount != 0) {
        vrdn::flashimage::RecordHeader header;
        if (!SeekTo(image, vrdn::flashimage::FirstWinMobileRecordOffset(nucleusCount, first.length)) ||
            !ReadRecordHeader(image, &header)) {
            std::printf("\nError, ailed to read the bin file.");
            return TOOL_RESULT_INTERNAL_ERROR;
        }
        winMobileLength = uint64_t{header.length} + vrdn::flashimage::RecordHeader::kSize;
    }
    if (nucleusLength > kLargestLength || winMobileLength > kLargestLength ||
        !SeekTo(image, vrdn::flashimage::ImageFileHeader::kSize))
        return TOOL_RESULT_INTERNAL_ERROR;
    return USBDownloadBinDataEx(image, nucleusCount, static_cast<uint32_t>(nucleusLength), winMobileCount,
                                static_cast<uint32_t>(winMobileLength), record, progress);
}

} // namespace sorvind
