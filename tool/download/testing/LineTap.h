#pragma once
// The real serial line with a tap on its writes: each write call is shown to
// the test before it goes out, so a test can see what the host had done by
// the time a given frame left. Nothing is changed on the line.

#include <functional>
#include <memory>
#include <string>

#include "SerialComPortIo.h"
#include "sorvind/ComPortIo.h"
#include "vrdn/platform/serial_io.h"

namespace sorvind_test {

class TappedIo : public sorvind::ComPortIo {
public:
    using Tap = std::function<void(const uint8_t *, size_t)>;
    TappedIo(std::unique_ptr<sorvind::ComPortIo> line, Tap tap)
        : line_(std::move(line)), tap_(std::move(tap)) {}

    bool ReadState() override { return line_->ReadState(); }
    bool Configure(uint32_t baudRate) override { return line_->Configure(baudRate); }
    bool SetBaudRate(uint32_t baudRate) override { return line_->SetBaudRate(baudRate); }
    bool GetTimeouts(sorvind::ComTimeouts *timeouts) override { return line_->GetTimeouts(timeouts); }
    bool SetTimeouts(const sorvind::ComTimeouts &timeouts) override { return line_->SetTimeouts(timeouts); }
    long Read(uint8_t *buffer, size_t length) override { return line_->Read(buffer, length); }
    long WriteSome(const uint8_t *buffer, size_t length, uint32_t waitMs) override {
        tap_(buffer, length);
        return line_->WriteSome(buffer, length, waitMs);
    }
    bool Purge() override { return line_->Purge(); }
    bool Drain() override { return line_->Drain(); }
    bool PurgeInput() override { return line_->PurgeInput(); }
    int LastError() const override { return line_->LastError(); }

private:
    std::unique_ptr<sorvind::ComPortIo> line_;
    Tap tap_;
};

// Opens every port as the library does, with tap on its writes, until the
// object goes.
class LineTap {
public:
    explicit LineTap(TappedIo::Tap tap) {
        sorvind::testing::SetComPortFactory([tap](const std::string &name, int *error) {
            std::unique_ptr<sorvind::ComPortIo> tapped;
            if (auto io = vrdn::platform::SerialIo::Open(name, error))
                tapped = std::make_unique<TappedIo>(std::make_unique<sorvind::SerialComPortIo>(std::move(io)),
                                                    tap);
            return tapped;
        });
    }
    ~LineTap() { sorvind::testing::SetComPortFactory({}); }
    LineTap(const LineTap &) = delete;
    LineTap &operator=(const LineTap &) = delete;
};

} // namespace sorvind_test
