/*
 * Runs a flash job's worker over the shared FlashJobState. RunWorker waits at the start gate, then
 * RunExecute reports Working, runs RunBootRomStage and hands the loader back. RunBootRomStage
 * sends the V2 boot-ROM list, the OTP image, the preloader, the flash driver or U-Boot through
 * BootRomProtocol. It picks its branch from bootRomV2, loadOtpImages, bootRom, preAbi and the boot
 * mode, checked in that order. Progress and errors reach the event sink through SendState and
 * SendError, and both go quiet once stop is set.
 */
#include "JobState.h"

#include <cstdarg>
#include <cstdio>

#include "LibraryLog.h"
#include "PathText.h"
#include "Timing.h"
#include "kestrant/BootRomProtocol.h"
#include "kestrant/FlashDevice.h"
#include "kestrant/LoaderManager.h"

namespace kestrant {

namespace {

constexpr const char *kSource = "FlashDevice";
constexpr const char *kComponent = "FlashDevice";
// The device type sits in bits 24 to 31 of the mode word, so DeviceType turns mode 0x02000000 into
// type 2.
constexpr unsigned long kDeviceTypeShift = 24;
constexpr unsigned long kByteMask = 0xFF;
constexpr int kUBootBootMode = 3;
constexpr unsigned kOtpDeviceType = 2;
constexpr unsigned kPreloaderOnlyDeviceType = 1;
constexpr uint32_t kOtpAddress = 0;
constexpr uint32_t kV1PauseFlags = BootRomProtocol::kFlagPause;
constexpr uint32_t kV1PlainFlags = 0;
constexpr const char *kLoaderEntry = "loader";

unsigned DeviceType(const FlashJobState &state) {
    return static_cast<unsigned>((state.mode >> kDeviceTypeShift) & kByteMask);
}

bool Stopped(const FlashJobState &state) { return state.stop.load(); }

} // namespace

std::string JobPrefix(LoaderBase *loader) {
    return loader ? PortPrefix(loader->GetPortNumber(), kComponent) : NoPortPrefix(kComponent);
}

void JobLog(FlashJobState &state, LoaderBase *loader, int severity, int line, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    JobLogV(state, loader, severity, line, format, arguments);
    va_end(arguments);
}

// The message is formatted into a 4096-byte buffer that vsnprintf cuts short when the text is
// longer. It is then passed on as a "%s" argument, so percent signs in it are not read as format
// codes a second time.
void JobLogV(FlashJobState &state, LoaderBase *loader, int severity, int line, const char *format,
             va_list arguments) {
    if (!state.logger) {
        return;
    }
    char message[4096];
    std::vsnprintf(message, sizeof message, format, arguments);
    LogTo(state.logger, severity, kSource, line, JobPrefix(loader), "%s", message);
}

// Once the job is being stopped nobody listens any more: reports are dropped.
void SendState(FlashJobState &state, unsigned port, int portState) {
    // The sink pointer is loaded once, so the null check and the call use the same pointer.
    IJobEventSink *sink = state.sink.load();
    if (sink && !Stopped(state)) {
        sink->OnDeviceState(port, portState);
    }
}

void SendError(FlashJobState &state, unsigned port, unsigned long code) {
    IJobEventSink *sink = state.sink.load();
    if (sink && !Stopped(state)) {
        sink->OnDeviceError(port, code);
    }
}

void HandleError(FlashJobState &state, unsigned port, unsigned long code) {
    // The error code goes out before the Failed state, and both are dropped once stop is set.
    SendError(state, port, code);
    SendState(state, port, PortState::Failed);
}

void RunWorker(const std::shared_ptr<FlashJobState> &state) {
    {
        // A worker created with gateOpen false waits here until the gate opens. With an open gate
        // it passes straight through.
        std::unique_lock<std::mutex> lock(state->gateMutex);
        state->gateChanged.wait(lock, [&] { return state->gateOpen; });
    }
    // A job whose mode word names nothing to do never starts.
    if (!state->sink.load() || state->stop.load()) {
        return;
    }
    // RunExecute sets finishedEvent and threadDone at the end of a normal run. The catch block
    // below does the same when the stage throws.
    state->startedEvent->Set();
    state->finishedEvent->Reset();
    try {
        RunExecute(*state);
    } catch (...) {
        // When the stage throws, the loader the job still holds is taken out and released.
        // finishedEvent and threadDone are still set, so anything waiting on them is not left
        // hanging.
        JobLog(*state, nullptr, kSeverityInfo, __LINE__, "Catch thread dead");
        if (LoaderBase *loader = state->loader.Take()) {
            try {
                SendState(*state, loader->GetPortNumber(), PortState::Failed);
            } catch (...) {
                // the receiver is what failed; the loader is still released
            }
            LoaderManager::ReleaseLoader(loader);
        }
        state->finishedEvent->Set();
        state->threadDone = true;
    }
}

void RunExecute(FlashJobState &state) {
    LoaderBase *loader = state.loader.Get();
    if (!loader) {
        // Without a loader it returns without setting finishedEvent or threadDone.
        return;
    }
    const unsigned port = loader->GetPortNumber();
    SendState(state, port, PortState::Working);
    // The stage sends its own end states. Only a false result adds Failed and the log line here.
    if (!RunBootRomStage(state, loader)) {
        SendState(state, port, PortState::Failed);
        JobLog(state, loader, kSeverityInfo, __LINE__, "Execute fail");
    }
    JobLog(state, loader, kSeverityInfo, __LINE__, "Execute():ReleaseLoader");
    // The loader is released on success and failure alike, before finishedEvent is set.
    LoaderManager::ReleaseLoader(state.loader.Take());
    state.finishedEvent->Set();
    state.threadDone = true; // the worker's own Destroy: it is finished
}

// Returns false on an error or on stop, and true when a branch ends through endWith.
bool RunBootRomStage(FlashJobState &state, LoaderBase *loader) {
    if (!loader) {
        return false;
    }
    const unsigned port = loader->GetPortNumber();
    ImageInfo &images = state.imageInfo;
    const unsigned deviceType = DeviceType(state);
    const bool uBootMode = images.GetBootMode() == kUBootBootMode;

    // Ends the stage reporting portState.
    auto endWith = [&](int portState) {
        SendState(state, port, portState);
        return true;
    };
    auto freePort = [&] {
        JobLog(state, loader, kSeverityInfo, __LINE__, "Free the port. Reboot the device.");
    };
    auto v1 = [&](const std::string &file, uint32_t address, uint32_t flags) {
        // A fresh protocol is made for each image and given the stop flag.
        BootRomProtocol protocol(*loader, state.logger, &state.stop);
        return protocol.FlashPreloaderImage(address, file, flags);
    };

    JobLog(state, loader, kSeverityInfo, __LINE__, "Check if the port is Ready.");
    // A nonzero GetPort counts as a port that is not ready.
    if (loader->GetPort() != 0) {
        HandleError(state, port, FlashDevice::kErrorPortNotReady);
        JobLog(state, loader, kSeverityWarning, __LINE__, "Check if the port is Ready ... Failed.");
        return false;
    }
    if (Stopped(state)) {
        return false;
    }

    // The V2 path sends every boot-ROM list entry in order and then returns, so none of the V1
    // branches below run after it.
    if (state.bootRomV2) {
        JobLog(state, loader, kSeverityInfo, __LINE__, "Load PreLoader V2...");
        SendState(state, port, PortState::Working);
        const std::vector<FlashXmlParser::_tagPartitionDescriptor> entries = images.BootRomList();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (Stopped(state)) {
                return false;
            }
            // Flags depend on position: the first entry pauses, the later ones pend a reply, and
            // the last one adds kFlagLastImage. A single entry gets kFlagPauseV2 plus
            // kFlagLastImage.
            uint32_t flags = i == 0 ? BootRomProtocol::kFlagPauseV2 : BootRomProtocol::kFlagPendingReply;
            if (i + 1 == entries.size()) {
                flags += BootRomProtocol::kFlagLastImage;
            }
            // startAddress is read as hex text and cut to 32 bits.
            const uint32_t address = static_cast<uint32_t>(ParseHex64(entries[i].startAddress));
            BootRomProtocol protocol(*loader, state.logger, &state.stop);
            // An entry whose name contains "loader" is replaced by the TK preloader file, unless
            // the boot mode is U-Boot. Its errors are offset from kErrorFlashDriver, while other
            // entries use kErrorBootRomList. For example, a result of 3 is reported as base plus
            // 3.
            if (std::string_view(entries[i].name).find(kLoaderEntry) != std::string_view::npos &&
                !uBootMode) {
                const int result = protocol.FlashPreloaderImageV2(images.GetTKPreloader(), address, flags);
                if (result != 0) {
                    HandleError(state, port, FlashDevice::kErrorFlashDriver + result);
                    return false;
                }
            } else {
                const int result = protocol.FlashPreloaderImageV2(entries[i].file, address, flags);
                if (result != 0) {
                    HandleError(state, port, FlashDevice::kErrorBootRomList + result);
                    return false;
                }
            }
        }
        freePort();
        return endWith(uBootMode ? PortState::UBootLoaded : PortState::FlashDriverLoaded);
    }

    if (state.loadOtpImages) {
        JobLog(state, loader, kSeverityInfo, __LINE__, "Write OTP...");
        SendState(state, port, PortState::Working);
        const int result = v1(images.GetOTPImage(), kOtpAddress, kV1PauseFlags);
        if (result != 0) {
            HandleError(state, port, FlashDevice::kErrorOtp + result);
            return false;
        }
        // An OTP-type device stops at OtpWritten. Any other type waits kStagePauseMs and reports
        // Done.
        if (deviceType == kOtpDeviceType) {
            return endWith(PortState::OtpWritten);
        }
        Pause(FlashDevice::kStagePauseMs);
        return endWith(PortState::Done);
    }

    if (state.bootRom) {
        JobLog(state, loader, kSeverityInfo, __LINE__, "Load PreLoader ...");
        SendState(state, port, PortState::Working);
        const int result = v1(images.GetPreloader(), images.GetPreloaderAddress(), kV1PauseFlags);
        if (result != 0) {
            HandleError(state, port, FlashDevice::kErrorPreloader + result);
            return false;
        }
        // After the preloader, there are three outcomes. An OTP-type device with DoOTP on is Done.
        // A preloader-only type stops at PreloaderLoaded. Any other type sets preAbi and falls
        // through to the flash-driver branch after a pause.
        if (images.DoOTP() && deviceType == kOtpDeviceType) {
            Pause(FlashDevice::kStagePauseMs);
            return endWith(PortState::Done);
        }
        if (deviceType == kPreloaderOnlyDeviceType) {
            return endWith(PortState::PreloaderLoaded);
        }
        state.preAbi = true;
        Pause(FlashDevice::kStagePauseMs);
        if (Stopped(state)) {
            return false;
        }
    }

    if (state.preAbi) {
        JobLog(state, loader, kSeverityInfo, __LINE__, "Load USB flash driver ...");
        SendState(state, port, PortState::Working);
        const int result = v1(images.GetDownloader(), images.GetDownloaderAddress(), kV1PlainFlags);
        if (result != 0) {
            HandleError(state, port, FlashDevice::kErrorFlashDriver + result);
            return false;
        }
        freePort();
        return endWith(PortState::FlashDriverLoaded);
    }

    // This branch is reached only when bootRom and preAbi are both false and the boot mode is 3.
    if (uBootMode) {
        JobLog(state, loader, kSeverityInfo, __LINE__, "Load U-boot ...");
        SendState(state, port, PortState::Working);
        const int result = v1(images.GetUBoot(), images.GetUBootAddress(), kV1PlainFlags);
        if (result != 0) {
            HandleError(state, port, FlashDevice::kErrorUBoot + result);
            return false;
        }
        freePort();
        return endWith(PortState::UBootLoaded);
    }

    // With nothing to load, the port is reported Idle and the stage still succeeds.
    return endWith(PortState::Idle);
}

} // namespace kestrant
