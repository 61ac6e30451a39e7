#pragma once
// The uploader's line to the phone: the platform serial port with the
// uploader's settings, its byte reads and complete writes, and the speed
// change. Failures print the uploader's texts; the caller then closes
// everything and ends with 1.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vrdn/platform/serial_io.h"

namespace vrdn::console {

class UploaderPort {
public:
    // Failed reads allowed before a byte read gives up.
    static constexpr long kMostFailedReads = 100000;

    // Opens the port exclusively; false when it cannot be opened.
    bool Open(const std::string &name);
    // Raises DTR; a line without modem lines (a pseudo-terminal) counts as
    // done. False with errno set otherwise.
    bool RaiseDtr();
    // 115200 baud, 8 data bits, no parity, one stop bit, no XON/XOFF; then
    // both queues are dropped.
    void SetLineSettings();
    // Up to five short reads for the heartbeat byte; afterwards reads wait
    // until their byte arrives.
    bool ProbeHeartbeat(uint8_t heartbeat);
    // One byte, retried while reads fail (at most kMostFailedReads).
    bool ReadByte(uint8_t &byte);
    // All of data, or false after "\nTransmission error!!!!".
    bool WriteAll(const uint8_t *data, size_t size);
    // Sends code + 0x30, switches the PC side to rate and expects 0x92.
    bool ChangeSpeed(int code, uint32_t rate);
    // Drops the queues and closes the port.
    void Close();

private:
    std::unique_ptr<platform::SerialIo> io_;
};

} // namespace vrdn::console
