/*
 * The ComPortIo that production uses: every call is forwarded to one owned platform serial port.
 */
#pragma once
// The production line: the platform's serial port.

#include <memory>

#include "sorvind/ComPortIo.h"
#include "vrdn/platform/serial_io.h"

namespace sorvind {

// A thin forwarder. Only Configure, Drain and the two timeout calls add any logic, and that logic
// lives in the source file.
class SerialComPortIo : public ComPortIo {
public:
    // Takes sole ownership of the opened port. Every method dereferences io_, so it must not be
    // null.
    explicit SerialComPortIo(std::unique_ptr<vrdn::platform::SerialIo> io) : io_(std::move(io)) {}

    bool ReadState() override { return io_->ReadState(); }
    bool Configure(uint32_t baudRate) override;
    bool SetBaudRate(uint32_t baudRate) override { return io_->SetBaudRate(baudRate); }
    bool GetTimeouts(ComTimeouts *timeouts) override;
    bool SetTimeouts(const ComTimeouts &timeouts) override;
    long Read(uint8_t *buffer, size_t length) override { return io_->Read(buffer, length); }
    long WriteSome(const uint8_t *buffer, size_t length, uint32_t waitMs) override {
        return io_->WriteSome(buffer, length, waitMs);
    }
    bool Purge() override { return io_->Purge(); }
    bool Drain() override;
    bool PurgeInput() override { return io_->PurgeInput(); }
    int LastError() const override { return io_->LastError(); }

private:
    // The port is closed only when this object is destroyed, since nothing else here releases it.
    std::unique_ptr<vrdn::platform::SerialIo> io_;
};

} // namespace sorvind
