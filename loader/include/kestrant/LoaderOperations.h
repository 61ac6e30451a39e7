#pragma once
// The protocol operations of the loader interface, in the order of its
// virtual table (the contract with the flashing station): one list for the
// interface, the three loaders and the boot-ROM loader's refusals.
// OPERATION(name, parameters) with the parameter types in parentheses; every
// operation returns int.

namespace kestrant {

// What Flash is told of the file it writes; the flashing job passes
// kKindRaw, kKindSparse, kKindBackup and kKindUnknown (the file's header decides).
enum ImageKind : int {
    kKindWinMobile = 0,
    kKindNucleus = 1,
    kKindRaw = 2,
    kKindRaw3 = 3,
    kKindNucleusFfs = 4,
    kKindRaw8 = 8,
    kKindSparse = 9,
    kKindZeros = 10,
    kKindBackup = 11,
    kKindUnknown = 12,
};

// Capture's result when every byte read back was 0x00 or 0xFF; the
// partition stage takes it as an empty partition, not a failure.
constexpr int kBlankReadBack = 9552;

} // namespace kestrant

#define KESTRANT_LOADER_OPERATIONS(OPERATION)                                                                \
    OPERATION(FlashBuffer, (unsigned char *, const Descriptor &, uint64_t, int))                             \
    OPERATION(Flash, (const Descriptor &, int, uint64_t))                                                    \
    OPERATION(CleanFlash, (const Descriptor &))                                                              \
    OPERATION(CleanWholeFlash, ())                                                                           \
    OPERATION(CaptureDescriptor, (unsigned char *, const Descriptor &, uint32_t))                            \
    OPERATION(Capture, (const Descriptor &, uint64_t, int))                                                  \
    OPERATION(USBTargetReset, ())                                                                            \
    OPERATION(USBTargetAutoClose, ())                                                                        \
    OPERATION(USBDirCmd, (const char *))                                                                     \
    OPERATION(USBDownloadRpmbKey, ())                                                                        \
    OPERATION(USBUploadIMEIData, (unsigned char *, bool))                                                    \
    OPERATION(USBUploadIMEIData, (bool, const char *))                                                       \
    OPERATION(USBDownloadIMEIData, (const unsigned char *, bool))                                            \
    OPERATION(USBDownloadIMEIData, (bool, const char *))                                                     \
    OPERATION(USBDownloadKeyBox, (const unsigned char *, int))                                               \
    OPERATION(USBDownloadKeyBox, (const char *))                                                             \
    OPERATION(USBUploadKeyBox, (unsigned char *, int))                                                       \
    OPERATION(USBUploadKeyBox, (const char *))                                                               \
    OPERATION(USBDownloadCkdata, (const unsigned char *, int))                                               \
    OPERATION(USBDownloadCkdata, (const char *))                                                             \
    OPERATION(USBUploadCkdata, (unsigned char *, int))                                                       \
    OPERATION(USBUploadCkdata, (const char *))                                                               \
    OPERATION(USBDownloadDevInfo, (const unsigned char *, int))                                              \
    OPERATION(USBDownloadDevInfo, (const char *))                                                            \
    OPERATION(USBUploadDevInfo, (unsigned char *, int))                                                      \
    OPERATION(USBUploadDevInfo, (const char *))

// The declarations a loader class makes of them.
#define KESTRANT_DECLARE_PURE_OPERATION(name, parameters) virtual int name parameters = 0;
#define KESTRANT_DECLARE_OPERATION_OVERRIDE(name, parameters) int name parameters override;
