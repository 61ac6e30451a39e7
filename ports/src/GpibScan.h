#pragma once
// The GPIB instruments found by the last scan of the boards, each asked for
// its identification. Guarded by the port-manager lock.

#include <array>
#include <mutex>

#include "LogLine.h"
#include "halvex/Port.h"
#include "halvex/PortManager.h"

namespace vrdn::platform {
class GpibApi;
}

namespace halvex::detail {

class GpibScan {
public:
    GpibScan(std::mutex &lock, LoggerSlot &logger) : m_lock(lock), m_logger(logger) {}

    // The number of instruments, or -1 after logging the failed step.
    int Scan();
    // A fresh scan copied out, as the exported list call reports it.
    bool CopyOut(Port::DevInfo *out, int capacity, int *count);

private:
    void ScanBoard(const vrdn::platform::GpibApi &api, int board);
    void AddInstrument(const vrdn::platform::GpibApi &api, int board, int address);

    std::mutex &m_lock;
    LoggerSlot &m_logger;
    std::array<Port::DevInfo, PortManager::kMaxDevices> m_entries{};
    int m_count = 0;
};

} // namespace halvex::detail
