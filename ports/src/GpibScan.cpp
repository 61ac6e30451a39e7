#include <algorithm>
#include <array>
#include <cstring>

#include "LibraryState.h"
#include "halvex/PortManager.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/gpib_api.h"

using halvex::detail::Library;
using halvex::detail::LogLine;
using vrdn::platform::GpibApi;

namespace {

constexpr const char *kSource = "PortManager";
constexpr const char *kGpibSource = "GpibPort";
constexpr int kBoards = 4;
constexpr int kAddresses = 30;
constexpr int kListSize = kAddresses + 1;
constexpr const char *kIdentify = "*IDN?\n";
constexpr long kIdentifyLength = 5;
constexpr long kAnswerLength = 255;

struct InstrumentList {
    std::array<Port::DevInfo, PortManager::kMaxDevices> entries{};
    int count = 0;
};

InstrumentList &Instruments() {
    static InstrumentList list;
    return list;
}

// A failed step: logged with the status and error words, and the scan ends.
struct ScanFailure {
    const char *message;
};

class Scanner {
public:
    explicit Scanner(const GpibApi &api) : api_(api) {}

    void Check(const char *message) const {
        if (api_.ThreadIbsta() & GpibApi::kErr) {
            throw ScanFailure{message};
        }
    }

    void WaitComplete(int device) const {
        for (;;) {
            const int status = api_.ibwait(device, 0);
            Check("Error occurred while waiting for I/O to complete");
            if (status & GpibApi::kCmpl) {
                return;
            }
        }
    }

    void ScanBoard(int board, InstrumentList &list) const {
        api_.SendIFC(board);
        if (api_.ThreadIbsta() & GpibApi::kErr) {
            api_.ibonl(board, 0);
            return;
        }
        api_.ibconfig(board, GpibApi::kIbcSre, 1);
        Check("[PortNA]PortManager->Failed in call to ibconfig(IbcSRE).");
        std::array<GpibApi::Addr, kListSize> addresses{};
        for (int i = 0; i < kAddresses; ++i) {
            addresses[static_cast<size_t>(i)] = static_cast<GpibApi::Addr>(i + 1);
        }
        addresses[kAddresses] = GpibApi::kNoAddr;
        std::array<GpibApi::Addr, kListSize + 1> found{};
        api_.FindLstn(board, addresses.data(), found.data(), kListSize);
        const bool error = api_.ThreadIbsta() & GpibApi::kErr;
        if (error && api_.ThreadIberr() != GpibApi::kEbus) {
            throw ScanFailure{"[PortNA]PortManager->Failed to ping GPIB instruments"};
        }
        if (error) { // no instruments on this board
            api_.ibonl(board, 0);
            return;
        }
        const long n = std::clamp<long>(api_.ThreadIbcntl(), 0, kListSize);
        found[static_cast<size_t>(n)] = GpibApi::kNoAddr;
        api_.DevClearList(board, found.data());
        Check("[PortNA]PortManager->Failed to clear GPIB instruments");
        for (long i = 0; i < n; ++i) {
            // Beyond the list's room an instrument is neither kept nor asked.
            if (list.count >= PortManager::kMaxDevices) {
                break;
            }
            Port::DevInfo &entry = list.entries[static_cast<size_t>(list.count++)];
            entry = Port::DevInfo{};
            entry.board = board;
            entry.primaryAddress = found[static_cast<size_t>(i)] & 0xFF;
            entry.secondaryAddress = found[static_cast<size_t>(i)] >> 8;
            const int device =
                api_.ibdev(board, entry.primaryAddress, entry.secondaryAddress, GpibApi::kT10s, 1, 0);
            Check("ibdev failure");
            api_.ibwrta(device, kIdentify, kIdentifyLength);
            Check("Unable to write to device");
            WaitComplete(device);
            api_.ibrda(device, entry.description, kAnswerLength);
            Check("Unable to read data from device");
            WaitComplete(device);
            const int received = std::clamp(api_.ThreadIbcnt(), 0, static_cast<int>(kAnswerLength));
            entry.description[received] = '\0';
            api_.ibonl(device, 0);
        }
        api_.ibonl(board, 0);
    }

private:
    const GpibApi &api_;
};

} // namespace

int PortManager::ScanGpibInstruments() {
    std::lock_guard lock(Library().portManagerLock);
    ILogger *logger = Library().logger;
    InstrumentList &list = Instruments();
    list.count = 0;
    const auto api = GpibApi::Load();
    if (!api) {
        LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Failed to load the GPIB library.");
        return -1;
    }
    const Scanner scanner(*api);
    try {
        for (int board = 0; board < kBoards; ++board) {
            scanner.ScanBoard(board, list);
        }
    } catch (const ScanFailure &failure) {
        const int error = api->ThreadIberr();
        LogLine(logger, Severity::Error, kGpibSource, "%s <ibsta: 0x%x> <iberr: %d (%s)>", failure.message,
                static_cast<unsigned>(api->ThreadIbsta()), error, GpibApi::Mnemonic(error));
        return -1;
    }
    return list.count;
}

bool PortManager::GetGpibInstruments(Port::DevInfo *out, int capacity, int *count) {
    ILogger *logger = Library().logger;
    const int n = ScanGpibInstruments();
    if (n < 0) {
        LogLine(logger, Severity::Error, kSource, "Error detecting GPIB instruments");
        return false;
    }
    if (n == 0) {
        LogLine(logger, Severity::Info, kSource, "There are no GPIB Instruments");
        if (count) {
            *count = 0;
        }
        return true;
    }
    if (capacity < n || !out || !count) {
        LogLine(logger, Severity::Error, kSource,
                "Error - buffer size too small for number of GPIB instruments");
        return false;
    }
    LogLine(logger, Severity::Info, kSource, "There are %d GPIB Instruments:", n);
    std::lock_guard lock(Library().portManagerLock);
    for (int i = 0; i < n; ++i) {
        out[i] = Instruments().entries[static_cast<size_t>(i)];
        LogLine(logger, Severity::Info, kSource, "%d: %s", i, out[i].description);
    }
    *count = n;
    return true;
}
