#pragma once
// The answer loop of the serial image downloads: from the phone's 0xA5 on,
// it sends the address and length, the blocks the phone asks for (resent on
// request) and ends on the phone's last answer.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sorvind_port.h"

namespace sorvind {

struct SerialSendStyle {
    uint32_t bufferSize;
    bool byteSwap;    // reverses each word when the library's swap flag is set
    bool traces;      // "Updater: Received ..." and the like
    bool cancelCheck; // stops after an answer once cancel is requested
    bool sizeTrace;   // "Updater: FP_ReturnBlockSize 0x%x\n"
};

class SerialImageSender {
public:
    SerialImageSender(ComPortRecord *record, FILE *image, uint32_t address, uint32_t length,
                      TOOL_ProgressCb progress, const SerialSendStyle &style);
    // Runs the loop beginning with firstAnswer; the download's result.
    int Run(uint8_t firstAnswer);

private:
    // Handles one answer; *done once it ended the download.
    int Handle(uint8_t answer, bool *done);
    int SendAddressAndLength();
    int SendRequestedBlock();
    void Trace(const char *text) const;

    ComPortRecord *record_;
    FILE *image_;
    uint32_t address_;
    uint32_t length_;
    TOOL_ProgressCb progress_;
    SerialSendStyle style_;
    std::vector<uint8_t> block_;
};

// Synchronisation before the answer loop: 0x5A (after 0xCA with waitByte)
// until the phone answers 0xA5, 1000 ms apart.
struct SerialSyncStyle {
    bool waitByte = false;
    bool ignoreFailures = false;
    bool traces = true;
};
// 0 once 0xA5 came, else the failing write's or read's result.
int SynchroniseWithPhone(ComPortRecord *record, const SerialSyncStyle &style);

} // namespace sorvind
