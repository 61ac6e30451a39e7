#include "UploaderPort.h"

#include <cerrno>
#include <cstdio>
#include <sys/ioctl.h>

namespace vrdn::console {

namespace {
constexpr uint32_t kLineRate = 115200;
constexpr int kProbeReads = 5;
// The probe's read rule: 10 ms between bytes, 1 ms per byte, 35 ms constant.
constexpr platform::SerialIo::Timeouts kProbeTimeouts{10, 1, 35, 0, 0};
constexpr uint8_t kSpeedRequestBase = 0x30;
constexpr uint8_t kSpeedChangeDone = 0x92;
// How long the close waits for a line whose output queue stops moving.
constexpr uint32_t kDrainStallMs = 3000;
} // namespace

bool UploaderPort::Open(const std::string &name) {
    int error = 0;
    io_ = platform::SerialIo::Open(name, &error);
    return io_ != nullptr;
}

bool UploaderPort::RaiseDtr() {
    int lines = TIOCM_DTR;
    if (ioctl(io_->Descriptor(), TIOCMBIS, &lines) == 0) {
        return true;
    }
    // A pseudo-terminal has no modem lines: nothing to raise.
    return errno == ENOTTY || errno == EINVAL;
}

void UploaderPort::SetLineSettings() {
    io_->ReadState();
    io_->Configure(platform::SerialIo::Config{kLineRate, 0, 8, 0, 0});
    io_->Purge();
}

bool UploaderPort::ProbeHeartbeat(uint8_t heartbeat) {
    io_->SetTimeouts(kProbeTimeouts);
    bool seen = false;
    for (int attempt = 0; attempt < kProbeReads && !seen; ++attempt) {
        uint8_t byte = 0;
        seen = io_->Read(&byte, 1) == 1 && byte == heartbeat;
    }
    io_->SetTimeouts(platform::SerialIo::Timeouts{});
    return seen;
}

bool UploaderPort::ReadByte(uint8_t &byte) {
    long failed = 0;
    for (;;) {
        const long got = io_->Read(&byte, 1);
        if (got == 1) {
            return true;
        }
        if (got < 0 && ++failed > kMostFailedReads) {
            std::printf("\nReceiving error!!!");
            std::printf("\nrealNumber=%d %ld", 0, failed);
            std::printf("\nFail!");
            return false;
        }
    }
}

bool UploaderPort::WriteAll(const uint8_t *data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const long wrote = io_->Write(data + done, size - done);
        if (wrote < 0) {
            std::printf("\nTransmission error!!!!");
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool UploaderPort::ChangeSpeed(int code, uint32_t rate) {
    const uint8_t request = static_cast<uint8_t>(kSpeedRequestBase + code);
    if (!WriteAll(&request, 1)) {
        return false;
    }
    std::printf("\nSEND -> [ speed=0x%x ]", static_cast<unsigned>(code));
    // The PC side switches before the answer, which comes at the new rate.
    io_->ReadState();
    io_->SetBaudRate(rate);
    std::printf("\nBaudrate=%u", rate);
    std::fflush(stdout);
    uint8_t answer = 0;
    if (!ReadByte(answer)) {
        return false;
    }
    std::printf("\nA-rsp(0x92)=0x%x", answer);
    if (answer != kSpeedChangeDone) {
        std::printf("\nOut of sync");
        return false;
    }
    std::printf("\nRECEIVE <- [ Baudrate Change Done ]");
    return true;
}

void UploaderPort::Close() {
    if (io_) {
        // The image's last pieces may still wait for the phone to read them:
        // let them go before the purge, which then drops only unread input.
        if (io_->Drain(kDrainStallMs)) {
            io_->PurgeInput();
        } else {
            io_->Purge();
        }
        io_->Close();
        io_.reset();
    }
}

} // namespace vrdn::console
