// The exported C interface of the USB code set: the image download by load
// address (61), by file type (62) and the image read-back (81).

#include <functional>

#include "sorvind.h"
#include "sorvind/usb/UsbDownload.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"

#define SORVIND_USB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A null path or record gives 200 before any port traffic; an exception
// never crosses into the host: 205.
int AtBoundary(const char *path, const ComPortRecord *record, const std::function<int()> &call) {
    if (path == nullptr || record == nullptr)
        return TOOL_RESULT_INVALID_ARGUMENT;
    try {
        return call();
    } catch (...) {
        return TOOL_RESULT_INTERNAL_ERROR;
    }
}

} // namespace

SORVIND_USB_EXPORT int TOOL_USBDownloadImage(const char *image, ComPortRecord *record, uint32_t address,
                                             TOOL_ProgressCb progress) {
    return AtBoundary(image, record,
                      [&] { return sorvind::TOOL_USBDownloadImage(image, record, address, progress); });
}

SORVIND_USB_EXPORT int TOOL_USBDownloadImageEx(const char *image, ComPortRecord *record, uint32_t address,
                                               TOOL_ProgressCb progress, uint8_t clean) {
    return AtBoundary(image, record, [&] {
        return sorvind::TOOL_USBDownloadImageEx(image, record, address, progress, clean);
    });
}

SORVIND_USB_EXPORT int TOOL_USBCaptureImage(const char *output, ComPortRecord *record, uint32_t address,
                                            uint32_t size, TOOL_ProgressCb progress) {
    return AtBoundary(output, record,
                      [&] { return sorvind::TOOL_USBCaptureImage(output, record, address, size, progress); });
}
