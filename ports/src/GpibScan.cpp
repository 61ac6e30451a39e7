/*
 * Finds GPIB instruments on boards 0 to 3 and asks each one to identify itself. Scan takes the
 * lock, loads the GPIB library and walks each board. For each board it resets the bus, lists the
 * listeners among addresses 1..30 and clears them. Then, for each instrument the list has room
 * for, it opens a device, writes an identify query and reads the answer into an entry of
 * m_entries. Any failed step throws ScanFailure, which Scan catches to log the status and error
 * words before returning -1. CopyOut runs a fresh scan and hands the result and the entries to
 * DeviceListCopy.
 */
#include "GpibScan.h"

#include <algorithm>

#include "DeviceListCopy.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/gpib_api.h"

namespace halvex::detail {

using vrdn::platform::GpibApi;

namespace {

constexpr const char *kGpibSource = "GpibPort";
constexpr int kBoards = 4;
constexpr int kAddresses = 30;
// Thirty addresses and the kNoAddr terminator.
constexpr int kListSize = kAddresses + 1;
constexpr const char *kIdentify = "*IDN?\n";
// Only the first five characters, "*IDN?", are written; the newline is not sent.
constexpr long kIdentifyLength = 5;
// The NUL is written after the answer at index received, which can be at most 255.
constexpr long kAnswerLength = 255;

constexpr DeviceListCopy::Texts kTexts{
    "",
    "Error detecting GPIB instruments",
    "There are no GPIB Instruments",
    "Error - buffer size too small for number of GPIB instruments",
    {"There are ", " GPIB Instruments:"},
    Severity::Info,
};

// A failed step: logged with the status and error words, and the scan ends.
struct ScanFailure {
    const char *message;
};

// Each API call is followed by Check, so the scan ends at the first call that leaves the error bit
// in the thread's status word.
void Check(const GpibApi &api, const char *message) {
    if (api.ThreadIbsta() & GpibApi::kErr) {
        throw ScanFailure{message};
    }
}

// Polls ibwait with an empty mask until the status shows completion; a wait that reports an error
// ends the scan through Check instead of looping on.
void WaitComplete(const GpibApi &api, int device) {
    for (;;) {
        const int status = api.ibwait(device, 0);
        Check(api, "Error occurred while waiting for I/O to complete");
        if (status & GpibApi::kCmpl) {
            return;
        }
    }
}

} // namespace

int GpibScan::Scan() {
    // Held for the whole scan, so no other caller reads or rewrites m_entries and m_count while a
    // scan fills them.
    std::lock_guard lock(m_lock);
    ILogger *logger = m_logger;
    // Reset first, so every scan counts from zero; after a failure it holds only the instruments
    // added before the failing step.
    m_count = 0;
    const auto api = GpibApi::Load();
    if (!api) {
        LogLine(logger, Severity::Error, "PortManager",
                "[PortNA]PortManager->Failed to load the GPIB library.");
        return -1;
    }
    try {
        for (int board = 0; board < kBoards; ++board) {
            ScanBoard(*api, board);
        }
    } catch (const ScanFailure &failure) {
        const int error = api->ThreadIberr();
        LogLine(logger, Severity::Error, kGpibSource, "%s <ibsta: 0x%x> <iberr: %d (%s)>", failure.message,
                static_cast<unsigned>(api->ThreadIbsta()), error, GpibApi::Mnemonic(error));
        return -1;
    }
    return m_count;
}

void GpibScan::ScanBoard(const GpibApi &api, int board) {
    // A board that fails the interface clear is taken offline and skipped without ending the scan,
    // unlike the failures after it.
    api.SendIFC(board);
    if (api.ThreadIbsta() & GpibApi::kErr) {
        api.ibonl(board, 0);
        return;
    }
    api.ibconfig(board, GpibApi::kIbcSre, 1);
    Check(api, "[PortNA]PortManager->Failed in call to ibconfig(IbcSRE).");
    std::array<GpibApi::Addr, kListSize> addresses{};
    for (int i = 0; i < kAddresses; ++i) {
        addresses[static_cast<size_t>(i)] = static_cast<GpibApi::Addr>(i + 1);
    }
    addresses[kAddresses] = GpibApi::kNoAddr;
    // One slot more than the address list, so the terminator written at index n fits even when n
    // is kListSize (31).
    std::array<GpibApi::Addr, kListSize + 1> found{};
    api.FindLstn(board, addresses.data(), found.data(), kListSize);
    const bool error = api.ThreadIbsta() & GpibApi::kErr;
    // EBUS from FindLstn means no listener answered, so the board is skipped; any other error ends
    // the scan.
    if (error && api.ThreadIberr() != GpibApi::kEbus) {
        throw ScanFailure{"[PortNA]PortManager->Failed to ping GPIB instruments"};
    }
    if (error) { // no instruments on this board
        api.ibonl(board, 0);
        return;
    }
    // ibcntl gives the number of listeners found; it is clamped to 0..31 so that it can index
    // found.
    const long n = std::clamp<long>(api.ThreadIbcntl(), 0, kListSize);
    found[static_cast<size_t>(n)] = GpibApi::kNoAddr;
    api.DevClearList(board, found.data());
    Check(api, "[PortNA]PortManager->Failed to clear GPIB instruments");
    // Beyond the list's room an instrument is neither kept nor asked.
    for (long i = 0; i < n && m_count < PortManager::kMaxDevices; ++i) {
        AddInstrument(api, board, found[static_cast<size_t>(i)]);
    }
    api.ibonl(board, 0);
}

void GpibScan::AddInstrument(const GpibApi &api, int board, int address) {
    // m_count is raised before the queries; ScanBoard's loop bound keeps it below kMaxDevices
    // before each call, so the index stays inside m_entries.
    Port::DevInfo &entry = m_entries[static_cast<size_t>(m_count++)];
    entry = Port::DevInfo{};
    entry.board = board;
    // Found addresses carry the primary address in the low byte and the secondary one above it:
    // 0x6105 gives primary 5 and secondary 0x61 (97).
    entry.primaryAddress = address & 0xFF;
    entry.secondaryAddress = address >> 8;
    // Opens a device handle with a 10-second time-out, EOI asserted on the last byte and no
    // end-of-string mode.
    const int device = api.ibdev(board, entry.primaryAddress, entry.secondaryAddress, GpibApi::kT10s, 1, 0);
    Check(api, "ibdev failure");
    api.ibwrta(device, kIdentify, kIdentifyLength);
    Check(api, "Unable to write to device");
    WaitComplete(api, device);
    api.ibrda(device, entry.description, kAnswerLength);
    Check(api, "Unable to read data from device");
    WaitComplete(api, device);
    // ibcnt gives the bytes of the last read; clamping keeps the NUL at index 0..255.
    const int received = std::clamp(api.ThreadIbcnt(), 0, static_cast<int>(kAnswerLength));
    entry.description[received] = '\0';
    api.ibonl(device, 0);
}

bool GpibScan::CopyOut(Port::DevInfo *out, int capacity, int *count) {
    // The scan's result, -1 or the count, decides what DeviceListCopy logs and returns; the copy
    // below takes the lock again after Scan has released it.
    const int found = Scan();
    return DeviceListCopy::Run(kTexts, m_logger, found, out, capacity, count,
                               [&](Port::DevInfo *to, int room) {
                                   std::lock_guard lock(m_lock);
                                   // Never more than the scan reported, the entries now held, or
                                   // the caller's room.
                                   const int copied = std::min({found, m_count, room});
                                   std::copy_n(m_entries.begin(), copied, to);
                                   return copied;
                               });
}

} // namespace halvex::detail
